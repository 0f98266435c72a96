/* A stand-in for the driver library: every export the program binds, doing nothing.
   Built without one export (LACKING_CHANNEL) to check the binding's message. */
#include <string.h>

void _quorvin2_entry_point(char *name) { strcpy(name, "stub.lib"); }

#define STUB(name) \
  long name(void) { return 0; }
STUB(Quorvin2_Parse_MS_MB_Field_GICB)
STUB(Quorvin2_Set_SurfacePos_Reference)
STUB(Quorvin2_AdsbO_Meas_History_State)
STUB(Quorvin2_read_AdsbO_Meas_HistoryType)
STUB(Quorvin2_init)
STUB(Quorvin2_init_Serial_Variables)
STUB(Quorvin2_inst)
STUB(Quorvin2_close)
STUB(Quorvin2_ADS_B_Convert_Raw_To_Fields)
STUB(Quorvin2_Sys_Comm_Buffer_Rst)
STUB(Quorvin2_Inst_Port)
STUB(Quorvin2_Meas_Pulse_Power)
#ifndef LACKING_CHANNEL
STUB(Quorvin2_Meas_Channel)
#endif
STUB(Quorvin2_AdsbO_Meas_History_Sync)
STUB(Quorvin2_Meas_MinMaxReset)
STUB(Quorvin2_writeInstrData)
STUB(Quorvin2_readInstrData)
STUB(Quorvin2_read_IDN)
STUB(Quorvin2_reset)
STUB(Quorvin2_Inst_Direct_Top)
STUB(Quorvin2_Inst_Direct_Btm)
STUB(Quorvin2_Inst_Antenna_Top)
STUB(Quorvin2_Inst_Antenna_Btm)
STUB(Quorvin2_read_Inst_Direct)
STUB(Quorvin2_read_Inst_Antenna)
