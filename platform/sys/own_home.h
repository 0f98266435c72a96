// Which places are this process's own to write in, and an environment that names only such
// places. Root started with another user's environment (su without -, sudo -E) would
// otherwise write into that user's home: Qt keeps its file dialogs' settings under
// $XDG_CONFIG_HOME, the program its state folder under $XDG_STATE_HOME or $HOME.
#pragma once

#include <sys/types.h>

#include <string>

namespace varnel::sys {

// The effective user's home as the account database names it (getpwuid_r); empty when it
// names none (or no absolute path).
std::string account_home();

// Whether path names a home of this user's (the effective user's) own: an existing folder
// that is the home the account database names or that this user owns, reached through no
// link of another user (root's aside; another user's link in /tmp does not make the folder it
// leads to this user's) and through no name that is missing (a missing name then ".." would
// have a save make folders on the way). The folders above a home are not judged: they are no
// more this user's to judge than they are for any other program that writes there (a home
// below another user's folder, as an automounter or /home/<group>/<user> lays them out, is
// its user's own). An absolute path only.
bool own_home(const std::string& path);

// Whether the place path names is this user's own to write in, judged by where the path
// leads and by what a save that makes its missing folders one by one makes on the way: a
// ".." after a missing name climbs back out of the folder made for it, and the names after
// it are looked up again where it lands. Every link met on the way, one a link leads to
// included, is this user's or root's. Each existing folder that a missing name would be
// made in, and the place itself where it exists, once their links are followed, is this
// user's with each folder above it up to a home that ends the look (the account's home, or
// $HOME where own_home takes it), or, where none is met, the topmost folder of this user's
// has a folder of root's above it (a folder of this user's in /tmp or /scratch). A folder in
// another user's home is not this user's own, not even one this user made there: root takes
// nothing of another user's home. An absolute path only.
bool own_place(const std::string& path);

// Takes out of the process's umask the bits that would take its owner's own rights from what
// it makes (a umask of 0177 leaves Qt's ~/.config at 0600, and 0477 the program's kept copies
// unreadable by the next start); the group and other bits the user asked for stay: 0177 and
// 0477 become 0077, 022 stays. The program's main calls it first, so that whatever Qt or the
// program makes is usable by its owner. Returns the umask now in force.
mode_t keep_owner_rights();

// Makes the environment name only this user's own places, before anything reads it (the
// program's main calls it first): where $HOME is not this user's own (own_home), it becomes
// the home the account database names, and $XAUTHORITY, where unset, first names the
// .Xauthority file of the $HOME it replaces, when there is one, so that the X display still
// opens (after su without -, its cookie is found through that file); a $HOME that does not
// exist is this user's own only where it is the account's home (not made yet); then an
// $XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME or $XDG_CACHE_HOME is unset unless it is
// an absolute path of this user's own (own_place) that leads, and makes nothing on the way,
// outside the $HOME replaced (that home may not exist, and the folder it would be made in
// may be this user's), each judged both where its links lead and with its "." and ".." taken
// as written, as a program that tidies a path first takes it; so the default under the own
// $HOME applies to the process and to the programs it starts. Returns what it changed, one
// line each ("HOME=<new>", "XAUTHORITY=<set>", "unset XDG_CONFIG_HOME"), for tests; empty
// when nothing was.
std::string own_home_environment();

}  // namespace varnel::sys
