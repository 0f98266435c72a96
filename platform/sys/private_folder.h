// A folder of this user's own, for files the program would otherwise have to put in a
// shared folder (when the program folder cannot be written): no other user can lay a link,
// a FIFO or a file of the same name there first, nor read what is written.
#pragma once

#include <string>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// The folder's path, ending with '/'; made at the first call and the same for the rest of
// the process. It is a new folder of mode 0700 under an unpredictable name, made in the
// user's runtime folder ($XDG_RUNTIME_DIR) where that is a folder of this user's that no
// one else may enter, else in the temporary folder ($TMPDIR or /tmp). It is removed when
// the process ends if nothing was left in it. Empty, with errno set, when none can be made.
std::string private_folder();

// Whether state_folder makes a missing state folder: a write that keeps a copy does; a look
// for copies does not (a missing folder holds none).
enum class Missing { Make, Leave };

// The program's state folder, ending with '/', for what must outlive the process and a
// restart (the old text of a file written in place, see kept_text.h), shared by the program
// and the driver library: <base>/varnel, the base being the first of $XDG_STATE_HOME (an
// absolute path), $HOME/.local/state ($HOME absolute, an existing folder) and the
// .local/state of the effective user's home in the account database that is this user's own
// (own_place, own_home.h: the folders from the home down are this user's, the home being the
// account's or one this user owns; no other user's link on the way). So a run as root with
// another user's $HOME or $XDG_STATE_HOME (su without -, sudo -E) keeps its state in root's
// own home and makes nothing in that user's, while a home below another user's folder (an
// automounted one, /home/<group>/<user>) serves its own user. Where missing and asked
// (Missing::Make), it is made with its missing parents, each exactly 0700 whatever the umask,
// and only inside a folder of this user's own; otherwise a missing one fails (ENOENT). A
// folder of the program's (.local, .local/state, the base of $XDG_STATE_HOME, the state
// folder) that an earlier run left without its owner's rights (a tight umask cut them) gets
// them back, nothing else of its mode changed. Taken only as a folder of this user's own,
// not a link, that it may use and no one else may enter. Anything else fails with a refusal
// that names the folder and says why (Refusal::StateFolder, "its old text cannot be kept in
// <folder>: it is another user's"; EPERM, ENOENT where no home is found, or the error that
// making it met). Looked at again at every call.
std::string state_folder(FileResult& result, Missing missing = Missing::Make);

}  // namespace varnel::sys
