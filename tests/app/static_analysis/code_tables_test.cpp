/*
 * Tests the code-table formatters, which turn a decoded code into display text, and the parsers,
 * which turn a display text back into its code. A formatter either writes its text and sets
 * `present` to 1, or leaves the record as `untouched()` built it. `format_sil` is the exception in
 * shape: it takes a whole quality group and reads its supplement record from the same array. The
 * parsers accept only exact texts. The last test loads both quality panels and checks that each
 * parser maps a ring's items to their positions.
 */
#include "app/capture/code_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/data_uir.h"
#include "app/ui/panel_files.h"
#include "platform/ui/ui.h"

namespace varnel {
namespace {

// A record whose text is "before", so a formatter that returns without writing can be told apart
// from one that wrote.
DecodedParam untouched() {
  DecodedParam p{};
  set_param_text(p, "before");
  return p;
}

using Formatter = void (*)(DecodedParam*);

// One formatter call and the text it must leave; `name` only labels a failure.
struct FormatCase {
  const char* name;
  Formatter format;
  int32_t code;
  const char* text;  // nullptr: the record stays as it was
};

// Out-of-table codes split two ways: nacp 16 and -1 leave the record alone, but mops and emitter
// codes map any unlisted value to a fixed text ("- - - -" or "Reserved"). Those formatters
// therefore write for every code, -1 and -5 included.
TEST(CodeTables, FormatOrLeaveUntouched) {
  const FormatCase cases[] = {
      {"nacp 0", format_nacp_epu, 0, "EPU>=18.52km(10nmi)"},
      {"nacp 11", format_nacp_epu, 11, "EPU<3m"},
      {"nacp 13", format_nacp_epu, 13, "Reserved"},
      {"nacp 16", format_nacp_epu, 16, nullptr},
      {"nacp -1", format_nacp_epu, -1, nullptr},
      {"nacv 0", format_nacv, 0, "unknown or >=10m/s"},
      {"nacv 6", format_nacv, 6, "Undefined"},
      {"nacv 8", format_nacv, 8, nullptr},
      {"mops 9", format_uat_mops_version, 9, "- - - -"},
      {"mops 0", format_uat_mops_version, 0, "Reserved"},
      {"mops 2", format_uat_mops_version, 2, "DO-282B"},
      {"mops -1", format_uat_mops_version, -1, "- - - -"},
      {"uat in 1", format_uat_in_capability, 1, "Capable"},
      {"uat in 2", format_uat_in_capability, 2, nullptr},
      {"es in 0", format_1090es_in_capability, 0, "Not Capable"},
      {"emitter 22", format_emitter_category, 22, "Reserved"},
      {"emitter -5", format_emitter_category, -5, "Reserved"},
      {"emitter 16", format_emitter_category, 16, "Reserved"},
      {"emitter 6", format_emitter_category, 6, "High Performance [>5g accel and >400kts]"},
      {"emitter 21", format_emitter_category, 21, "Line Obstacle"},
      {"nic baro 1", format_nic_baro, 1, "Cross-checked"},
      {"sda 3", format_sda, 3, "<=1e-7/flight hr[B]"},
      {"sda 4", format_sda, 4, nullptr},
      {"sil supplement 1", format_sil_supplement, 1, "Per Sample"},
      {"gva 3", format_gva, 3, "Reserved"},
      {"gva 4", format_gva, 4, nullptr},
      {"operational 1", format_operational, 1, "Operational"},
      {"active 0", format_active, 0, "Inactive"},
      {"emergency 5", format_emergency_status, 5, "Unlawful Interference"},
      {"emergency 8", format_emergency_status, 8, nullptr},
  };
  // Each case starts on a fresh record, so text one case writes cannot pass for the next case's
  // result.
  for (const auto& c : cases) {
    DecodedParam p = untouched();
    p.value = c.code;
    c.format(&p);
    if (c.text == nullptr) {
      EXPECT_STREQ(p.text, "before") << c.name;
      EXPECT_EQ(p.present, 0) << c.name;
    } else {
      EXPECT_STREQ(p.text, c.text) << c.name;
      EXPECT_EQ(p.present, 1) << c.name;
    }
  }
}

// The supplement record picks the table the SIL code is read in: sil 2 with supplement 1 gives
// "<=1e-5/sample". Supplement 2 matches no table, and sil 4 has no entry, so both leave the record
// untouched.
TEST(CodeTables, SilReadsTheSupplementOfItsGroup) {
  struct Case {
    int32_t sil, supplement;
    const char* text;
  } cases[] = {{2, 1, "<=1e-5/sample"}, {0, 0, "Unknown or >1e-3/hr"}, {2, 2, nullptr}, {4, 0, nullptr}};
  for (const auto& c : cases) {
    DecodedParam group[kQualityRecords]{};
    group[kSil] = untouched();
    group[kSil].value = c.sil;
    group[kSilSupplement].value = c.supplement;
    format_sil(group);
    // A case with no text expects the "before" that `untouched()` set.
    EXPECT_STREQ(group[kSil].text, c.text != nullptr ? c.text : "before");
    EXPECT_EQ(group[kSil].present, c.text != nullptr ? 1 : 0);
  }
}

// Only a ring's exact label parses. "<=1e-5" gives 2, but "<=1e-5/hr" gives -1. "Unknown or
// >=10m/s" gives -1 although nacv 0 formats as "unknown or >=10m/s". "Undefined" and "Reserved",
// which formatters do write, also give -1.
TEST(CodeTables, ParseOnlyExactRingTexts) {
  EXPECT_EQ(parse_sil_text("<=1e-5/hr"), -1);
  EXPECT_EQ(parse_sil_text("<=1e-5"), 2);
  EXPECT_EQ(parse_nacv_text("Unknown or >=10m/s"), -1);
  EXPECT_EQ(parse_nacv_text("Undefined"), -1);
  EXPECT_EQ(parse_nacp_text(" "), -1);
  EXPECT_EQ(parse_nacp_text("Reserved"), -1);
  EXPECT_EQ(parse_nacp_text("EPU<3m"), 11);
  EXPECT_EQ(parse_sda_text(""), -1);
}

// The operator's choices of the quality tables' user-defined column.
std::vector<std::string> ring_items(int panel, int row) {
  std::vector<std::string> items;
  int count = 0;
  // Column 2 is the user-defined column; each item's label is read by selecting it, so the cell is
  // left on its last item.
  ui::get_num_cell_ring_items(panel, kDataTableControl, {2, row}, count);
  for (int i = 0; i < count; ++i) {
    ui::set_cell_ring_index(panel, kDataTableControl, {2, row}, i);
    std::string label;
    ui::get_cell_value(panel, kDataTableControl, {2, row}, label);
    items.push_back(label);
  }
  return items;
}

// Rows 1, 4, 5 and 7 of both QUALITY and QUAL_GND must hold at least two items. The first item
// parses to -1, and item i parses to i - 1; for example, items[1] gives 0.
TEST(CodeTables, ParseTablesAreTheRingItemsOfBothQualityTables) {
  ASSERT_EQ(register_panel_files(), 0);
  ui::reset();
  struct Ring {
    int row;
    int (*parse)(const char*);
  } rings[] = {{1, parse_nacv_text}, {4, parse_nacp_text}, {5, parse_sda_text}, {7, parse_sil_text}};
  for (int panel_id : {QUALITY, QUAL_GND}) {
    const int panel = ui::load_panel(0, kDataUir, panel_id);
    ASSERT_GT(panel, 0);
    for (const auto& ring : rings) {
      const auto items = ring_items(panel, ring.row);
      ASSERT_GT(items.size(), 1u) << "row " << ring.row;
      EXPECT_EQ(ring.parse(items[0].c_str()), -1) << "row " << ring.row;
      for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(ring.parse(items[i].c_str()), static_cast<int>(i - 1)) << items[i];
      }
    }
  }
  // Resets the UI again so the panels loaded here do not stay loaded.
  ui::reset();
}

}  // namespace
}  // namespace varnel
