// report.uir: the static Report page, its aircraft summary form and report text.
#pragma once

#include "app/ui/common_lists.h"
#include "platform/ui/defs.h"

namespace varnel {

inline constexpr char kReportUir[] = "report.uir";

enum ReportUirPanels : int { REPORT = 1, REPORTPNL = 2, SUMMARY = 3 };

enum ReportControls : int { REPORT_TEXTBOX = 2 };
enum ReportpnlControls : int { REPORTPNL_CHILD_CANVAS = 2 };
enum SummaryControls : int { SUMMARY_CAPTION = 2, SUMMARY_FORM_IDS(SUMMARY) };

extern const ui::PanelFile kReportUirFile;

}  // namespace varnel
