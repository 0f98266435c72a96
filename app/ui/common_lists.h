// Item lists and form layouts that several panel files share (private to app/ui).
#pragma once

#include "app/ui/panel_macros.h"

namespace varnel::panel_lists {

// COM-port rings as the panel files hold them before a port search: COM1..COM16, "Auto".
inline constexpr ui::ListItemDef com_ports[] = {
    ITEM("1", 1),   ITEM("2", 2),   ITEM("3", 3),   ITEM("4", 4),   ITEM("5", 5),   ITEM("6", 6),
    ITEM("7", 7),   ITEM("8", 8),   ITEM("9", 9),   ITEM("10", 10), ITEM("11", 11), ITEM("12", 12),
    ITEM("13", 13), ITEM("14", 14), ITEM("15", 15), ITEM("16", 16), ITEM("Auto", 33)};
// Each item's label is the decimal text of its value, so the ring returns the rate itself. Eight
// rates run from 1200 to 115200. Each doubles the one before, except 38400 to 57600, which is a
// factor of 1.5.
inline constexpr ui::ListItemDef baud_rates[] = {ITEM("1200", 1200),   ITEM("2400", 2400),   ITEM("4800", 4800),
                                                 ITEM("9600", 9600),   ITEM("19200", 19200), ITEM("38400", 38400),
                                                 ITEM("57600", 57600), ITEM("115200", 115200)};
// Generator clock source; values are the settings' words.
inline constexpr ui::ListItemDef clock_sources[] = {TEXT_ITEM("Internal", "INTERNAL"), TEXT_ITEM("User", "USER"),
                                                    TEXT_ITEM("Gps Rx", "GPSRX")};
// Ramp test set RF ports, and the test set's instrument ports (values are ring indexes).
inline constexpr ui::ListItemDef calder_rf_ports[] = {ITEM("Direct", 0), ITEM("Antenna", 1),
                                                      ITEM("Direct w/ Coupler", 2)};
// Its two items have the same labels and values as the first two of calder_rf_ports. Index 0 and
// index 1 therefore mean Direct and Antenna on either test set. Only the Calder list goes on to
// index 2, "Direct w/ Coupler".
inline constexpr ui::ListItemDef brask_ports[] = {ITEM("Direct", 0), ITEM("Antenna", 1)};

}  // namespace varnel::panel_lists

// The nineteen summary fields, the two test-set and two generator identity fields and
// their captions, laid out the same on every form that shows them. P is the panel prefix;
// the enumerators are P_OPERATOR ... P_PELLAMEXP, P_TEXTMSG_13 ... P_TEXTMSG_17.
#define SUMMARY_FORM_IDS(P)                                                                              \
  P##_OPERATOR, P##_TYPEAC, P##_ENGINETYPE, P##_CERTIFICATION, P##_AIRWORTHINESS, P##_CERTDATE,          \
      P##_EXPIRATION, P##_CLASSIFICATION, P##_MAKE, P##_YEAR, P##_MODEL, P##_SERIAL, P##_REGISTRATION,   \
      P##_OWNER, P##_STREET1, P##_STREET2, P##_CITY, P##_STATE, P##_ZIP, P##_ATCSN, P##_ATCEXP,          \
      P##_PELLAMSN, P##_PELLAMEXP, P##_TEXTMSG_13, P##_TEXTMSG_15, P##_TEXTMSG_16, P##_TEXTMSG_17,       \
      P##_LBL_OPERATOR, P##_LBL_TYPEAC, P##_LBL_ENGINETYPE, P##_LBL_CERTIFICATION, P##_LBL_AIRWORTHINESS, \
      P##_LBL_CERTDATE, P##_LBL_EXPIRATION, P##_LBL_CLASSIFICATION, P##_LBL_MAKE, P##_LBL_YEAR,          \
      P##_LBL_MODEL, P##_LBL_SERIAL, P##_LBL_REGISTRATION, P##_LBL_OWNER, P##_LBL_STREET1,                \
      P##_LBL_STREET2, P##_LBL_CITY, P##_LBL_STATE, P##_LBL_ZIP

