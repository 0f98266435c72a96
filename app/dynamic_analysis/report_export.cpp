#include "app/dynamic_analysis/report_export.h"

#include <fcntl.h>
#include <hpdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/error_panel.h"
#include "app/core/folders.h"
#include "app/core/panels.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr int kNoPdfDocument = -16;
constexpr char kPrefix[] = "Diagnostic Message:  ";

void diagnostic(const std::string& message) {
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, kPrefix + message);
}

// A new empty file folder/stem-XXXXXX.suffix with the mode a new file gets from the
// umask (it may become the operator's file); "" when none could be made.
std::string unique_file(const std::string& folder, const char* stem, const char* suffix) {
  std::string pattern = folder + stem + "-XXXXXX" + suffix;
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
  if (fd < 0) return {};
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return pattern;
}

// Temporary files of one export, removed however it ends.
struct Temporaries {
  std::vector<std::string> paths;
  ~Temporaries() {
    for (const std::string& p : paths)
      if (!p.empty()) std::remove(p.c_str());
  }
  bool add(std::string path) {
    paths.push_back(std::move(path));
    return !paths.back().empty();
  }
};

struct HpdfErrors {
  bool failed = false;
  unsigned long code = 0;
};

void on_hpdf_error(HPDF_STATUS error_no, HPDF_STATUS, void* user_data) {
  auto* e = static_cast<HpdfErrors*>(user_data);
  if (!e->failed) e->code = error_no;
  e->failed = true;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buf[65536];
  std::size_t n = 0;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  ok = ok && !std::ferror(in);
  if (out) ok = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && std::fclose(out) == 0 && ok;
  std::fclose(in);
  return ok;
}

// Moves the finished file to the operator's name, replacing what is there (read-only or
// not); across file systems by a copy beside the target, renamed over it.
bool move_into_place(const std::string& from, const std::string& to) {
  // A name taken by a folder, a device or a FIFO is left alone: a rename would put a regular
  // file in its place.
  struct stat st{};
  if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  const std::size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : to.substr(0, slash + 1);
  const std::string staged = unique_file(folder, ".varnel-pdf", ".tmp");
  if (staged.empty()) return false;
  if (copy_file(from, staged) && std::rename(staged.c_str(), to.c_str()) == 0) {
    std::remove(from.c_str());
    return true;
  }
  std::remove(staged.c_str());
  return false;
}

void export_pdf(std::span<const int> pages, const PdfLayout& layout) {
  Temporaries temporaries;
  const std::string folder = dynamic_log_folder();
  // Hidden, so that the save dialog does not offer them.
  if (!temporaries.add(unique_file(folder, ".page", ".jpg")) || !temporaries.add(unique_file(folder, ".export", ".pdf"))) {
    diagnostic("Unable to create a temporary file in dynamic_log.");
    return;
  }
  std::string reason;
  if (!write_panel_pdf(pages, layout, temporaries.paths[0], temporaries.paths[1], reason)) {
    if (reason == "document")
      show_error(kNoPdfDocument);
    else
      diagnostic("PDF not saved: " + reason);
    return;
  }
  ui::FileSelect request;
  request.start_folder = folder;
  request.default_pattern = "*.pdf";
  request.type_list = "*.pdf";
  request.title = "";
  request.mode = ui::FileSelectMode::Save;
  request.allow_cancel = true;
  request.allow_make_folder = false;
  std::string chosen;
  if (ui::file_select_popup(request, chosen) == ui::kFileSelectCancelled || chosen.empty()) return;
  if (!move_into_place(temporaries.paths[1], chosen)) {
    const std::string reason = sys::kind_refusal_text(errno);
    diagnostic("Unable to save " + std::string(file_name_part(chosen)) + (reason.empty() ? "" : " (" + reason + ")") +
               ".");
    return;
  }
  temporaries.paths[1].clear();  // it is the operator's file now, whatever its name
}

// The report pages are wider than the paper at their own scale (925 px at 0.75 is 694 pt).
constexpr PdfLayout kReportLayout{0.75, 0.0, 30.0, 18.0};
constexpr PdfLayout kLatencyLayout{0.6, 30.0, 200.0};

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

bool write_panel_pdf(std::span<const int> pages, const PdfLayout& layout, const std::string& jpeg_path,
                     const std::string& pdf_path, std::string& reason) {
  HpdfErrors errors;
  HPDF_Doc doc = HPDF_New(on_hpdf_error, &errors);
  if (!doc) {
    reason = "document";
    return false;
  }
  bool ok = true;
  for (const int panel : pages) {
    ui::Bitmap bitmap;
    if (ui::get_panel_display_bitmap(panel, bitmap) != ui::kOk) {
      reason = "the page image could not be taken.";
      ok = false;
      break;
    }
    if (ui::save_bitmap_jpeg(bitmap, jpeg_path, 100) != ui::kOk) {
      reason = "the page image could not be written.";
      ok = false;
      break;
    }
    HPDF_Page page = HPDF_AddPage(doc);
    if (page) HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    HPDF_Image image = page ? HPDF_LoadJpegImageFromFile(doc, jpeg_path.c_str()) : nullptr;
    if (!image || errors.failed) {
      reason = "the page image could not be placed.";
      ok = false;
      break;
    }
    const PdfPlacement at = place_page_image(layout, HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image),
                                             HPDF_Page_GetWidth(page), HPDF_Page_GetHeight(page));
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(at.x), static_cast<HPDF_REAL>(at.y),
                        static_cast<HPDF_REAL>(at.width), static_cast<HPDF_REAL>(at.height));
  }
  if (ok && (HPDF_SaveToFile(doc, pdf_path.c_str()) != HPDF_OK || errors.failed)) {
    reason = "the file could not be written.";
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
    export_pdf(pages, kReportLayout);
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
    diagnostic(status == ui::kErrPrinterNotFound ? "Printer not found." : "Printing error.");
  }
}

void latency_report(int, int menu_item, void*, int panel) {
  if (menu_item != MNBARDYNA_COMPLIANCE_LATENCY_GRAPH || panel != panels.DYNA_MAIN) return;
  const int pages[] = {panels.INSTTIME, panels.DISTANCE, panels.PLOT2};
  export_pdf(pages, kLatencyLayout);
}

void register_report_export_callbacks() {
  ui::register_callback("dynamic_report", dynamic_report);
  ui::register_callback("latency_report", latency_report);
}

}  // namespace varnel
