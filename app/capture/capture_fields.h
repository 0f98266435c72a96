// Comma-separated fields of the capture lines, and the numbers read from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnel {

// Walks the fields of a line from field 0; a field is the text up to the next comma or
// the end of the line.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : rest_(line) {}
  // False after the last field. comma_after tells whether a comma ends the field.
  bool next(std::string_view& field, bool& comma_after);
  // The line's text after the field last returned (after its comma).
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// The first kMax fields of a line (later ones are not kept), each untrimmed.
struct CaptureFields {
  static constexpr int kMax = 150;
  std::string_view field[kMax];
  int count = 0;   // fields kept
  int commas = 0;  // commas of the whole line
  // An absent field reads empty.
  std::string_view operator[](int i) const { return i >= 0 && i < count ? field[i] : std::string_view(); }
};
void split_capture_fields(std::string_view line, CaptureFields& out);

// The decimal integer at the start of the text (optional sign, then digits), saturated
// to the int32 range; 0 when the text does not start with one.
int32_t leading_int(std::string_view text);
// The real number at the start of the text; false when there is none.
bool leading_real(std::string_view text, double& value);

// Copies text into a terminated buffer of size bytes, cut to fit.
void copy_bounded(char* out, std::size_t size, std::string_view text);

}  // namespace varnel
