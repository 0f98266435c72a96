// Codes of the quality and status fields to the texts the tables, the report and the
// comparisons show, and the operator's ring choices back to codes.
#pragma once

#include "app/capture/param_store.h"

namespace varnel {

// Each writes the text of param.value into param.text and sets present; a code the
// routine does not handle leaves the record as it was, except the UAT MOPS version
// ("- - - -") and the emitter category ("Reserved"), which always write a text.
void format_nacp_epu(DecodedParam* param);
void format_uat_mops_version(DecodedParam* param);
void format_uat_in_capability(DecodedParam* param);
void format_1090es_in_capability(DecodedParam* param);
void format_emitter_category(DecodedParam* param);
void format_nic_baro(DecodedParam* param);
void format_nacv(DecodedParam* param);
void format_sda(DecodedParam* param);
void format_sil_supplement(DecodedParam* param);
// quality_group: the first record of a store's quality group; the SIL text depends on the
// group's SIL supplement too.
void format_sil(DecodedParam* quality_group);
void format_gva(DecodedParam* param);
void format_operational(DecodedParam* param);
void format_active(DecodedParam* param);
void format_emergency_status(DecodedParam* param);

// The code of a ring text of the user-defined column (exact, case-sensitive), -1 for
// any other text.
int parse_nacv_text(const char* text);
int parse_nacp_text(const char* text);
int parse_sda_text(const char* text);
int parse_sil_text(const char* text);

}  // namespace varnel
