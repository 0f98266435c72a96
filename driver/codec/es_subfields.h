// Decoders of single DO-260B subfield codes into items of the decoded text. Each returns one
// or more whole items, each beginning with "; ", or "" for a code it does not cover (the caller
// then appends nothing). The texts are static, valid until the member's next call.
#pragma once

namespace codec {

const char* Geometric_Vertical_Accuracy_260B(unsigned subtype, unsigned gva);
const char* ADS_B_Version_260B(unsigned version);
const char* GPS_Longitudinal_Axis_260B(unsigned code);
const char* GPS_Lateral_Axis_260B(unsigned code);
const char* Length_Width_Codes_260B(unsigned code);
const char* System_Design_Assurance_260B(unsigned sda);
const char* Trajectory_Change_Report_260B(unsigned code);
const char* Selected_Heading_260B(unsigned heading, unsigned status, unsigned sign);
const char* Baro_Pressure_Setting_260B(unsigned code);
const char* Selected_Altitude_260B(unsigned code);
const char* Threat_Ident_Data_Bearing_260B(unsigned tidb);
const char* Threat_Ident_Data_Range_260B(unsigned tidr);
const char* Threat_Type_260B(unsigned tti);
const char* RAC_Record_260B(unsigned rac);
const char* Emergency_Priority_State_260B(unsigned code);
const char* Diff_Baro_Altitude_260B(unsigned code);
const char* Surveillance_Status_260B(unsigned code);
const char* Movement_260B(unsigned code);
const char* Source_Integrity_Level_260B(unsigned sil, unsigned supplement);
const char* SIL_Supplement_260B(unsigned supplement);
// ara: the 14 bits ME 9-22, ME 9 the most significant.
const char* Resolution_Advisory_Actives_260B(unsigned ara, unsigned mte);
const char* Nav_Accuracy_Category_Position_260B(unsigned nacp);
const char* Nav_Accuracy_Category_Velocity_260B(unsigned nacv);
// set: the emitter category set letter 'A' to 'D'.
const char* ADS_B_Emitter_Category_260B(unsigned category, char set);

}  // namespace codec
