// Result cells of the compliance tables.
#pragma once

namespace varnel {

// result 1: white background and, with write_text, "No"; any other result: red background
// and, with write_text, "Yes".
void set_pass_fail_cell(int panel, int control, int column, int row, int write_text, int result);

}  // namespace varnel
