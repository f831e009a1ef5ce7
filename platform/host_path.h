#pragma once
// The program builds paths as cp932 text with backslashes, relative to the game folder (the
// current folder). HostPath turns such a path into the host's file name: cp932 to UTF-8 first
// (0x5C can be the trail byte of a double-byte character), then backslashes to slashes, then
// each component resolved against the entries of its folder: its very bytes first, or else a
// name equal but for letter case, or else one whose cp932 form is the program's name.
//
// The host owns its places; cp932 names only what the game names inside its folder, and a
// name is held only where its cp932 bytes read back as its very bytes. What cp932 cannot hold
// so (a character it has not, or maps one way only, like U+2014 read back as U+2015; a byte
// that is no UTF-8, as those of an overlong form or a surrogate; a backslash or a control
// character) is written in the program's text as host bytes: each the byte 0xFF, which cp932
// never uses, and the byte's two hexadecimal digits. So the host's bytes come back whole, and no two host names are spelled alike.
//
// The game folder's own place belongs to the host: whatever its bytes and depth, an absolute
// program path in it begins with the game folder's spelling (its host path so written, with
// backslashes), and HostPath puts the host's own path in the place of that spelling; for a
// folder so deep that its paths would pass the longest path the system's calls take, it gives
// them relative to the folder, the current one. A path outside the game folder is the host's
// own whole, slashes and all: written exactly where it was chosen, and shown as the system
// spells it.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string HostPath(std::string_view programPath);
// HostPath for a file the program reads, writes or asks about: 0, or the errno value of a look on
// the way (a name's lstat, a folder's listing) that failed for another reason than the name's
// absence, each interrupted call made again. After a failure it is not known whether a name of
// another letter case stands there (a read-only file a save must not shadow): host is the path as
// far as it was resolved, not to be read, written or taken for missing.
int ResolveHostPath(std::string_view programPath, std::string& host);
// Whether a look's errno value says that nothing of the name is there: ENOENT; ENOTDIR (a name
// on the way is no folder); ENAMETOOLONG (a name no file can have).
bool SaysNoSuchName(int error);

// Test hook: called by HostPath once it has the game folder an absolute path is resolved
// against, before it uses it; another thread may change the current folder meanwhile.
using GameFolderHook = void (*)();
GameFolderHook SetGameFolderHook(GameFolderHook hook);

// The inverse direction for names the host hands to the program (file dialogs, folder
// listings): a path in the game folder (or relative to it) as the game folder's spelling and
// its names with backslashes, a path outside as the host's own with its slashes; either names
// the very host file it was made from, what cp932 cannot hold written as host bytes.
std::string ProgramPath(std::string_view hostPath);

// As ProgramPath, for a path the user chose: false when a name below the game folder (or of a
// relative path) is not held by cp932 (a character it cannot hold or maps one way only) or
// holds a backslash (it would part the name). A path outside the game folder is always named.
bool ProgramPathExact(std::string_view hostPath, std::string& programPath);

// The current folder, the game folder, as a program path: its spelling (backslashes, no
// trailing separator, host bytes for what cp932 cannot hold), any depth; empty when it cannot
// be told (it was removed).
std::string CurrentFolder();

// The bytes at the start of an absolute program path that spell the game folder; 0 for a path
// that does not lie in it. What follows is what the program itself names.
std::size_t GameFolderPrefix(std::string_view programPath);

// The program's text (cp932) as the user reads it (UTF-8): the game folder's spelling in it
// shown as the host spells the folder, host bytes written in it (a path outside) as the host's.
std::string ShownText(std::string_view cp932Text);
// A host path (or any host text) as the user reads it: UTF-8 as it is, each byte that is no
// part of a UTF-8 character as U+FFFD. For a path the program's text cannot hold.
std::string ShownHostText(std::string_view hostText);
// The same two for a line of a log: a control character of a host's name (a line end in a
// folder's name) is shown as its picture (U+2400 to U+241F, U+2421 for DEL), so that one entry
// stays one line. The program's own text is kept as it is.
std::string ShownLogText(std::string_view cp932Text);
std::string ShownLogHostText(std::string_view hostText);

// Whether the game can save under the host path the user chose. It cannot when the program
// cannot name the path exactly (ProgramPathExact: a name below the game folder that cp932 does
// not hold, or with a backslash), or when the folder's file system cannot hold the file and the
// temporary file a save makes beside it.
enum class eSavedName { Held, UnheldCharacter, TooLong };
struct sSavedName {
  eSavedName verdict = eSavedName::Held;
  // Held: the file a save writes, the path as a program path resolved by HostPath as every write
  // of the program is. The save chooser asks about this very file and hands it on.
  std::string hostFile;
  // UnheldCharacter: the path up to the first name the game cannot hold.
  std::string unheld;
};
sSavedName CheckSavedName(std::string_view chosenHostPath);
// The same verdict for a file the user chose to open: only whether the program can name it.
sSavedName CheckOpenedName(std::string_view chosenHostPath);

}  // namespace platform
