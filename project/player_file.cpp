#include "project/player_file.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/report.h"
#include "foundation/strings.h"
#include "foundation/text_utils.h"
#include "platform/host_file.h"

namespace {

// A file kept because it could not be read, and why.
struct sKeptFile {
  std::string path;
  ePlayerFileState state;
  int readError;  // the system's reason for a file whose read failed, 0 for another
};

std::mutex g_KeptMutex;
std::vector<sKeptFile> g_KeptFiles;

// Program paths name one file whatever the letter case.
auto FindKept(const std::string& path) {
  return std::find_if(g_KeptFiles.begin(), g_KeptFiles.end(), [&](const sKeptFile& kept) {
    return StrEqualNoCase(kept.path.c_str(), path.c_str());
  });
}

// The entry of path when it is kept: one look under the lock.
std::optional<sKeptFile> KeptEntry(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_KeptMutex);
  const auto found = FindKept(path);
  if (found == g_KeptFiles.end()) return std::nullopt;
  return *found;
}

// Marks path as kept in state (loaded or missing: not kept).
void MarkKept(const std::string& path, ePlayerFileState state, int readError = 0) {
  const bool kept = state != PLAYER_FILE_LOADED && state != PLAYER_FILE_MISSING;
  std::lock_guard<std::mutex> lock(g_KeptMutex);
  auto found = FindKept(path);
  if (found != g_KeptFiles.end()) g_KeptFiles.erase(found);
  if (kept) g_KeptFiles.push_back(sKeptFile{path, state, readError});
}

// The report text of a file that does not load, empty for a loaded or missing one.
std::string PlayerFileProblem(ePlayerFileState state, const std::string& path,
                              const std::string& reason) {
  if (state == PLAYER_FILE_NEWER)
    return FormatText("%s はこのソフトより新しいバージョンのデータなので読み込めません！",
                      path.c_str());
  if (state == PLAYER_FILE_DAMAGED)
    return FormatText("%s が破損しているので読み込めません！", path.c_str());
  if (state == PLAYER_FILE_UNREADABLE)
    return FormatText("%s の読み込みに失敗しました！(%s)", path.c_str(), reason.c_str());
  return {};
}

// What a read of a player file found: file is the read's (null when it gave none), readError
// the system's reason for a read that failed.
ePlayerFileState ReadState(const cDataFile* file, int readError) {
  if (file) return file->Failed() ? PLAYER_FILE_DAMAGED : PLAYER_FILE_LOADED;
  if (readError != 0) return PLAYER_FILE_UNREADABLE;
  return g_bNewerDataFile ? PLAYER_FILE_NEWER : PLAYER_FILE_DAMAGED;
}

// Says why a save did not write: in the report log, and in an error box where box is set.
void ReportNotSaved(bool box, const std::string& text) {
  if (box)
    ReportErrBox("%s", text.c_str());
  else
    ReportErr("%s", text.c_str());
}

}  // namespace

ePlayerFileState LoadPlayerFile(cFileData& record, const std::string& path, std::string* problem) {
  if (problem) problem->clear();
  // A look that fails for another reason than the file's absence is no missing file: the read
  // that follows tells whether the file can be loaded.
  int lookError = 0;
  if (!platform::HostFileExists(path, &lookError) && lookError == 0) {
    MarkKept(path, PLAYER_FILE_MISSING);
    return PLAYER_FILE_MISSING;
  }
  g_bNewerDataFile = 0;
  // A read that fails for a reason of the system (a fault of the disk, a share's stale handle, a
  // refused permission) says nothing of the file's bytes: it is no damage.
  int readError = 0;
  DataFilePtr file =
      DataFileRead(path, [&record](cDataFile& f) { ReadRecordRestoring(record, f); }, &readError);
  const ePlayerFileState state = ReadState(file.get(), readError);
  if (file && file->Failed()) ReportDamagedDataFile(*file);
  DataFileClose(file);
  const std::string reason = readError != 0 ? platform::SystemReason(readError) : std::string();
  MarkKept(path, state, readError);
  if (state != PLAYER_FILE_LOADED) {
    const std::string text = PlayerFileProblem(state, path, reason);
    Report("%s", text.c_str());
    if (problem) *problem = text;
  }
  return state;
}

int SavePlayerFile(cFileData& record, const std::string& path, ePlayerFileBoxes boxes) {
  std::optional<sKeptFile> kept = KeptEntry(path);
  // A kept file the player has since removed no longer holds anything to protect; one that
  // cannot be looked at may still be there.
  int lookError = 0;
  if (kept && !platform::HostFileExists(path, &lookError) && lookError == 0) {
    MarkKept(path, PLAYER_FILE_MISSING);
    kept.reset();
  }
  if (kept) {
    // A file whose read failed may be whole: it is kept for this run, never offered for removal.
    ReportNotSaved(boxes != PLAYER_FILE_BOX_NONE,
                   kept->readError != 0
                       ? FormatText("%s は読み込みに失敗したので上書きせずに残します！%s",
                                    path.c_str(), ReadFailureReason(kept->readError).c_str())
                       : FormatText("%s は読み込めなかったデータなので上書きせずに残します！\n"
                                    "不要な場合はファイルを削除してください。",
                                    path.c_str()));
    return 0;
  }
  if (!record.SaveFile(path)) {
    ReportNotSaved(boxes == PLAYER_FILE_BOX_ALL,
                   FormatText("%s の保存に失敗しました！", path.c_str()));
    return 0;
  }
  return 1;
}
