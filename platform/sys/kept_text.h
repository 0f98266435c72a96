// The old text of a file written in place, kept under a name of its own in the program's
// state folder (state_folder) from before the first byte of the new text goes over it until
// the file holds a whole text again, and what a kill left of such copies.
//
// In the state folder, a copy is "<file's name, a control byte as '_'>.<six letters or
// digits>.old", holding the old text byte for byte, and its record "<the same>.path" holds a
// line "/" alone, a line "path <the path's length in bytes>", that many bytes of the file's
// absolute path (any byte but NUL, a line end too) and a line end, then the new text's length
// ("length <decimal>") and its 64-bit FNV-1a hash ("fnv1a64 <16 hex digits>"), a line each.
// Records of the older forms (the path and a line end, alone or followed by those two lines)
// are still read, from their end, so that a path holding a line end reads back whole. The
// record is made only once the copy is whole (and synced), before the first byte of the new
// text goes to the file, and removed before the copy, so a copy with its record names a file
// that may be neither text; the next start tells a file that holds its old or its whole new
// text from one that holds neither. The writer holds a lock (flock) on its copy while it writes, so no look at
// the folder takes a write under way for a leftover. Both are 0600 whatever the umask, and
// each is made unnamed (O_TMPFILE) and gets its name only once it is whole and readable by
// its owner; where the file system makes no unnamed file, each is made by name and its mode
// set before anything is written, and the next start gives one that a kill left without its
// owner's rights (under a umask such as 0477) those rights back before it judges it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// A copy of a file's old text that a write in place left behind.
struct KeptText {
  std::string file;  // the file that was written, absolute; empty where its record does not
                     // hold its path whole
  std::string copy;  // the copy of its old text, absolute
};

// The copies in the state folder that a write in place left because it did not end (the
// process was killed, or putting the old text back failed) and that no write under way
// holds, whose file holds neither its old text nor its whole new one, sorted by copy name,
// at most 100. They stay where they are, for the user to deal with. What holds nothing to
// lose is removed on the way: a copy without a whole record (the file was not yet touched),
// a record without its copy, a copy whose file holds exactly its text again or exactly the
// new text its record names (a write killed once the new text was in), and an unused
// staging file. A record of the oldest form, the path alone, names no new text: its file is
// reported unless it holds the old text. A record that does not hold its path whole (neither
// whole nor cut short while it was written) removes nothing: its copy is reported without
// the file. A copy or record of this user's without its owner's read or write right gets
// them back first. A missing state folder is not made (none is left).
std::vector<KeptText> left_kept_texts();

// An unnamed file in the state folder, open to read and write, that holds the new text of a
// write in place until it goes over the old one: on the file system that keeps the old
// text's copy, not on a small /tmp, and gone with its last descriptor, a kill included
// (O_TMPFILE; where the file system has none, a named file removed at once, whose name the
// next look at the folder removes should a kill come between). -1 with the reason in result.
// folder gets the state folder found, for the old text's copy of the same save: one look
// for the folder a save, each look a score of system calls.
int open_staging_file(FileResult& result, std::string* folder = nullptr);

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
  // through fd(): in folder, where the save found it already (open_staging_file), else in
  // the one looked up here. Unnamed where the file system allows, until seal.
  FileResult open(const std::string& path, const std::string& folder = {});
  int fd() const { return fd_; }
  // The copy is filled: synced (where sync) and given its name, then its record written
  // with the length and hash of the new text (the first length bytes of new_text, read from
  // offset 0), synced, named, and the names synced in the folder. From here on the copy is
  // what the next start reports, unless the file holds either text whole.
  FileResult seal(int new_text, off_t length, bool sync);
  // The file holds a whole text again: the record is removed (its removal synced, where
  // sync), then the copy.
  void drop(bool sync);

 private:
  FileResult name_copy();
  FileResult write_record(const std::string& text, bool sync);

  int fd_ = -1;
  std::string file_;    // absolute
  std::string folder_;  // the state folder, ending with '/'
  std::string name_;    // the head of the file's name in the copy's name
  std::string copy_;    // the copy's path; empty while it is unnamed
  std::string record_;  // the record's path; empty while the copy is unnamed
  bool sealed_ = false;
};

namespace testing {
// While one lives, the copies, records and staging files are made as on a file system
// without unnamed files: by name.
class ScopedNoUnnamedFiles {
 public:
  ScopedNoUnnamedFiles();
  ~ScopedNoUnnamedFiles();
  ScopedNoUnnamedFiles(const ScopedNoUnnamedFiles&) = delete;
  ScopedNoUnnamedFiles& operator=(const ScopedNoUnnamedFiles&) = delete;

 private:
  bool previous_;
};
}  // namespace testing

}  // namespace varnel::sys
