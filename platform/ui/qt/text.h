// The one crossing of text between the model (Windows-1252 bytes) and Qt (Unicode).
// File paths are no panel text: they cross as the file system's bytes (QFile::encodeName).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace varnel::ui::qt {

QString from_1252(std::string_view bytes);
// Text box bytes as the box shows them: a CR shows nothing of its own (the LF breaks the
// line), so a CR LF split between two appends reads as one line end.
QString box_text(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string to_1252(const QString& text);

}  // namespace varnel::ui::qt
