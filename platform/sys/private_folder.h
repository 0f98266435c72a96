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

// The program's state folder, ending with '/', for what must outlive the process and a
// restart (the old text of a file written in place, see kept_text.h), shared by the program
// and the driver library: $XDG_STATE_HOME/varnel where XDG_STATE_HOME is an absolute path,
// else ~/.local/state/varnel ($HOME where absolute, else this user's home in the password
// database). Made where missing, with its missing parents, mode 0700. Taken only as a folder
// of this user's own, not a link, that no one else may enter; anything else fails (EPERM),
// and so does a folder that cannot be made. Looked at again at every call.
std::string state_folder(FileResult& result);

}  // namespace varnel::sys
