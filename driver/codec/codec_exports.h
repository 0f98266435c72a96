/* The codec's exports: raw Mode S replies and squitters to fields and decoded text, the
   ME and MB field decoders, and the reference position of CPR decoding. Each returns -1003
   at once, writing nothing, while the library's abort flag is set.
   Output texts have no size argument: a decoded text (ME_field, parsed_data) needs 2048
   bytes, aa 40 bytes. */
#pragma once

#include "driver/api/export.h"

/* Stores the reference position (signed degrees) for CPR decoding; 0. */
QUORVIN2_EXPORT long Quorvin2_Set_SurfacePos_Reference(double longitude, double latitude);

/* Decodes a reply or squitter (hex text) into DF, bits 6-8, address, II and the ME field's
   decoded text, using longitude/latitude as the reference position; 0, or -1005 when the
   reply does not decode (outputs then 0 and "--"). */
QUORVIN2_EXPORT long Quorvin2_ADS_B_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa,
                                                          short* ii, char* ME_field, double longitude,
                                                          double latitude);
QUORVIN2_EXPORT long Quorvin2_TIS_B_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa,
                                                          short* ii, char* ME_field, short* imf,
                                                          double longitude, double latitude);
QUORVIN2_EXPORT long Quorvin2_ADS_R_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa,
                                                          short* ii, char* ME_field, short* imf,
                                                          double longitude, double latitude);

/* As the conversion above, but ME_field receives the ME value ("0x" and 14 digits) undecoded. */
QUORVIN2_EXPORT long Quorvin2_ADS_B_Convert_Raw(char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                                                char* ME_field);

/* Decoded text of an ME field by the DO-260B, TIS-B or ADS-R decoder; 0. */
QUORVIN2_EXPORT long Quorvin2_Parse_MS_ME_Field_ADSB(short df, short bit6_8, char* ME_field,
                                                     char* parsed_data);
QUORVIN2_EXPORT long Quorvin2_Parse_MS_ME_Field_TISB(short df, short bit6_8, char* ME_field,
                                                     char* parsed_data);
QUORVIN2_EXPORT long Quorvin2_Parse_MS_ME_Field_ADSR(short df, short bit6_8, char* ME_field,
                                                     char* parsed_data);

/* Decoded text of a Comm-B register's MB field; 0. */
QUORVIN2_EXPORT long Quorvin2_Parse_MS_MB_Field_GICB(short bds, char* MB_field, char* parsed_data);