// Field rows from top T0 at left L0: captions 150 wide, fields 260 wide, two columns.
#define SUMMARY_FIELD(P, NAME, caption_, row_, col_, T0, L0)                                                     \
  CAPTION(P##_LBL_##NAME, caption_, (T0) + (row_) * 28, (L0) + (col_) * 440, 150),                      \
      CTRL(P##_##NAME, String, .label = "", AT((T0) + (row_) * 28, (L0) + (col_) * 440 + 155, 20, 260), \
           .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 99)
// Expands to a comma-separated list of CAPTION and CTRL entries, to be placed inside a ControlDef
// array initializer. Row r sits at T0 + r * 28 and column c at L0 + c * 440. The field starts 155
// to the right of its caption, so column 0 spans L0 to L0 + 415. For example, with T0 = 40 and L0
// = 10, Make (row 9, column 0) has its caption at top 292, left 10 and its field at left 165. The
// left column leaves row 8 empty. The right column leaves rows 6 and 9 empty, splitting owner,
// Calder and Pellam into blocks. The four identity fields are written out by hand because their
// caption IDs are P_TEXTMSG_13, 15, 17 and 16, not P_LBL_ names. Their field left of 595 is the
// same as SUMMARY_FIELD's 440 + 155. Every field starts empty and holds at most 99 characters.
#define SUMMARY_FORM_DEFS(P, T0, L0)                                                                        \
  SUMMARY_FIELD(P, OPERATOR, "Operator:", 0, 0, T0, L0), SUMMARY_FIELD(P, TYPEAC, "Aircraft Type:", 1, 0, T0, L0),  \
      SUMMARY_FIELD(P, ENGINETYPE, "Engine Type:", 2, 0, T0, L0),                                           \
      SUMMARY_FIELD(P, CERTIFICATION, "Certification:", 3, 0, T0, L0),                                      \
      SUMMARY_FIELD(P, AIRWORTHINESS, "Airworthiness:", 4, 0, T0, L0),                                      \
      SUMMARY_FIELD(P, CERTDATE, "Certification Date:", 5, 0, T0, L0),                                      \
      SUMMARY_FIELD(P, EXPIRATION, "Expiration:", 6, 0, T0, L0),                                            \
      SUMMARY_FIELD(P, CLASSIFICATION, "Classification:", 7, 0, T0, L0), SUMMARY_FIELD(P, MAKE, "Make:", 9, 0, T0, L0), \
      SUMMARY_FIELD(P, YEAR, "Year:", 10, 0, T0, L0), SUMMARY_FIELD(P, MODEL, "Model:", 11, 0, T0, L0),              \
      SUMMARY_FIELD(P, SERIAL, "Serial Number:", 12, 0, T0, L0),                                            \
      SUMMARY_FIELD(P, REGISTRATION, "Registration:", 13, 0, T0, L0), SUMMARY_FIELD(P, OWNER, "Owner:", 0, 1, T0, L0), \
      SUMMARY_FIELD(P, STREET1, "Street:", 1, 1, T0, L0), SUMMARY_FIELD(P, STREET2, "Street 2:", 2, 1, T0, L0),      \
      SUMMARY_FIELD(P, CITY, "City:", 3, 1, T0, L0), SUMMARY_FIELD(P, STATE, "State:", 4, 1, T0, L0),                \
      SUMMARY_FIELD(P, ZIP, "Zip:", 5, 1, T0, L0),                                                           \
      CAPTION(P##_TEXTMSG_13, "Calder Serial Number:", (T0) + 7 * 28, (L0) + 440, 150),              \
      CTRL(P##_ATCSN, String, .label = "", AT((T0) + 7 * 28, (L0) + 595, 20, 260),                     \
           .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 99),                \
      CAPTION(P##_TEXTMSG_15, "Calder Cal Exp Date:", (T0) + 8 * 28, (L0) + 440, 150),               \
      CTRL(P##_ATCEXP, String, .label = "", AT((T0) + 8 * 28, (L0) + 595, 20, 260),                    \
           .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 99),                \
      CAPTION(P##_TEXTMSG_17, "Pellam Serial Number:", (T0) + 10 * 28, (L0) + 440, 150),             \
      CTRL(P##_PELLAMSN, String, .label = "", AT((T0) + 10 * 28, (L0) + 595, 20, 260),                 \
           .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 99),                \
      CAPTION(P##_TEXTMSG_16, "Pellam Cal Exp Date:", (T0) + 11 * 28, (L0) + 440, 150),              \
      CTRL(P##_PELLAMEXP, String, .label = "", AT((T0) + 11 * 28, (L0) + 595, 20, 260),                \
           .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 99)
