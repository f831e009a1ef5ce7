#pragma once
// Loading and saving the files that hold the player's own data: the story saves, the
// challenge progress, the options, the rankings, the start dialog's choice and the window's
// place. Such a file is never given up silently: one that exists but cannot be read (damaged,
// written by a newer version of the program, or its read failed for a reason of the system) is
// reported and kept as it is, and saving over it is refused until it reads again or the player
// removes it, so that what it holds is not replaced by a fresh start.
#include <string>

#include "foundation/file_data.h"

enum ePlayerFileState : int {
  PLAYER_FILE_LOADED = 0,
  PLAYER_FILE_MISSING = 1,
  PLAYER_FILE_NEWER = 2,       // written by a newer version of the program
  PLAYER_FILE_DAMAGED = 3,     // cut short, or not a file of this kind
  PLAYER_FILE_UNREADABLE = 4,  // its read failed for a reason of the system, not of its bytes
};

// Reads a whole player file into a record. A file that does not load leaves the record as it
// was; a newer, damaged or unreadable one is written to the report log (the system's reason for
// an unreadable one) and marked as kept. problem, when given, is set to that report text (empty
// for a loaded or missing file).
ePlayerFileState LoadPlayerFile(cFileData& record, const std::string& path,
                                std::string* problem = nullptr);

// Which refusals of a save an error box shows; the report log says why in every case.
enum ePlayerFileBoxes : int {
  PLAYER_FILE_BOX_ALL = 0,   // a file kept on reading and a failed write
  PLAYER_FILE_BOX_KEPT = 1,  // only a file kept on reading
  PLAYER_FILE_BOX_NONE = 2,  // neither
};

// Writes a player file through the safe replace. 1 on success. 0 when the file there was kept on
// reading (and is still there) or when writing failed; the old file then stays. boxes tells
// which of the two an error box shows.
int SavePlayerFile(cFileData& record, const std::string& path,
                   ePlayerFileBoxes boxes = PLAYER_FILE_BOX_ALL);
