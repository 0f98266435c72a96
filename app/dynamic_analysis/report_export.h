// The dynamic window's Report menu exports: the four performance report pages to the
// printer (one job) or to a PDF, and the three latency graph pages to a PDF. A PDF is
// built in memory from images of the panels drawn for paper, one Letter page each, and
// written to the operator's name only when every step succeeded.
#pragma once

#include <span>
#include <string>

namespace varnel {

// Menu callbacks: items 9 (print) and 10 (PDF) of the performance report, item 11 (PDF
// of the latency graphs).
void dynamic_report(int menu_bar, int menu_item, void* callback_data, int panel);
void latency_report(int menu_bar, int menu_item, void* callback_data, int panel);

// Page layout of an export: each panel's image scaled and placed with its lower-left
// corner at (x, y) points on its own Letter page. With a fit margin the image is instead
// placed at the top left inside that margin, at the scale or smaller as the page needs
// (aspect kept), so no part of a wide or tall page falls off the paper.
struct PdfLayout {
  double scale;
  double x, y;
  double fit_margin = 0.0;
};
// The two exports' layouts. The report pages are wider than the paper at their own scale
// (925 px at 0.75 is 694 pt).
inline constexpr PdfLayout kReportPdfLayout{0.75, 0.0, 30.0, 18.0};
inline constexpr PdfLayout kLatencyPdfLayout{0.6, 30.0, 200.0};
// Where an image of width x height pixels goes on a page of the given size (points).
struct PdfPlacement {
  double x, y, width, height;
};
PdfPlacement place_page_image(const PdfLayout& layout, double image_width, double image_height, double page_width,
                              double page_height);
// The pages as a PDF document in pdf; false (and a reason) when a step failed.
bool write_panel_pdf(std::span<const int> pages, const PdfLayout& layout, std::string& pdf, std::string& reason);

// Registers the two menu callbacks by their names.
void register_report_export_callbacks();

}  // namespace varnel
