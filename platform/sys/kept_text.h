// The old text of a file written in place, kept under a name of its own in the program's
// state folder (state_folder) from before the first byte of the new text goes over it until
// the file holds a whole text again, and what a kill left of such copies.
//
// In the state folder, a copy is "<file's name>.<six letters or digits>.old", holding the
// old text byte for byte, and its record "<the same>.path" holds the absolute path of the
// file and a line end. The record is made only once the copy is whole (and synced), and
// removed before the copy, so a copy with its record names a file that may be neither
// text. The writer holds a lock (flock) on its copy while it writes, so no look at the
// folder takes a write under way for a leftover.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// A copy of a file's old text that a write in place left behind.
struct KeptText {
  std::string file;  // the file that was written, absolute
  std::string copy;  // the copy of its old text, absolute
};

// The copies in the state folder that a write in place left because it did not end (the
// process was killed, or putting the old text back failed) and that no write under way
// holds, sorted by copy name, at most 100. They stay where they are, for the user to deal
// with. What holds nothing to lose is removed on the way: a copy without a whole record
// (the file was not yet touched, or already held its new text whole), a record without its
// copy, and a copy whose file holds exactly its text again.
std::vector<KeptText> left_kept_texts();

// The copy of one file's old text, for the write in place (write_door.cpp).
class OldTextCopy {
 public:
  OldTextCopy() = default;
  OldTextCopy(const OldTextCopy&) = delete;
  OldTextCopy& operator=(const OldTextCopy&) = delete;
  // An unsealed copy is removed (its file was not touched); a sealed one that was not
  // dropped stays with its record.
  ~OldTextCopy();

  // Makes an empty copy for the file at path in the state folder, locked, to be filled
  // through fd().
  FileResult open(const std::string& path);
  int fd() const { return fd_; }
  // The copy is filled: synced (where sync), then its record written, synced and its name
  // synced in the folder. From here on the copy is what the next start reports.
  FileResult seal(bool sync);
  // The file holds a whole text again: the record is removed (its removal synced, where
  // sync), then the copy.
  void drop(bool sync);

 private:
  int fd_ = -1;
  std::string file_;    // absolute
  std::string copy_;    // the copy's path
  std::string record_;  // the record's path
  bool sealed_ = false;
};

}  // namespace varnel::sys
