// Paper output of the toolkit, inside: the PDF that a print job sends. Exposed for the
// toolkit's tests; application code uses print_text() and print_panel().
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace varnel::ui::detail {

// Letter pages of monospaced text, a new page at each form feed and wherever a page is full.
bool write_text_pdf(std::string_view text, const TextPrint& options, const std::string& pdf_path);
// One page per JPEG, each scaled to fit the print area (aspect kept), at the top offset.
bool write_image_pdf(std::span<const std::string> jpeg_paths, const PanelPrint& options, const std::string& pdf_path);

}  // namespace varnel::ui::detail
