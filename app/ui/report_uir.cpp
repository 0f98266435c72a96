/*
 * Describes report.uir: the Report page with one text box, the Summary page with its caption and
 * form, and REPORTPNL, which holds only a canvas. kReportUirFile publishes them under kReportUir.
 */
#include "app/ui/report_uir.h"

namespace varnel {

namespace {

// Text box from 8 to 528, within the 540-high page.
const ui::ControlDef kReport[] = {
    CTRL(REPORT_TEXTBOX, TextBox, .label = "", AT(8, 8, 520, 930), .data_type = ui::DataType::String, .text = "",
         .indicator = true, .font = "Courier New"),
};
const ui::ControlDef kReportpnl[] = {CTRL(REPORTPNL_CHILD_CANVAS, Canvas, .label = "", AT(15, 0, 610, 950))};
// The form's controls come from SUMMARY_FORM_DEFS with the SUMMARY prefix. Their constants come
// from SUMMARY_FORM_IDS in report_uir.h, so both must be given the same prefix.
const ui::ControlDef kSummary[] = {
    CAPTION(SUMMARY_CAPTION, "Aircraft Summary", 8, 10, 300),
    SUMMARY_FORM_DEFS(SUMMARY, 40, 10),
};

// REPORT and SUMMARY report to static_report_tab_select; REPORTPNL, like INSTPNL, reports to
// main_tab_select.
const ui::PanelDef kReportPanels[] = {
    {UI_ID(REPORT), .title = "", .top = 0, .left = 0, .height = 540, .width = 950,
     .callback = "static_report_tab_select", .controls = kReport},
    {UI_ID(REPORTPNL), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight, .width = 950,
     .callback = "main_tab_select", .controls = kReportpnl},
    {UI_ID(SUMMARY), .title = "", .top = 0, .left = 0, .height = 540, .width = 950,
     .callback = "static_report_tab_select", .controls = kSummary},
};

}  // namespace

const ui::PanelFile kReportUirFile{.name = kReportUir, .panels = kReportPanels};

}  // namespace varnel
