// Panel bitmaps as JPEGs, and printing through the system's print service: every job is
// rendered to a PDF in memory (text in a monospaced base font, panels as images drawn for
// paper), laid out on the printer's own paper inside the part it prints on, and handed to
// CUPS, which owns the printers.
#include "platform/ui/output.h"

#include <cups/cups.h>
#include <hpdf.h>
#include <jpeglib.h>
#include <setjmp.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/model.h"
#include "platform/ui/pdf.h"

namespace varnel::ui {

using namespace detail;

// ---- JPEG -------------------------------------------------------------------------------

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it as info->err, and jpeg_fail
// casts that pointer to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// Stands in for libjpeg's error_exit, which must not return. It jumps back into encode_jpeg, where
// setjmp then yields 1 and the encoder is destroyed.
void jpeg_fail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// The encoder's output buffer, owned by the caller's frame so that it is sound after a jump.
struct JpegOut {
  // jpeg_mem_dest allocates and grows this buffer and sets size at the end. The destructor frees
  // it when the caller's frame ends, on success and after a jump alike.
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~JpegOut() { std::free(data); }
};

// Plain C-style body: nothing with a destructor lives across the setjmp.
bool encode_jpeg(const Bitmap& b, int quality, JpegOut* out) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  // Reached a second time only through jpeg_fail; the compressor is destroyed and false returned,
  // leaving out for the caller's frame to free.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // data starts null and size 0, so the library allocates its own buffer.
  jpeg_mem_dest(&cinfo, &out->data, &out->size);
  cinfo.image_width = static_cast<JDIMENSION>(b.width);
  cinfo.image_height = static_cast<JDIMENSION>(b.height);
  // Three bytes per pixel, RGB, rows packed with no padding; encode_bitmap_jpeg has checked that
  // rgb is exactly this long.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantization tables within baseline JPEG limits.
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Colour at full resolution (4:4:4), as the brightness is: the defaults halve it each way.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(b.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline times the stride gives each row's first byte; a 4-pixel-wide bitmap puts row 2
    // at byte 24. The const_cast is only for libjpeg's non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(b.rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the last data and sets out->size.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// Asks the driver for the panel's bitmap at scale 1, after checking that the handle names a live
// panel, and returns the driver's status as it is.
int get_panel_display_bitmap(int panel, Bitmap& bitmap) {
  if (!find_panel(panel)) return kErrInvalidPanel;
  return driver().panel_bitmap(panel, bitmap, 1);
}

// Like the display bitmap, but drawn at kPaperScale; print_panels takes its pages from here.
int get_panel_paper_bitmap(int panel, Bitmap& bitmap) {
  if (!find_panel(panel)) return kErrInvalidPanel;
  return driver().panel_bitmap(panel, bitmap, kPaperScale);
}

int encode_bitmap_jpeg(const Bitmap& bitmap, int quality, std::string& jpeg) {
  jpeg.clear();
  // 65500 is libjpeg's largest dimension. The size test makes sure the encoder reads only inside
  // rgb: a 2 by 3 bitmap must hold exactly 18 bytes. Since jpeg was cleared first, it is left
  // empty on every failure.
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 65500 || bitmap.height > 65500 ||
      bitmap.rgb.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 3)
    return kErrInvalidArgument;
  JpegOut out;
  // Quality is clamped, so 150 becomes 100. An encoder failure is reported as kErrFileWrite even
  // though no file is involved.
  if (!encode_jpeg(bitmap, std::clamp(quality, 0, 100), &out) || !out.data) return kErrFileWrite;
  jpeg.assign(reinterpret_cast<const char*>(out.data), out.size);
  return kOk;
}

int save_bitmap_jpeg(const Bitmap& bitmap, const std::string& path, int quality) {
  if (path.empty()) return kErrInvalidArgument;
  std::string jpeg;
  if (const int st = encode_bitmap_jpeg(bitmap, quality, jpeg); st != kOk) return st;
  // Encoding errors pass through unchanged; only a failed rewrite of the file becomes
  // kErrFileWrite.
  return sys::rewrite_file(path, jpeg) ? kOk : kErrFileWrite;
}

// ---- PDF --------------------------------------------------------------------------------

bool pdf_document_bytes(HPDF_Doc doc, std::string& bytes) {
  // Cleared first, so every false return leaves bytes empty.
  bytes.clear();
  if (!doc || HPDF_SaveToStream(doc) != HPDF_OK) return false;
  const HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  bytes.resize(size);
  HPDF_UINT32 got = size;
  // Reading up to the end of the stream may be reported as its end rather than as success.
  const HPDF_STATUS st = HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &got);
  // Clears the document's error state whatever the read reported.
  HPDF_ResetError(doc);
  // An empty stream, or one read only in part, counts as failure.
  if ((st != HPDF_OK && st != HPDF_STREAM_EOF) || got != size || size == 0) {
    bytes.clear();
    return false;
  }
  return true;
}

