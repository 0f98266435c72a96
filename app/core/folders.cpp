/*
 * Builds the program's folder paths from the current working folder and prepares them. It creates
 * the three subfolders, removes temporary leftovers from all four folders and changes into the
 * executable's folder. Every path helper calls getcwd afresh, so the paths follow the working
 * folder that enter_program_folder sets.
 */
#include "app/core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/core/settings.h"
#include "platform/sys/shared_library.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel {

std::string app_folder() {
  std::vector<char> buf(4096);
  // When getcwd fails, e.g. for a path longer than 4096 bytes, the relative "./" is used instead.
  if (!::getcwd(buf.data(), buf.size())) return "./";
  std::string dir(buf.data());
  // A root working folder "/" already ends in a slash and is kept as it is.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string static_log_folder() { return app_folder() + "static_log/"; }
std::string dynamic_log_folder() { return app_folder() + "dynamic_log/"; }
std::string user_defined_folder() { return app_folder() + "user_defined/"; }
std::string mode_log_folder() { return app_settings.app_mode == 1 ? dynamic_log_folder() : static_log_folder(); }

bool ensure_program_folders(std::string* problem) {
  bool ok = true;
  for (const char* name : {"static_log", "dynamic_log", "user_defined"}) {
    const std::string dir = app_folder() + name;
    const sys::FileResult made = sys::make_folder(dir, 0755);
    if (made) continue;
    const int err = made.error();
    struct stat st {};
    // A failed make_folder is accepted when a folder, or a link to one (stat follows links), is
    // already there.
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    ok = false;
    if (!problem) continue;
    struct stat own {};
    // EEXIST with an entry that lstat can see means something else holds the name. lstat, unlike
    // stat, tells a link that leads to no folder apart from a plain file.
    const bool in_the_way = err == EEXIST && ::lstat(dir.c_str(), &own) == 0;
    const std::string why = !in_the_way              ? made.reason()
                            : S_ISLNK(own.st_mode) ? "a link of that name leads to no folder"
                                                   : "a file of that name is in the way, and it is not a folder";
    // Problems with several folders are joined by line feeds.
    if (!problem->empty()) *problem += '\n';
    *problem += "The folder " + std::string(name) + " cannot be made in " + app_folder() + ": " + why + ".";
  }
  return ok;
}

int remove_write_leftovers() {
  // The temporary files of a save whose process is gone, of a PDF export (its page image, its
  // document, its copy across file systems) and of the folder write probe below.
  const auto leftover = [](std::string_view name) {
    return sys::is_rewrite_leftover(name) || sys::is_stamped_name(name, ".page-", ".jpg") ||
           sys::is_stamped_name(name, ".export-", ".pdf") ||
           sys::is_stamped_name(name, ".varnel-pdf-", ".tmp") ||
           sys::is_stamped_name(name, ".varnel_write_", "");
  };
  int removed = 0;
  for (const std::string& dir : {app_folder(), static_log_folder(), dynamic_log_folder(), user_defined_folder()})
    removed += sys::remove_leftovers(dir, leftover);
  return removed;
}

bool enter_program_folder() { return ::chdir(sys::program_folder().c_str()) == 0; }

bool folder_writable(const std::string& folder) { return sys::folder_accepts_files(folder); }

std::string_view file_name_part(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // e.g. "a/b/c.txt" gives "c.txt", and "a/b/" gives an empty name.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folder_part(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // e.g. "a/b/c.txt" gives "a/b/"; the slash is kept so that a name can be appended directly.
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

}  // namespace varnel
