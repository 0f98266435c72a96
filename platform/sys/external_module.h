// External test modules: shared objects loaded by path from one allow-listed folder,
// functions looked up by name, unloaded by id. Codes are those of the test executive's
// loader tables (negative); ids start at 0 and are never reused.
//
// The folder: VARNEL_TEST_MODULES (an absolute path), else "test_modules" beside the
// library that holds this code (libQuorvin2.so). A module loads only when its path, with
// symlinks followed, is a regular ".so" file inside that folder (after its own symlinks
// are followed), owned by the user or root and not writable by group or others, and every
// folder from the file's own up to "/" is owned and protected the same way (a sticky
// folder others may write to counts as unprotected). A relative path is taken inside the
// folder. The file is opened once: that descriptor is checked and loaded, so what was
// checked is what runs. A library the module needs from its own folder, or from a folder
// under it that its run path names through $ORIGIN, passes the same checks (owner, mode,
// every folder up to "/"); one that fails them refuses the module (kModuleCannotOpen).
// The module and those libraries are then loaded through links to the descriptors that
// were checked, laid out as in the module's folder, so the loader finds each library by
// the file name the module asks for, whether or not the library names itself (DT_SONAME),
// and nothing else there. That view is a folder of the user's own, made for the load in
// $TMPDIR (or /tmp) and removed after it; a load that makes one first removes the views of
// this user's loads whose process is gone (killed half-way). A run path through $ORIGIN
// that leads out of the folder of the module (or of such a library), by its text or with
// symlinks followed, refuses the module (kModuleBadPath).
#pragma once

#include <functional>
#include <string>

namespace varnel::sys {

inline constexpr int kModuleFileNotFound = -2;
inline constexpr int kModuleBadFormat = -4;
inline constexpr int kModuleBadPath = -6;
inline constexpr int kModuleBadExtension = -7;
inline constexpr int kModuleCannotOpen = -8;
inline constexpr int kModuleNotLoaded = -21;
// Look-up codes.
inline constexpr int kModuleBadId = -9;
inline constexpr int kModuleNoSuchFunction = -10;

inline constexpr char kTestModuleEnvVar[] = "VARNEL_TEST_MODULES";

// Tests: use this folder instead ("" restores the environment and default).
void set_test_module_folder(const std::string& folder);
// The folder in use, unresolved; empty when there is none.
std::string test_module_folder();

// A module id >= 0 (the same id again for a file already loaded) or a code. why, when
// given, receives the reason of a refusal that its code does not tell (a run path that
// leads out of the folder of the module or of a library beside it), else is emptied.
int load_external_module(const std::string& path, std::string* why = nullptr);
// The address of a function defined in the module itself; nullptr with *status set to a
// code (kModuleBadId, kModuleNoSuchFunction), else *status 0.
void* external_module_function(int id, const std::string& name, int* status);
// 0, or kModuleBadId.
int unload_external_module(int id);
// True when the address lies inside the loaded module.
bool external_module_contains(int id, const void* address);

namespace testing {
// Called with the resolved file after a module's checks and before it is loaded (empty: none).
void set_module_checked_hook(std::function<void(const std::string& file)> hook);
}  // namespace testing

}  // namespace varnel::sys