namespace {

// 36 points is half an inch at 72 points to the inch.
constexpr double kTextMargin = 36.0;  // points
// About 2.835 points per millimetre: an A4 width of 210 mm is 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

struct Pdf {
  // HPDF_New may return null; each user checks doc before going on.
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  ~Pdf() {
    if (doc) HPDF_Free(doc);
  }
};

bool monospaced(std::string_view face) {
  std::string f(face);
  // Lowercased first, so "DejaVu Sans Mono" and "COURIER" both match; any other face prints in
  // Helvetica.
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return f.find("courier") != std::string::npos || f.find("mono") != std::string::npos ||
         f.find("fixed") != std::string::npos;
}

// A new page of the document, of the page's size.
HPDF_Page add_page(HPDF_Doc doc, const PageRect& page) {
  // Only the width and height of page are used; its x and y are ignored.
  HPDF_Page p = HPDF_AddPage(doc);
  if (p) {
    HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(page.width));
    HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(page.height));
  }
  return p;
}

}  // namespace

PageRect detail::page_of(const Paper& paper, bool landscape) {
  const double w = paper.width_mm * kPointsPerMm, h = paper.height_mm * kPointsPerMm;
  // PDF points with the origin at the bottom left. Landscape swaps the sides: A4 becomes 841.9 by
  // 595.3.
  return landscape ? PageRect{0, 0, h, w} : PageRect{0, 0, w, h};
}

PageRect detail::printable_area(const Paper& paper, bool landscape) {
  const PageRect page = page_of(paper, landscape);
  double left = paper.left_mm, right = paper.right_mm, top = paper.top_mm, bottom = paper.bottom_mm;
  // In landscape every side takes the largest of the four margins; margins of 3, 3, 5 and 12 mm
  // give 12 mm all round.
  if (landscape) left = right = top = bottom = std::max({left, right, top, bottom});
  left *= kPointsPerMm, right *= kPointsPerMm, top *= kPointsPerMm, bottom *= kPointsPerMm;
  // x is the left margin and y the bottom margin, because PDF y grows upward. A width or height
  // that would come out negative is 0.
  return {left, bottom, std::max(0.0, page.width - left - right), std::max(0.0, page.height - top - bottom)};
}

