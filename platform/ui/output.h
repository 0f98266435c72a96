// Paper output of the toolkit, inside: where a print job's pages go on the printer's paper
// and the PDF it sends. Exposed for the toolkit's tests; application code uses print_text()
// and print_panels().
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

namespace varnel::ui::detail {

// A place on a page, in points from its lower left corner.
struct PageRect {
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};
// The page a job is laid out on: the paper, turned for landscape.
PageRect page_of(const Paper& paper, bool landscape);
// The part of the page the printer prints on: the page less its margins (for landscape the
// widest margin on every side, as printers turn the page either way).
PageRect printable_area(const Paper& paper, bool landscape);
// Where a panel job's images go: the print area asked for, centred across the page with its
// top the vertical offset below the page's top, cut to the printable area.
PageRect panel_print_area(const PanelPrint& options, const Paper& paper);
// An image of width x height (any unit) in an area: as large as the area allows with its
// aspect kept, at the area's top left.
PageRect fit_image(const PageRect& area, double width, double height);

// Pages of monospaced text on the paper, a new page at each form feed and wherever a page
// is full, the text kept inside the printable area.
bool write_text_pdf(std::string_view text, const TextPrint& options, const Paper& paper, std::string& pdf);
// One page per JPEG, each fitted into the panel print area.
bool write_image_pdf(std::span<const std::string> jpegs, const PanelPrint& options, const Paper& paper,
                     std::string& pdf);

}  // namespace varnel::ui::detail
