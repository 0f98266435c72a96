// Folders of the program's files. The program folder is the folder of the varnel
// executable; main makes it the working folder at start-up, so varnel.cfg is read and
// written there by bare name wherever the program was started from.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

// Absolute path of the program folder, ending with '/'.
std::string app_folder();
// Subfolders of the program folder, each ending with '/'.
std::string static_log_folder();
std::string dynamic_log_folder();
std::string user_defined_folder();
// static_log or dynamic_log by app_mode.
std::string mode_log_folder();
// Creates static_log, dynamic_log and user_defined in the program folder where missing, so
// that the first capture, log or setup file of a new installation has a place to go.
// False when one of them does not exist afterwards; problem, when given, then gets a line
// for each such folder, naming it and why it cannot be made.
bool ensure_program_folders(std::string* problem = nullptr);

// Removes from the program folder and its three subfolders what a crash part-way through
// writing a file leaves behind: the program's own temporary files (hidden, of its own name
// patterns, owned by this user), never anything else. Run once the instance is known to
// be the only one of this user. The number removed.
int remove_write_leftovers();

// Makes the folder of the running executable the working folder. False when it cannot.
bool enter_program_folder();
// True when a file can be created in the folder (tried, not guessed from permissions, so
// that read-only mounts and removed folders count too).
bool folder_writable(const std::string& folder);

// Part of a path after its last '/' (the whole path when it has none).
std::string_view file_name_part(std::string_view path);
// Part of a path up to and including its last '/' (empty when it has none).
std::string_view folder_part(std::string_view path);

}  // namespace varnel
