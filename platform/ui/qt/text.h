// The one crossing of text between the model (Windows-1252 bytes) and Qt (Unicode).
// File paths are no panel text: they cross as the file system's bytes (QFile::encodeName).
#pragma once

#include <QFontMetrics>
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

// A zero-width space, which a wrapping label may break a line at and draws as nothing.
inline constexpr char16_t kBreakAnywhere = 0x200B;
// The text for a label that wraps its words into lines `width` pixels wide in `metrics`: a
// word wider than the line gets a zero-width space between each two of its characters, so it
// is broken at the character that does not fit rather than cut; a word that fits is left whole
// and goes to the next line as it is. Shown text only: the model keeps the text as it was set.
QString breakable_words(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace varnel::ui::qt
