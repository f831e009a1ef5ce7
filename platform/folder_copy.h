#pragma once
// Folder copies: a folder copied whole into place, or not at all.
#include <string>
#include <string_view>

namespace platform {

// Copies a folder with everything in it to a folder that does not exist yet. The copy is made
// in a temporary folder beside the destination ("<name>.tmp.XXXXXX", holding a mark written
// first and the tree being copied) and the tree is renamed into place once complete, so an
// interrupted copy never leaves a half destination behind. The tree takes the destination's place
// only when it holds every folder, link and file of the source, each file with its size, and
// its temporary folder is still the copy's own, once flushed to disk: by one flush of its file
// system where that reaches the disk (a local one, syncfs), otherwise (or where that flush is not
// there) each file and folder of it. A copied file whose close fails fails the copy. Symbolic links
// are copied as links, never followed.
// False, with nothing left behind, when any part fails (the destination made meanwhile by another
// included); failure (when given) then says why, as for ReplaceHostFile, and takenAway (when
// given) whether the copy's temporary folder was taken from its name meanwhile (by another's
// sweep that found it dead): a copy made again may then succeed.
bool CopyHostFolder(std::string_view fromProgramPath, std::string_view toProgramPath,
                    std::string* failure = nullptr, bool* takenAway = nullptr);
// Test hook: called before each file is copied; returning false fails the copy there.
using CopyFaultHook = bool (*)(const std::string& hostFile);
CopyFaultHook SetCopyFaultHook(CopyFaultHook hook);

}  // namespace platform
