// Panel bitmaps as JPEG files, and printing through the system's print service: every job
// is rendered to a PDF first (text in a monospaced base font, panels as images) and handed
// to CUPS, which owns the printers.
#include "platform/ui/output.h"

#include <cups/cups.h>
#include <hpdf.h>
#include <jpeglib.h>
#include <setjmp.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/model.h"

namespace varnel::ui {

using namespace detail;

// ---- JPEG -------------------------------------------------------------------------------

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Plain C-style body: nothing with a destructor lives across the setjmp.
bool encode_jpeg(const Bitmap& b, std::FILE* f, int quality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(b.width);
  cinfo.image_height = static_cast<JDIMENSION>(b.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(b.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(b.rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

int get_panel_display_bitmap(int panel, Bitmap& bitmap) {
  if (!find_panel(panel)) return kErrInvalidPanel;
  return driver().panel_bitmap(panel, bitmap);
}

int save_bitmap_jpeg(const Bitmap& bitmap, const std::string& path, int quality) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 65500 || bitmap.height > 65500 ||
      bitmap.rgb.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 3 || path.empty())
    return kErrInvalidArgument;
  quality = std::clamp(quality, 0, 100);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return kErrFileWrite;
  const bool ok = encode_jpeg(bitmap, f, quality);
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    std::remove(path.c_str());
    return kErrFileWrite;
  }
  return kOk;
}

// ---- PDF --------------------------------------------------------------------------------

namespace {

constexpr double kLetterWidth = 612.0;  // points
constexpr double kLetterHeight = 792.0;
constexpr double kTextMargin = 36.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

struct Pdf {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  ~Pdf() {
    if (doc) HPDF_Free(doc);
  }
};

bool monospaced(std::string_view face) {
  std::string f(face);
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return f.find("courier") != std::string::npos || f.find("mono") != std::string::npos ||
         f.find("fixed") != std::string::npos;
}

}  // namespace

bool detail::write_text_pdf(std::string_view text, const TextPrint& options, const std::string& pdf_path) {
  Pdf pdf;
  if (!pdf.doc) return false;
  const double size = std::clamp(options.point_size, 4.0, 72.0);
  HPDF_Font font = HPDF_GetFont(pdf.doc, monospaced(options.font) ? "Courier" : "Helvetica", "WinAnsiEncoding");
  if (!font) return false;
  const double leading = size * 1.15;
  HPDF_Page page = nullptr;
  double y = 0.0;
  auto new_page = [&] {
    if (page) HPDF_Page_EndText(page);
    page = HPDF_AddPage(pdf.doc);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
    y = kLetterHeight - kTextMargin - size;
  };
  new_page();
  std::string line;
  auto put_line = [&] {
    if (y < kTextMargin) new_page();
    if (!line.empty()) HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(kTextMargin), static_cast<HPDF_REAL>(y), line.c_str());
    y -= leading;
    line.clear();
  };
  // A form feed ends a page; the next page starts only when something follows it.
  bool page_pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\f') {
      if (!line.empty()) put_line();
      if (page_pending) new_page();
      page_pending = true;
      continue;
    }
    if (page_pending && ch != '\r') {
      new_page();
      page_pending = false;
    }
    if (ch == '\n') {
      put_line();
    } else if (ch == '\r') {
      continue;
    } else if (ch == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else {
      line.push_back(ch < 0x20 ? ' ' : static_cast<char>(ch));
    }
  }
  if (!line.empty()) put_line();
  HPDF_Page_EndText(page);
  return HPDF_SaveToFile(pdf.doc, pdf_path.c_str()) == HPDF_OK;
}

bool detail::write_image_pdf(std::span<const std::string> jpeg_paths, const PanelPrint& options,
                             const std::string& pdf_path) {
  Pdf pdf;
  if (!pdf.doc || jpeg_paths.empty()) return false;
  const double page_w = options.landscape ? kLetterHeight : kLetterWidth;
  const double page_h = options.landscape ? kLetterWidth : kLetterHeight;
  const double area_w = std::clamp(options.area_width_mm * kPointsPerMm, 1.0, page_w);
  const double area_h = std::clamp(options.area_height_mm * kPointsPerMm, 1.0, page_h);
  for (const std::string& jpeg_path : jpeg_paths) {
    HPDF_Page page = HPDF_AddPage(pdf.doc);
    if (!page) return false;
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, options.landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    HPDF_Image image = HPDF_LoadJpegImageFromFile(pdf.doc, jpeg_path.c_str());
    if (!image) return false;
    const double iw = HPDF_Image_GetWidth(image), ih = HPDF_Image_GetHeight(image);
    if (iw <= 0 || ih <= 0) return false;
    const double scale = std::min(area_w / iw, area_h / ih);
    const double w = iw * scale, h = ih * scale;
    const double x = (page_w - area_w) / 2.0;
    const double top = std::clamp(options.vertical_offset_mm * kPointsPerMm, 0.0, page_h - h);
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(page_h - top - h),
                        static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
  }
  return HPDF_SaveToFile(pdf.doc, pdf_path.c_str()) == HPDF_OK;
}

