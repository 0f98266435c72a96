#include "app/dynamic_analysis/report_export.h"

#include <hpdf.h>

#include <algorithm>
#include <string>

#include "app/core/error_panel.h"
#include "app/core/folders.h"
#include "app/core/panels.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/pdf.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr int kNoPdfDocument = -16;
// The page images' JPEG quality: at three pixels for each of a panel's, text on white and on
// red cells stays as sharp on paper as at 100, in some three fifths of the bytes.
constexpr int kPdfJpegQuality = 90;

struct HpdfErrors {
  bool failed = false;
  unsigned long code = 0;
};

void on_hpdf_error(HPDF_STATUS error_no, HPDF_STATUS, void* user_data) {
  // Reading the finished document to its end is reported as an error too.
  if (error_no == HPDF_STREAM_EOF) return;
  auto* e = static_cast<HpdfErrors*>(user_data);
  if (!e->failed) e->code = error_no;
  e->failed = true;
}

// The document is made whole in memory and written to the operator's name only then, as
// every file of the program is written: the file there (or the one a link names; the link
// stays) is replaced keeping its owner and mode; anything else, or a file the operator may
// not write, is left untouched, and the line says why.
void export_pdf(std::span<const int> pages, const PdfLayout& layout) {
  std::string pdf, reason;
  if (!write_panel_pdf(pages, layout, pdf, reason)) {
    if (reason == "document")
      show_error(kNoPdfDocument);
    else
      show_dynamic_diagnostic("PDF not saved: " + reason);
    return;
  }
  ui::FileSelect request;
  request.start_folder = dynamic_log_folder();
  request.default_pattern = "*.pdf";
  request.type_list = "*.pdf";
  request.title = "";
  request.mode = ui::FileSelectMode::Save;
  request.allow_cancel = true;
  request.allow_make_folder = false;
  std::string chosen;
  if (ui::file_select_popup(request, chosen) == ui::kFileSelectCancelled || chosen.empty()) return;
  const sys::FileResult result = sys::rewrite_file(chosen, pdf);
  if (!result)
    show_dynamic_diagnostic("Unable to save " + std::string(file_name_part(chosen)) + " (" + result.reason() +
                            ").");
}

}  // namespace

PdfPlacement place_page_image(const PdfLayout& layout, double image_width, double image_height, double page_width,
                              double page_height) {
  if (layout.fit_margin <= 0.0 || image_width <= 0.0 || image_height <= 0.0)
    return {layout.x, layout.y, image_width * layout.scale, image_height * layout.scale};
  const double m = layout.fit_margin;
  const double scale =
      std::min({layout.scale, (page_width - 2 * m) / image_width, (page_height - 2 * m) / image_height});
  const double height = image_height * scale;
  return {m, page_height - m - height, image_width * scale, height};
}

bool write_panel_pdf(std::span<const int> pages, const PdfLayout& layout, std::string& pdf, std::string& reason) {
  HpdfErrors errors;
  HPDF_Doc doc = HPDF_New(on_hpdf_error, &errors);
  if (!doc) {
    reason = "document";
    return false;
  }
  bool ok = true;
  // One bitmap for every page: each is drawn into the memory of the one before.
  ui::Bitmap bitmap;
  for (const int panel : pages) {
    if (ui::get_panel_paper_bitmap(panel, bitmap) != ui::kOk) {
      reason = "the page image could not be taken.";
      ok = false;
      break;
    }
    std::string jpeg;
    if (ui::encode_bitmap_jpeg(bitmap, kPdfJpegQuality, jpeg) != ui::kOk) {
      reason = "the page image could not be made.";
      ok = false;
      break;
    }
    HPDF_Page page = HPDF_AddPage(doc);
    if (page) HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    HPDF_Image image = page ? HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.data()),
                                                        static_cast<HPDF_UINT>(jpeg.size()))
                            : nullptr;
    if (!image || errors.failed) {
      reason = "the page image could not be placed.";
      ok = false;
      break;
    }
    // The image is drawn finer than the screen; it goes on the page at the panel's own size.
    const double scale = std::max(1, bitmap.scale);
    const PdfPlacement at = place_page_image(layout, HPDF_Image_GetWidth(image) / scale,
                                             HPDF_Image_GetHeight(image) / scale, HPDF_Page_GetWidth(page),
                                             HPDF_Page_GetHeight(page));
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(at.x), static_cast<HPDF_REAL>(at.y),
                        static_cast<HPDF_REAL>(at.width), static_cast<HPDF_REAL>(at.height));
  }
  if (ok && (!ui::pdf_document_bytes(doc, pdf) || errors.failed)) {
    reason = "the document could not be made.";
    ok = false;
  }
  HPDF_Free(doc);
  return ok;
}

void dynamic_report(int, int menu_item, void*, int panel) {
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
  if (panel != panels.DYNA_MAIN) return;
  const int pages[] = {panels.REP_PG1, panels.REP_PG2, panels.REP_PG3, panels.REP_PG4};
  if (menu_item == MNBARDYNA_COMPLIANCE_PRINTPDF) {
    export_pdf(pages, kReportPdfLayout);
  } else if (menu_item == MNBARDYNA_COMPLIANCE_PRINTER) {
    ui::PanelPrint options;
    options.show_dialog = true;
    options.landscape = false;
    options.area_width_mm = 215.0;
    options.area_height_mm = 241.0;
    options.vertical_offset_mm = 12.7;
    options.title = "Performance Report";
    const int status = ui::print_panels(pages, options);
    if (status == ui::kPrintCancelled || status >= 0) return;
    show_dynamic_diagnostic(status == ui::kErrPrinterNotFound ? "Printer not found." : "Printing error.");
  }
}

void latency_report(int, int menu_item, void*, int panel) {
  if (menu_item != MNBARDYNA_COMPLIANCE_LATENCY_GRAPH || panel != panels.DYNA_MAIN) return;
  const int pages[] = {panels.INSTTIME, panels.DISTANCE, panels.PLOT2};
  export_pdf(pages, kLatencyPdfLayout);
}

void register_report_export_callbacks() {
  ui::register_callback("dynamic_report", dynamic_report);
  ui::register_callback("latency_report", latency_report);
}

}  // namespace varnel
