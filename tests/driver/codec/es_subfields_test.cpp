/*
 * Tests the DO-260B subfield formatters. Each one maps a raw code, sometimes together with a
 * subtype, a supplement, a sign or a category letter, to one "; Name=meaning (0xcode)" item, or to
 * empty text when the input falls outside its table. Each case is a named lambda, so a single loop
 * can check every formatter and report the name of the row that fails. Each returned const char*
 * is copied into a std::string before it is compared. A second test checks that an uncovered code
 * gives empty text even right after a call that gave text.
 */
#include "driver/codec/es_subfields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/driver/codec/codec_test_util.h"

namespace codec {
namespace {

// One formatter call and the exact text it must return. An empty text means the formatter must
// produce nothing for that input.
struct SubfieldCase {
  const char* name;
  // std::function lets formatters that take one, two or three arguments share one table.
  std::function<const char*()> call;
  std::string text;
};

// Worked values from the rows below. Baro code 268 gives 800 + 267 × 0.8 = 1013.6mb. Selected
// altitude 2047 gives (2047 − 1) × 32 = 65472ft. Selected heading 128 with status 1 gives 128 ×
// 180/256 = 90.0°; with the sign set, code 255 gives −180 + 255 × 180/256 ≈ −0.7°. TIDR code n
// gives (n − 1) × 0.1nmi. TIDB code n spans (n − 1) × 6° to n × 6°. Diff from baro code 126 gives
// 125 × 25 = 3125ft.
const SubfieldCase kCases[] = {
    {"gva_0", [] { return Geometric_Vertical_Accuracy_260B(0, 0); }, "; GVA=Unknown or >150m (0x0)"},
    {"gva_3", [] { return Geometric_Vertical_Accuracy_260B(0, 3); }, "; GVA=Reserved (0x3)"},
    {"gva_surface", [] { return Geometric_Vertical_Accuracy_260B(1, 2); }, "; Reserved=(0x2)"},
    {"gva_other_subtype", [] { return Geometric_Vertical_Accuracy_260B(2, 1); }, ""},
    {"version_2", [] { return ADS_B_Version_260B(2); }, "; ADS-B Version=DO-260B/ED-102A/DO-242B (0x2)"},
    {"version_7", [] { return ADS_B_Version_260B(7); }, "; ADS-B Version=Reserved (0x7)"},
    {"version_8", [] { return ADS_B_Version_260B(8); }, ""},
    {"gps_long_1", [] { return GPS_Longitudinal_Axis_260B(1); }, "; GPS Longitudinal Ant=Sensor (0x1)"},
    {"gps_long_2", [] { return GPS_Longitudinal_Axis_260B(2); }, "; GPS Longitudinal Ant=2m (0x2)"},
    {"gps_long_31", [] { return GPS_Longitudinal_Axis_260B(31); }, "; GPS Longitudinal Ant=60m (0x1F)"},
    {"gps_lat_5", [] { return GPS_Lateral_Axis_260B(5); }, "; GPS Lateral Ant=Right/2m (0x5)"},
    {"length_width_10", [] { return Length_Width_Codes_260B(10); }, "; Length/Width=65m/59.5m (0xA)"},
    {"length_width_16", [] { return Length_Width_Codes_260B(16); }, ""},
    {"sda_3", [] { return System_Design_Assurance_260B(3); }, "; SDA=<=1e-7/flight hr[B] (0x3)"},
    {"tc_1", [] { return Trajectory_Change_Report_260B(1); }, "; TC=TC+0 Only (0x1)"},
    {"sel_hdg_no_data", [] { return Selected_Heading_260B(0, 0, 0); }, "; Selected Heading=No Data (0x0)"},
    {"sel_hdg_pos", [] { return Selected_Heading_260B(128, 1, 0); }, "; Selected Heading=90.0" DEG " (0x80)"},
    {"sel_hdg_neg_min", [] { return Selected_Heading_260B(0, 1, 1); }, "; Selected Heading=-180.0" DEG " (0x0)"},
    {"sel_hdg_neg_max", [] { return Selected_Heading_260B(255, 1, 1); }, "; Selected Heading=-0.7" DEG " (0xFF)"},
    {"sel_hdg_undefined", [] { return Selected_Heading_260B(5, 0, 0); }, "; Selected Heading=Undefined (0x5)"},
    {"sel_hdg_sign_no_status", [] { return Selected_Heading_260B(0, 0, 1); }, "; Selected Heading=Undefined (0x0)"},
    {"baro_0", [] { return Baro_Pressure_Setting_260B(0); }, "; Barometric Pressure=No Data (0x0)"},
    {"baro_1", [] { return Baro_Pressure_Setting_260B(1); }, "; Barometric Pressure=800.0mb (0x1)"},
    {"baro_268", [] { return Baro_Pressure_Setting_260B(268); }, "; Barometric Pressure=1013.6mb (0x10C)"},
    {"baro_511", [] { return Baro_Pressure_Setting_260B(511); }, "; Barometric Pressure=1208.0mb (0x1FF)"},
    {"sel_alt_0", [] { return Selected_Altitude_260B(0); }, "; Selected Altitude=No Data (0x0)"},
    {"sel_alt_1", [] { return Selected_Altitude_260B(1); }, "; Selected Altitude=0ft (0x1)"},
    {"sel_alt_2047", [] { return Selected_Altitude_260B(2047); }, "; Selected Altitude=65472ft (0x7FF)"},
    {"tidb_0", [] { return Threat_Ident_Data_Bearing_260B(0); }, "; TIDB=No Data (0x0)"},
    {"tidb_1", [] { return Threat_Ident_Data_Bearing_260B(1); }, "; TIDB=Between 0" DEG " and 6" DEG " (0x1)"},
    {"tidb_60", [] { return Threat_Ident_Data_Bearing_260B(60); },
     "; TIDB=Between 354" DEG " and 360" DEG " (0x3C)"},
    {"tidb_61", [] { return Threat_Ident_Data_Bearing_260B(61); }, "; TIDB=Not Assigned (0x3D)"},
    {"tidr_1", [] { return Threat_Ident_Data_Range_260B(1); }, "; TIDR=<0.05nmi (0x1)"},
    {"tidr_2", [] { return Threat_Ident_Data_Range_260B(2); }, "; TIDR=0.10" PM "0.05nmi (0x2)"},
    {"tidr_126", [] { return Threat_Ident_Data_Range_260B(126); }, "; TIDR=12.50" PM "0.05nmi (0x7E)"},
    {"tidr_127", [] { return Threat_Ident_Data_Range_260B(127); }, "; TIDR=>12.55nmi (0x7F)"},
    {"tti_2", [] { return Threat_Type_260B(2); }, "; TTI=Altitude/Range/Bearing (0x2)"},
    {"rac_0101", [] { return RAC_Record_260B(5); },
     "; RAC ME Bit 23=Do Not Pass Below - Inactive (0x0); RAC ME Bit 24=Do Not Pass Above - Active (0x1)"
     "; RAC ME Bit 25=Do Not Turn Left - Inactive (0x0); RAC ME Bit 26=Do Not Turn Right - Active (0x1)"},
    {"emergency_5", [] { return Emergency_Priority_State_260B(5); }, "; Emergency=Unlawful Interference (0x5)"},
    {"diff_0", [] { return Diff_Baro_Altitude_260B(0); }, "; Diff from Baro Alt=No Info (0x0)"},
    {"diff_1", [] { return Diff_Baro_Altitude_260B(1); }, "; Diff from Baro Alt=0ft (0x1)"},
    {"diff_126", [] { return Diff_Baro_Altitude_260B(126); }, "; Diff from Baro Alt=3125ft (0x7E)"},
    {"diff_127", [] { return Diff_Baro_Altitude_260B(127); }, "; Diff from Baro Alt=>3137.5ft (0x7F)"},
    {"surv_3", [] { return Surveillance_Status_260B(3); }, "; Surveillance Status=SPI (0x3)"},
    {"move_0", [] { return Movement_260B(0); }, "; Movement=No Movement Info (0x0)"},
    {"move_1", [] { return Movement_260B(1); }, "; Movement=Aircraft Stopped(Gnd Speed=0kt) (0x1)"},
    {"move_2", [] { return Movement_260B(2); }, "; Movement=0km/h(0kt)<Gnd Speed<=0.2315km/h(0.125kt) (0x2)"},
    {"move_3", [] { return Movement_260B(3); }, "; Movement=0.2315km/h(0.125kt)<Gnd Speed<=1.852km/h(1kt) (0x3)"},
    {"move_38", [] { return Movement_260B(38); }, "; Movement=3.704km/h(2kt)<Gnd Speed<=27.78km/h(15kt) (0x26)"},
    {"move_39", [] { return Movement_260B(39); }, "; Movement=27.78km/h(15kt)<Gnd Speed<=129.64km/h(70kt) (0x27)"},
    {"move_124", [] { return Movement_260B(124); }, "; Movement=324.1km/h(175kt)<Gnd Speed (0x7C)"},
    {"move_126", [] { return Movement_260B(126); }, "; Movement=Reserved for Aircraft Accelerating (0x7E)"},
    {"move_127", [] { return Movement_260B(127); }, "; Movement=Reserved for Aircraft Backing-Up (0x7F)"},
    {"move_128", [] { return Movement_260B(128); }, ""},
    {"sil_hr", [] { return Source_Integrity_Level_260B(3, 0); }, "; SIL=<=1e-7/hr (0x3)"},
    {"sil_sample", [] { return Source_Integrity_Level_260B(2, 1); }, "; SIL=<=1e-5/sample (0x2)"},
    {"sil_no_supplement", [] { return Source_Integrity_Level_260B(2, 99); }, ""},
    {"sil_supp_1", [] { return SIL_Supplement_260B(1); }, "; SIL Supplement=Per Sample (0x1)"},
    {"ara_none", [] { return Resolution_Advisory_Actives_260B(0x1FFF, 0); },
     "; ARA ME Bit 9=More Than One Threat (0x0); ARA=No Vertical RA (0x0)"},
    {"ara_multiple", [] { return Resolution_Advisory_Actives_260B(0x1001, 1); },
     "; ARA ME Bit 9=More Than One Threat (0x0); ARA ME Bit 10=Correction Upward (0x1)"
     "; ARA ME Bit 11=Not Require Positive Climb (0x0); ARA ME Bit 12=No Correction Downward (0x0)"
     "; ARA ME Bit 13=Not Require Positive Descend (0x0); ARA ME Bit 14=Not Require Crossing (0x0)"
     "; ARA ME Bit 15=Not Sense Reversal (0x0); ACAS III Reserved=(0x1)"},
    {"ara_one", [] { return Resolution_Advisory_Actives_260B(0x2000 | 0x0080 | 0x7F, 0); },
     "; ARA ME Bit 9=One Threat (0x1); ARA ME Bit 10=Preventive (0x0); ARA ME Bit 11=Upward Sense (0x0)"
     "; ARA ME Bit 12=Not Increased Rate (0x0); ARA ME Bit 13=Not Sense Reversal (0x0)"
     "; ARA ME Bit 14=Not Altitude Crossing (0x0); ARA ME Bit 15=Positive (0x1); ACAS III Reserved=(0x7F)"},
    {"nacp_11", [] { return Nav_Accuracy_Category_Position_260B(11); }, "; NACp=EPU<3m (0xB)"},
    {"nacp_12", [] { return Nav_Accuracy_Category_Position_260B(12); }, "; NACp=Reserved (0xC)"},
    {"nacv_4", [] { return Nav_Accuracy_Category_Velocity_260B(4); }, "; NACv=<0.3m/s (0x4)"},
    {"nacv_5", [] { return Nav_Accuracy_Category_Velocity_260B(5); }, "; NACv=Undefined (0x5)"},
    {"emitter_a5", [] { return ADS_B_Emitter_Category_260B(5, 'A'); }, "; ADS-B Emitter Cat=Heavy [>300000 lbs] (0x5)"},
    {"emitter_b5", [] { return ADS_B_Emitter_Category_260B(5, 'B'); }, "; ADS-B Emitter Cat=Reserved (0x5)"},
    {"emitter_c1", [] { return ADS_B_Emitter_Category_260B(1, 'C'); },
     "; ADS-B Emitter Cat=Surface Emergency Vehicle (0x1)"},
    {"emitter_d0", [] { return ADS_B_Emitter_Category_260B(0, 'D'); }, "; ADS-B Emitter Cat=Reserved (0x0)"},
    {"emitter_e", [] { return ADS_B_Emitter_Category_260B(1, 'E'); }, ""},
};

// In the ARA rows, 0x2000 is ME bit 9, 0x1000 bit 10 and 0x80 bit 15, and the low seven bits are
// the ACAS III reserved field. With bit 9 clear and a second argument of 0, only "No Vertical RA"
// follows. A second argument of 1 selects the multiple-threat meanings instead. RAC code 5 is
// binary 0101, so ME bits 24 and 26 read Active.
TEST(EsSubfieldTest, CodeToItem) {
  for (const SubfieldCase& c : kCases) {
    // Rows with the wrong text are named through the streamed case name.
    EXPECT_EQ(std::string(c.call()), c.text) << c.name;
  }
}

// A code outside a formatter's table must give empty text even when the call before it returned an
// item.
TEST(EsSubfieldTest, UncoveredCodeClearsThePreviousText) {
  // The ASSERT makes sure the empty check below follows a call that really produced text.
  ASSERT_NE(std::string(Movement_260B(5)), "");
  EXPECT_EQ(std::string(Movement_260B(200)), "");
  ASSERT_NE(std::string(Source_Integrity_Level_260B(1, 0)), "");
  // Supplement 2 is neither per hour (0) nor per sample (1), so the item is empty.
  EXPECT_EQ(std::string(Source_Integrity_Level_260B(1, 2)), "");
}

}  // namespace
}  // namespace codec