PageRect detail::panel_print_area(const PanelPrint& options, const Paper& paper) {
  const PageRect page = page_of(paper, options.landscape);
  const PageRect printable = printable_area(paper, options.landscape);
  const double w = std::max(0.0, options.area_width_mm) * kPointsPerMm;
  const double h = std::max(0.0, options.area_height_mm) * kPointsPerMm;
  // The requested area is centred across the page, with its top vertical_offset_mm below the page
  // top. The part outside the printable area is cut away. On portrait A4, a 100 mm width (283.5
  // points) starts at x 155.9. Negative sizes and offsets count as 0.
  const double left = (page.width - w) / 2.0;
  const double top = page.height - std::max(0.0, options.vertical_offset_mm) * kPointsPerMm;
  const double x0 = std::max(left, printable.x), x1 = std::min(left + w, printable.x + printable.width);
  const double y1 = std::min(top, printable.y + printable.height), y0 = std::max(top - h, printable.y);
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

PageRect detail::fit_image(const PageRect& area, double width, double height) {
  // A zero-sized image gives a zero rect at the area's top left, which write_image_pdf rejects.
  if (width <= 0.0 || height <= 0.0) return {area.x, area.y + area.height, 0.0, 0.0};
  // One scale for both sides keeps the aspect ratio, anchored at the area's top left, and it may
  // enlarge. An area of 300 by 200 and an image of 600 by 200 give a scale of 0.5, so 300 by 100,
  // with its top at the area's top.
  const double scale = std::min(area.width / width, area.height / height);
  const double w = width * scale, h = height * scale;
  return {area.x, area.y + area.height - h, w, h};
}

bool detail::write_text_pdf(std::string_view text, const TextPrint& options, const Paper& paper, std::string& pdf_bytes) {
  Pdf pdf;
  if (!pdf.doc) return false;
  // Text is always laid out portrait. A size of 10 gives a leading of 11.5 points.
  const double size = std::clamp(options.point_size, 4.0, 72.0);
  HPDF_Font font = HPDF_GetFont(pdf.doc, monospaced(options.font) ? "Courier" : "Helvetica", "WinAnsiEncoding");
  if (!font) return false;
  const PageRect page_size = page_of(paper, false);
  const PageRect printable = printable_area(paper, false);
  // The text's margins: half an inch, or what the printer cannot print in where that is more.
  const double left = std::max(kTextMargin, printable.x);
  const double top = page_size.height - std::max(kTextMargin, page_size.height - printable.y - printable.height);
  const double bottom = std::max(kTextMargin, printable.y);
  const double right = std::max(kTextMargin, page_size.width - printable.x - printable.width);
  // At least one point size wide, so the measuring below always has room.
  const double width = std::max(size, page_size.width - left - right);
  const double leading = size * 1.15;
  HPDF_Page page = nullptr;
  double y = 0.0;
  bool ok = true;
  // Ends the previous page's text object, then places the first baseline one point size below the
  // top margin. If the page cannot be added, ok turns false, and put_line and the main loop stop
  // on that.
  auto new_page = [&] {
    if (page) HPDF_Page_EndText(page);
    page = add_page(pdf.doc, page_size);
    if (!page) {
      ok = false;
      return;
    }
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
    y = top - size;
  };
  new_page();
  std::string line;
  // A line wider than the paper goes on over as many lines as it needs, rather than off
  // its edge (a summary field of the report header holds up to 99 characters).
  auto put_line = [&] {
    std::string_view rest = line;
    do {
      // A page break is checked before every piece, so a wrapped line can also run onto the next
      // page.
      if (y < bottom) new_page();
      if (!ok) return;
      if (!rest.empty()) {
        // With word wrap off, MeasureText returns how many bytes fit within width. Clamping to at
        // least 1 keeps the loop moving when not even one character fits. A 100-byte line of which
        // 80 fit prints as 80 bytes and then 20.
        const HPDF_UINT fits = HPDF_Font_MeasureText(font, reinterpret_cast<const HPDF_BYTE*>(rest.data()),
                                                     static_cast<HPDF_UINT>(rest.size()), static_cast<HPDF_REAL>(width),
                                                     static_cast<HPDF_REAL>(size), 0, 0, HPDF_FALSE, nullptr);
        // Copied out because TextOut needs a NUL-terminated string.
        const std::string piece(rest.substr(0, std::clamp<std::size_t>(fits, 1, rest.size())));
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(left), static_cast<HPDF_REAL>(y), piece.c_str());
        rest.remove_prefix(piece.size());
      }
      // The do-while runs once even for an empty line, so blank lines still take a line of height.
      y -= leading;
    } while (!rest.empty());
    line.clear();
  };
  // A form feed ends a page; the next page starts only when something follows it.
  bool page_pending = false;
  for (std::size_t i = 0; ok && i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    // A second form feed in a row starts the pending page at once: "a\f\fb" gives a page with a, a
    // blank page, and a page with b. A trailing form feed adds no page.
    if (ch == '\f') {
      if (!line.empty()) put_line();
      if (page_pending) new_page();
      page_pending = true;
      continue;
    }
    // A carriage return does not start the pending page, but anything else does, a newline
    // included.
    if (page_pending && ch != '\r') {
      new_page();
      page_pending = false;
    }
    if (ch == '\n') {
      put_line();
    } else if (ch == '\r') {
      continue;
    } else if (ch == '\t') {
      // Tab stops fall every 8 bytes, counted from the start of the unwrapped line; after 3 bytes
      // a tab adds 5 spaces.
      line.append(8 - line.size() % 8, ' ');
    } else {
      // Other control bytes become spaces; bytes of 0x80 and above pass through unchanged.
      line.push_back(ch < 0x20 ? ' ' : static_cast<char>(ch));
    }
  }
  // The final line may lack its newline. At this point page is non-null, because ok is still true.
  if (ok && !line.empty()) put_line();
  if (!ok) return false;
  HPDF_Page_EndText(page);
  return pdf_document_bytes(pdf.doc, pdf_bytes);
}

