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
// text from one that holds neither. The writer holds a lock (flock) on its copy while it
// writes, so no look at the folder takes a write under way for a leftover. Both are 0600
// whatever the umask, and each is made unnamed (O_TMPFILE) and gets its name (through
// /proc/self/fd) only once it is whole and readable by its owner; where the file system makes
// no unnamed file, or a name cannot be given that way for any reason but the name being
// taken, each is made by name and its mode set before anything is written (a copy already
// written unnamed is copied into it whole), and the next start gives one that a kill left
// without its owner's rights (under a umask such as 0477) those rights back before it judges
// it. The six letters differ from save to save (detail::varying_letters): a copy a kill left,
// or another process's save of a file of the same name, never takes a save's name.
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
  // through fd() or fill: in folder, where the save found it already (open_staging_file),
  // else in the one looked up here. Unnamed where the file system allows, until seal.
  // A failure of making, writing or naming the copy or its record (here, in fill and in
  // seal) names the entry it concerns, the state folder for a copy still unnamed:
  // Refusal::StateFolder, "its old text cannot be kept in <entry>: " and the system's text,
  // with the system's error number.
  FileResult open(const std::string& path, const std::string& folder = {});
  int fd() const { return fd_; }
  // Copies bytes [0, length) of from (the file's old text, read from offset 0) into the
  // copy; a failure to read from fails as it is.
  FileResult fill(int from, off_t length);
  // The copy is filled: synced (where sync) and given its name, then its record written
  // with the length and hash of the new text (the first length bytes of new_text, read from
  // offset 0), synced, named, and the names synced in the folder. From here on the copy is
  // what the next start reports, unless the file holds either text whole.
  FileResult seal(int new_text, off_t length, bool sync);
  // The file holds a whole text again: the record is removed (its removal synced, where
  // sync), then the copy.
  void drop(bool sync);

 private:
  FileResult make_copy_by_name();
  FileResult name_copy(bool sync);
  FileResult write_record(const std::string& text, bool sync);
  // The copy's path, or the state folder's while the copy is unnamed.
  std::string entry() const;

  int fd_ = -1;
  std::string file_;    // absolute
  std::string folder_;  // the state folder, ending with '/'
  std::string name_;    // the head of the file's name in the copy's name
  std::string copy_;    // the copy's path; empty while it is unnamed
  std::string record_;  // the record's path; empty while the copy is unnamed
  bool by_name_ = false;  // the copy was made by name, and so is its record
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

// While one lives, an unnamed copy or record is given its name through folder/<its
// descriptor> in place of /proc/self/fd/<its descriptor>: a folder where no such entry stands
// makes the real linkat fail (ENOENT), as where /proc is there but refuses it.
class ScopedLinkFolder {
 public:
  explicit ScopedLinkFolder(std::string folder);
  ~ScopedLinkFolder();
  ScopedLinkFolder(const ScopedLinkFolder&) = delete;
  ScopedLinkFolder& operator=(const ScopedLinkFolder&) = delete;

 private:
  std::string folder_;
  const char* previous_;
};

// While one lives, every copy's six letters are letters (six of [0-9a-z]), so that a test
// knows the names of a copy and its record before the save.
class ScopedStamp {
 public:
  explicit ScopedStamp(std::string letters);
  ~ScopedStamp();
  ScopedStamp(const ScopedStamp&) = delete;
  ScopedStamp& operator=(const ScopedStamp&) = delete;

 private:
  std::string letters_;
  const char* previous_;
};
}  // namespace testing

}  // namespace varnel::sys
