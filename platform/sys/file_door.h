// Files opened by name in a stream mode, and the end of a stream that was written: the way
// in for callers that keep a file open across many calls (the test executive's file table)
// or write as data arrives (the instruments' dumps), where a whole-file rewrite does not fit.
#pragma once

#include <cstdio>
#include <string>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// Opens path as std::fopen(path, mode) would, with mode "r", "w", "a", each with an optional
// "+" and "b" in either order (binary and text are one on this system): "r" reads, "w"
// creates or cuts to length 0, "a" creates and appends, "+" adds the other direction.
// A mode that reads only is taken as open_regular takes a file. A mode that writes looks
// before it opens: what may_write refuses (a folder, a FIFO, a device, also behind a
// symlink, or a file this process may not write) is refused without being opened, and so is
// anything but a regular file found at the open, which then neither waits nor cuts. A
// symlink is followed. nullptr on failure, with why (when given) and errno set; an unknown
// mode fails with EINVAL.
std::FILE* open_file(const std::string& path, const char* mode, FileResult* why = nullptr);

// Ends a stream that was written: flushes it, syncs it (Sync::Yes, for a file that is kept)
// and closes it, which always happens. Success only when every step succeeded, so the
// bytes written are in the file; else the first failure (a full disk shows here when the
// stream still held the bytes).
FileResult finish_file(std::FILE* f, Sync sync = Sync::Yes);

// True when a file can be made in folder: tried with a hidden probe file that is removed at
// once (".varnel_write_" and six letters), not guessed from permission bits, so read-only
// mounts, removed folders and root's writes all count as they are.
bool folder_accepts_files(const std::string& folder);

}  // namespace varnel::sys