bool detail::write_image_pdf(std::span<const std::string> jpegs, const PanelPrint& options, const Paper& paper,
                             std::string& pdf_bytes) {
  Pdf pdf;
  // Every JPEG gets its own page and all share one print area. Any failure along the way drops the
  // whole document.
  if (!pdf.doc || jpegs.empty()) return false;
  const PageRect area = panel_print_area(options, paper);
  if (area.width <= 0.0 || area.height <= 0.0) return false;
  for (const std::string& jpeg : jpegs) {
    HPDF_Page page = add_page(pdf.doc, page_of(paper, options.landscape));
    if (!page) return false;
    HPDF_Image image = HPDF_LoadJpegImageFromMem(pdf.doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.data()),
                                                 static_cast<HPDF_UINT>(jpeg.size()));
    if (!image) return false;
    // The image's pixel size serves only as its aspect ratio; fit_image scales it into the area.
    const PageRect at = fit_image(area, HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image));
    if (at.width <= 0.0 || at.height <= 0.0) return false;
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(at.x), static_cast<HPDF_REAL>(at.y),
                        static_cast<HPDF_REAL>(at.width), static_cast<HPDF_REAL>(at.height));
  }
  return pdf_document_bytes(pdf.doc, pdf_bytes);
}

// ---- Printers ---------------------------------------------------------------------------

int get_printers(PrinterList& list) {
  list = PrinterList{};
  // Returns the driver's status; the list is reset first, so a failing driver leaves it empty.
  return driver().printers(list);
}

int Driver::printers(PrinterList& list) {
  list = PrinterList{};
  cups_dest_t* dests = nullptr;
  // Each instance is listed as "name/instance", the form Destination and submit_print split again.
  // If no destinations are found, the list stays empty and the status is still kOk.
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    std::string name = dests[i].name ? dests[i].name : "";
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    if (name.empty()) continue;
    // Should more than one destination be marked default, the last one wins.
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
    // A requested printer must match a listed name exactly, instance included.
    if (std::find(list.names.begin(), list.names.end(), wanted) == list.names.end()) return false;
    chosen = wanted;
  } else {
    chosen = list.default_name.empty() ? list.names.front() : list.default_name;
  }
  return true;
}

int submit(const std::string& printer, std::string pdf, const std::string& title, int copies) {
  // Copies are held to 1 through 999, both here and again in submit_print.
  return driver().submit_print(PrintJob{printer, std::move(pdf), title, std::clamp(copies, 1, 999)});
}

// A printer's destination: "name" or "name/instance".
struct Destination {
  cups_dest_t* dest = nullptr;
  explicit Destination(const std::string& printer) {
    // The printer string is split at its first slash; with no slash the whole string is the name
    // and no instance is passed.
    const std::size_t slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
  }
  ~Destination() {
    // cupsGetNamedDest yields one destination, so it is freed with a count of 1.
    if (dest) cupsFreeDests(1, dest);
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
};

}  // namespace