// ---- Printers ---------------------------------------------------------------------------

int get_printers(PrinterList& list) {
  list = PrinterList{};
  return driver().printers(list);
}

int Driver::printers(PrinterList& list) {
  list = PrinterList{};
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    std::string name = dests[i].name ? dests[i].name : "";
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    if (name.empty()) continue;
    if (dests[i].is_default) list.default_name = name;
    list.names.push_back(std::move(name));
  }
  cupsFreeDests(n, dests);
  return kOk;
}

namespace {

// A printer of the list: the one asked for, else the default, else the first.
bool pick_printer(const std::string& wanted, std::string& chosen) {
  PrinterList list;
  get_printers(list);
  if (list.names.empty()) return false;
  if (!wanted.empty()) {
    if (std::find(list.names.begin(), list.names.end(), wanted) == list.names.end()) return false;
    chosen = wanted;
  } else {
    chosen = list.default_name.empty() ? list.names.front() : list.default_name;
  }
  return true;
}

std::string temp_path(const char* suffix) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/varnel-print-XXXXXX" + suffix;
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = mkstemps(buf.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
  if (fd < 0) return {};
  ::close(fd);
  return buf.data();
}

int submit(const std::string& printer, const std::string& pdf, const std::string& title, int copies) {
  return driver().submit_print(PrintJob{printer, pdf, title, std::clamp(copies, 1, 999)});
}

}  // namespace

int Driver::submit_print(const PrintJob& job) {
  // An instance ("name/instance") prints on its printer.
  const std::string dest = job.printer.substr(0, job.printer.find('/'));
  cups_option_t* options = nullptr;
  int n = cupsAddOption("copies", std::to_string(std::clamp(job.copies, 1, 999)).c_str(), 0, &options);
  const int id = cupsPrintFile(dest.c_str(), job.pdf_path.c_str(), job.title.c_str(), n, options);
  cupsFreeOptions(n, options);
  return id > 0 ? kOk : kErrPrintFailed;
}

int print_text(std::string_view text, const TextPrint& options) {
  std::string printer;
  if (!pick_printer(options.printer, printer)) return kErrPrinterNotFound;
  const std::string pdf = temp_path(".pdf");
  if (pdf.empty()) return kErrPrintFailed;
  int st = write_text_pdf(text, options, pdf) ? submit(printer, pdf, options.title, options.copies) : kErrPrintFailed;
  std::remove(pdf.c_str());
  return st;
}

int print_panel(int panel, const PanelPrint& options) { return print_panels(std::span<const int>(&panel, 1), options); }

int print_panels(std::span<const int> panels, const PanelPrint& options) {
  if (panels.empty()) return kErrInvalidArgument;
  for (const int panel : panels)
    if (!find_panel(panel)) return kErrInvalidPanel;
  PrinterList list;
  get_printers(list);
  if (list.names.empty()) return kErrPrinterNotFound;
  std::string printer;
  int copies = 1;
  if (options.show_dialog) {
    PrintDialogAnswer a = driver().print_dialog(list);
    if (!a.ok) return kPrintCancelled;
    if (!pick_printer(a.printer, printer)) return kErrPrinterNotFound;
    copies = a.copies;
  } else if (!pick_printer(options.printer, printer)) {
    return kErrPrinterNotFound;
  }
  std::vector<std::string> jpegs;
  int st = kOk;
  for (const int panel : panels) {
    Bitmap bitmap;
    st = get_panel_display_bitmap(panel, bitmap);
    if (st != kOk) break;
    jpegs.push_back(temp_path(".jpg"));
    if (jpegs.back().empty() || save_bitmap_jpeg(bitmap, jpegs.back(), 100) != kOk) {
      st = kErrPrintFailed;
      break;
    }
  }
  const std::string pdf = temp_path(".pdf");
  if (st == kOk) st = !pdf.empty() && write_image_pdf(jpegs, options, pdf) ? submit(printer, pdf, options.title, copies)
                                                                           : kErrPrintFailed;
  for (const std::string& jpeg : jpegs)
    if (!jpeg.empty()) std::remove(jpeg.c_str());
  if (!pdf.empty()) std::remove(pdf.c_str());
  return st;
}

}  // namespace varnel::ui
