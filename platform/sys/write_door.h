// The one door for files the program and the driver library write by name. Every writer
// (whole-file rewrites, streams kept open, logs written as they run) judges its target by
// the one rule of may_write before anything is opened, and follows links as the kernel
// would follow them for this process.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/textfile.h"

namespace varnel::sys {

// Syncs a written file before it counts as saved; Sync::No leaves them out for a scratch
// copy that is made again at every use (a map's work file): after a crash it holds nothing
// that is not copied again.
enum class Sync { Yes, No };

// Opens path as std::fopen(path, mode) would, for callers that keep a file open across many
// calls (the test executive's file table), where a whole-file rewrite does not fit. mode is
// "r", "w" or "a", each with an optional "+" and "b" in either order: "r" reads, "w" creates
// or cuts to length 0 at the open, "a" creates and appends, "+" adds the other direction. A
// mode that only reads takes a file as open_regular does. A mode that writes follows the
// rule of may_write: the path is looked at first (symlinks followed as rewrite_file follows
// them) and only a regular file this process may write is opened, written in place (so its
// owner, mode, links and attributes stay), or a missing one created new ("w" and "a"; never
// one made meanwhile by someone else); a folder, FIFO or device is never opened. nullptr
// when refused or failed, the reason in *result when given (and in errno); an unknown mode
// fails with EINVAL. A whole new file written as it comes (a dump) is a NewFile instead.
std::FILE* open_file(const std::string& path, const char* mode, FileResult* result = nullptr);
// Ends the writing of a stream from open_file: flushed, synced (Sync::Yes) and closed, each
// step checked, and any write of the stream that failed before (unchecked by the caller)
// counted, so success means the bytes are in the file. The stream is closed either way.
FileResult finish_file(std::FILE* f, Sync sync = Sync::Yes);

// A whole new file written as a stream as its data arrives (the instruments' dumps): the
// file at path is replaced only by finish(), once the new text is complete and synced, the
// same way and under the same rule as rewrite_file replaces a file (atomically beside it, or
// in place). Until then, and after a failed write, a failed finish or a NewFile dropped
// unfinished, the old file stays as it was, and where there was none, none is left.
class NewFile {
 public:
  NewFile();
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // Judges path as rewrite_file does and readies the stream; the reason when refused or
  // failed (also in errno).
  FileResult open(const std::string& path);
  // Where the text goes; nullptr unless open succeeded and finish was not yet called.
  std::FILE* stream() const;
  // The text written to stream() put in the file's place; a write of the stream that failed
  // before fails it too. The stream is closed either way.
  FileResult finish(Sync sync = Sync::Yes);