Paper Driver::printer_paper(const std::string& printer) {
  Destination d(printer);
  // kUnknownPaper comes back when the destination, its info or its default media cannot be had, or
  // when the margins leave no room. 21000 by 29700 hundredths gives 210 by 297 mm.
  if (!d.dest) return kUnknownPaper;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
  if (!info) return kUnknownPaper;
  cups_size_t size{};
  const bool known = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d.dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
  cupsFreeDestInfo(info);
  // Sizes and margins in hundredths of a millimetre.
  if (!known || size.width <= 0 || size.length <= 0 || size.left < 0 || size.right < 0 || size.top < 0 ||
      size.bottom < 0 || size.left + size.right >= size.width || size.top + size.bottom >= size.length)
    return kUnknownPaper;
  return Paper{size.width / 100.0, size.length / 100.0, size.left / 100.0, size.right / 100.0, size.top / 100.0,
               size.bottom / 100.0};
}

int Driver::submit_print(const PrintJob& job) {
  // The document goes to the print service as it is: no file of it is ever written.
  const std::string name = job.printer.substr(0, job.printer.find('/'));
  cups_option_t* options = nullptr;
  const int n = cupsAddOption("copies", std::to_string(std::clamp(job.copies, 1, 999)).c_str(), 0, &options);
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), job.title.c_str(), n, options);
  cupsFreeOptions(n, options);
  if (id <= 0) return kErrPrintFailed;
  // The final 1 marks this as the job's last and only document.
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), id, job.title.c_str(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE;
  sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.pdf.data(), job.pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished also after a failed write, so that the connection is ready
  // for the next request.
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK;
  if (sent && finished) return kOk;
  // A job that was created but not completed is cancelled, so it does not wait in the queue.
  cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), id, 0);
  return kErrPrintFailed;
}

int print_text(std::string_view text, const TextPrint& options) {
  std::string printer;
  if (!pick_printer(options.printer, printer)) return kErrPrinterNotFound;
  std::string pdf;
  // The paper may be kUnknownPaper, and the layout then works from that.
  if (!write_text_pdf(text, options, driver().printer_paper(printer), pdf)) return kErrPrintFailed;
  return submit(printer, std::move(pdf), options.title, options.copies);
}

int print_panel(int panel, const PanelPrint& options) { return print_panels(std::span<const int>(&panel, 1), options); }

int print_panels(std::span<const int> panels, const PanelPrint& options) {
  if (panels.empty()) return kErrInvalidArgument;
  // Every panel is checked before any printer work starts.
  for (const int panel : panels)
    if (!find_panel(panel)) return kErrInvalidPanel;
  PrinterList list;
  get_printers(list);
  if (list.names.empty()) return kErrPrinterNotFound;
  std::string printer;
  int copies = 1;
  if (options.show_dialog) {
    PrintDialogAnswer a = driver().print_dialog(list);
    // The dialog's printer must still be in the list. Copies are 1 unless the dialog returns a
    // number.
    if (!a.ok) return kPrintCancelled;
    if (!pick_printer(a.printer, printer)) return kErrPrinterNotFound;
    copies = a.copies;
  } else if (!pick_printer(options.printer, printer)) {
    return kErrPrinterNotFound;
  }
  std::vector<std::string> jpegs;
  Bitmap bitmap;  // each page is drawn into the memory of the one before
  for (const int panel : panels) {
    // The first failing panel ends the job with the driver's status, and nothing is submitted.
    if (const int st = get_panel_paper_bitmap(panel, bitmap); st != kOk) return st;
    jpegs.emplace_back();
    // Quality 100, with the full-resolution colour encode_jpeg sets, for paper.
    if (encode_bitmap_jpeg(bitmap, 100, jpegs.back()) != kOk) return kErrPrintFailed;
  }
  std::string pdf;
  if (!write_image_pdf(jpegs, options, driver().printer_paper(printer), pdf)) return kErrPrintFailed;
  return submit(printer, std::move(pdf), options.title, copies);
}

}  // namespace varnel::ui
