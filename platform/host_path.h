#pragma once
// The program builds paths as cp932 text with backslashes, relative to the game folder.
// HostPath turns such a path into the host's file name: cp932 to UTF-8 first (0x5C can be
// the trail byte of a double-byte character), then backslashes to slashes, then each
// component resolved case-insensitively against the entries of its folder.
#include <string>
#include <string_view>

namespace platform {

std::string HostPath(std::string_view programPath);

// The inverse direction for names the host hands to the program (file dialogs, folder
// listings): UTF-8 with slashes to cp932 with backslashes.
std::string ProgramPath(std::string_view hostPath);

// Whether the game can save under the host path the user chose. It cannot when a name in it (a
// folder's or the file's own) has a character cp932 cannot hold (it would be written as '?') or
// a backslash (it would part the name), or when the folder's file system cannot hold the file
// and the temporary file a save makes beside it.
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

// The file a save to the host path the user chose writes (CheckSavedName); false when the game
// cannot save under that path.
bool SavedHostFile(std::string_view chosenHostPath, std::string& hostFile);

}  // namespace platform
