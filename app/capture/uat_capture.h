// The static UAT capture (.uat): the ramp test set's UAT report records, read straight
// into the UAT parameter stores.
#pragma once

namespace varnel {

// File > UAT > Load...
void open_uat_file(int menu_bar, int menu_item, void* callback_data, int panel);
// Reads uat_file_path and shows the UAT column.
void load_uat_data();
// "PASS" when a complete record (128 commas) was read, "FAIL" when none was or at the
// sixth record the test set did not run, "ERROR: Unable To Open File".
const char* read_uat_file(const char* path);

}  // namespace varnel