 private:
  struct Pending;
  std::unique_ptr<Pending> pending_;
};

// Removes the file path names (a link itself, not what it leads to), as the program removes
// its own scratch files; a folder is refused and left. A missing file is no failure. The
// folders of the path are reached as may_write reaches them: another user's link in a shared
// folder on the way is refused (Refusal::Link), and nothing is removed where it leads.
FileResult remove_file(const std::string& path);

// Makes the folder path names (mode as for mkdir(2), the umask applies to group and others;
// the owner's rights mode names are kept whatever the umask); a link as its last name is not
// followed (EEXIST, as for anything standing there). The folders of the path are
// reached as may_write reaches them, another user's link in a shared folder refused.
FileResult make_folder(std::string path, mode_t mode);

// True when a file can be made in folder: tried with a hidden probe file that is removed at
// once (".varnel_write_" and six letters). The folder is reached as may_write reaches a
// file's folder: false when another user's link in a shared folder leads to it.
bool folder_accepts_files(const std::string& folder);

// The one rule for whether this process may write an existing file by name (symlinks
// followed): refused for a folder or any other file that is not regular, and for a file
// this process may not write, judged as the system judges its writes, except that root,
// whom the bits do not stop, is refused a file without any write bit. A missing file may
// be written (created). Symlinks are followed as the kernel follows them with its guard for
// shared folders on (fs.protected_symlinks), whether or not the system has it on, and in the
// same folders as files below: in a sticky folder that its group or everyone may write, only
// a link of this process's user or of the folder's owner is followed; any other link met on the way (in a folder of the path, as the
// last name, or where a link leads) is refused (Refusal::Link, naming it). Files there are
// judged as the kernel judges them with its guard for files in shared folders on
// (fs.protected_regular, in its strict form), whether or not the system has it on: in a
// sticky folder that its group or everyone may write, an existing file of neither this
// process's user nor the folder's owner is refused (Refusal::SharedFile, naming it), also
// where it would be replaced by a rename. Nothing is opened for writing. rewrite_file,
// open_file, NewFile and LogFile::open apply this same rule before they open anything, and
// remove_file, make_folder, folder_accepts_files and remove_leftovers reach their folders
// by the same walk.
FileResult may_write(const std::string& path);

// Replaces path with what the writer writes. A new file, or one whose place a new file can
// take whole (a folder this process may write, the old file's owner, group and mode given
// to the new one, no other hard link to it and no extended attribute on it, which a rename
// would split off or drop), is replaced atomically: the writer fills a temporary file in
// the target's folder, which is flushed, synced and renamed over the target only when every
// step succeeded, and the folder is then synced so the new name survives a power loss; on
// any failure the temporary file is removed and the target is left exactly as it was. Any
// other file this process may write and read (a writable file in a folder it may not
// write, another user's file it may write, a file with links or attributes) is written in
// place: the writer fills an unnamed staging file in the program's state folder first (on
// the file system that keeps the old text's copy, not /tmp; a failing writer, or one that
// reads the target, leaves the file as it was; a state folder that cannot be made or is not
// this user's private one fails the write here, untouched), the space of the new text is
// reserved (a full disk fails here, the file untouched), the old text is copied to a named
// copy in the state folder and synced with a record of the file's path and the new text's
// length and hash (kept_text.h), then the new text is written over the old from its start,
// the file cut to the new length and synced, and the copy removed. A failure from the first
// byte written on puts the old text back, an empty one too, and removes the copy once it is
// back. A kill (or a power loss) from the first byte written to the end of that sync can
// leave the file's new text's head over the old text, the whole new text with the old
// text's tail, or the new text cut short; the named copy of the old text then stays, and
// the program's next start names both (left_kept_texts). Before that the file holds its old
// text, after it its new one; a copy a kill left then is removed silently at the next start. A file this process may write but not read is not written in place
// (EACCES, untouched): its old text could not be put back.
// A symlink is followed: the file it resolves to is replaced in its own folder (a dangling
// link gets its target created), so the link stays. A new file gets the mode the umask
// gives. Refused, untouched and without waiting, under the rule of may_write: an existing
// target that is not a regular file and a file this process may not write.
// Sync::No leaves out the syncs (see Sync). The result carries the reason of a failure;
// errno is set to its error() as well.
FileResult rewrite_file(const std::string& path, const std::function<bool(std::FILE*)>& writer,
                        Sync sync = Sync::Yes);
// The same for a text at hand; a file that already holds exactly that text (and that the
// writer overload would take) is left as it is, without a write.
FileResult rewrite_file(const std::string& path, std::string_view content);

// True for the name of the temporary file of a save (rewrite_file, NewFile), made beside its
// target: ".tmp", six of [0-9a-z] marking the target's name, five the saving process's id,
// three that differ from try to try. A save first removes the leftovers of earlier saves of
// the same file by this user, those whose process is gone.
bool is_rewrite_temporary(std::string_view name);
// True for such a name whose saving process no longer runs: what a kill between the write
// of a temporary file and its rename leaves. A save still running keeps its own.
bool is_rewrite_leftover(std::string_view name);
// True while a process of that id lives (also another user's, which may not be signalled,
// and one that has ended but was not yet waited for): what judges a leftover's maker gone.
bool process_alive(unsigned long long pid);
// True for a name mkstemps gives: stem, six letters or digits, suffix.
bool is_stamped_name(std::string_view name, std::string_view stem, std::string_view suffix);
// Removes from folder the regular files of this user whose names match takes: what a
// crash between writing a temporary file and renaming it leaves. The number removed; none
// where the folder is reached through another user's link in a shared folder.
int remove_leftovers(const std::string& folder, const std::function<bool(std::string_view name)>& match);

namespace testing {
// Where a rewrite is made to fail while a ScopedRewriteFault lives: making the temporary
// file (as a failed open), writing it (the writer's stream writes to a full device, also
// where the file is written in place), its sync (in place: after the new text was copied
// in, so the old text is put back), or the final rename. The failures are real ones to
// every caller, root included.
enum class RewriteFault { None, Create, Write, Sync, Rename };
class ScopedRewriteFault {
 public:
  explicit ScopedRewriteFault(RewriteFault fault);
  ~ScopedRewriteFault();
  ScopedRewriteFault(const ScopedRewriteFault&) = delete;
  ScopedRewriteFault& operator=(const ScopedRewriteFault&) = delete;

 private:
  RewriteFault previous_;
};
}  // namespace testing

// The descriptor form of the door, for a writer that writes unbuffered (LogFile): path
// opened for access (O_WRONLY or O_RDWR, with O_APPEND where asked) under the rule of
// may_write, an existing file as it was judged (cut to length 0 where cut) or, where create,
// a new one made where nothing stands. fd is -1 on any failure.
FileResult open_for_writing(const std::string& path, int access, int& fd, bool create = true, bool cut = true);

namespace detail {
// Sets errno from a result as well, as a system call would, and hands the result on.
FileResult with_errno(FileResult result);
// The result of the system call that just failed.
FileResult last_error();
// Syncs the folder of path, so that a name just made, renamed or removed there survives a
// power loss. A folder this process may not read cannot be synced, nor one on a file system
// that has no sync for folders; neither is a failure of the write itself.
FileResult sync_folder(const std::string& path);
// letters of [0-9a-z] that differ from call to call, for a name tried until it is free.
std::string varying_letters(std::size_t letters);
// Copies bytes [0, length) of from into to at the same offsets. Where writing is given, it
// tells whether a failure was one of writing to (else of reading from).
FileResult copy_bytes(int from, int to, off_t length, bool* writing = nullptr);
}  // namespace detail

}  // namespace varnel::sys
