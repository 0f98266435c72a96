#include "platform/ui/qt/text.h"

namespace varnel::ui::qt {

namespace {

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (kept as C1 controls).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

QString from_1252(std::string_view bytes) {
  // Written in place: a live box's catch-up converts thousands of lines at a time.
  QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* d = out.data();
  for (unsigned char b : bytes)
    *d++ = QChar(b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
  return out;
}

QString box_text(std::string_view bytes) {
  QString text = from_1252(bytes);
  text.remove(QChar('\r'));
  return text;
}

std::string to_1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    char mapped = '?';
    for (int i = 0; i < 32; ++i)
      if (kHigh[i] == u) mapped = static_cast<char>(0x80 + i);
    out.push_back(mapped);
  }
  return out;
}

QString breakable_words(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  qsizetype done = 0;  // text before this is in out
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    const QStringView word = QStringView(text).sliced(i, end - i);
    if (metrics.horizontalAdvance(word.toString()) > width) {
      out += QStringView(text).sliced(done, i - done);
      for (qsizetype k = 0; k < word.size(); ++k) {
        out += word[k];
        // Never between the two halves of a character outside the basic plane.
        if (k + 1 < word.size() && !word[k].isHighSurrogate()) out += QChar(kBreakAnywhere);
      }
      done = end;
    }
    i = end;
  }
  if (done == 0) return text;
  out += QStringView(text).sliced(done);
  return out;
}

}  // namespace varnel::ui::qt
