#include "project/player_file.h"

#include <algorithm>
#include <mutex>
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
  std::string reason;  // the system's, for a file whose read failed
};

std::mutex g_KeptMutex;
std::vector<sKeptFile> g_KeptFiles;

// Program paths name one file whatever the letter case.
auto FindKept(const std::string& path) {
  return std::find_if(g_KeptFiles.begin(), g_KeptFiles.end(), [&](const sKeptFile& kept) {
    return StrEqualNoCase(kept.path.c_str(), path.c_str());
  });
}

// Marks path as kept in state (loaded or missing: not kept).
void MarkKept(const std::string& path, ePlayerFileState state, const std::string& reason = {}) {
  const bool kept = state != PLAYER_FILE_LOADED && state != PLAYER_FILE_MISSING;
  std::lock_guard<std::mutex> lock(g_KeptMutex);
  auto found = FindKept(path);
  if (found != g_KeptFiles.end()) g_KeptFiles.erase(found);
  if (kept) g_KeptFiles.push_back(sKeptFile{path, state, reason});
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

}  // namespace

bool IsKeptPlayerFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_KeptMutex);
  return FindKept(path) != g_KeptFiles.end();
}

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
  DataFilePtr file = DataFileOpenRead(path, &readError);
  ePlayerFileState state = PLAYER_FILE_LOADED;
  if (!file)
    state = readError != 0   ? PLAYER_FILE_UNREADABLE
            : g_bNewerDataFile ? PLAYER_FILE_NEWER
                               : PLAYER_FILE_DAMAGED;
  else if (!ReadRecordChecked(record, *file))
    state = PLAYER_FILE_DAMAGED;
  DataFileClose(file);
  const std::string reason = readError != 0 ? platform::SystemReason(readError) : std::string();
  MarkKept(path, state, reason);
  if (state != PLAYER_FILE_LOADED) {
    const std::string text = PlayerFileProblem(state, path, reason);
    Report("%s", text.c_str());
    if (problem) *problem = text;
  }
  return state;
}

int SavePlayerFile(cFileData& record, const std::string& path) {
  // A kept file the player has since removed no longer holds anything to protect; one that
  // cannot be looked at may still be there.
  int lookError = 0;
  if (IsKeptPlayerFile(path) && !platform::HostFileExists(path, &lookError) && lookError == 0)
    MarkKept(path, PLAYER_FILE_MISSING);
  std::unique_lock<std::mutex> lock(g_KeptMutex);
  const auto found = FindKept(path);
  if (found != g_KeptFiles.end()) {
    // A file whose read failed may be whole: it is kept for this run, never offered for removal.
    const std::string reason = found->state == PLAYER_FILE_UNREADABLE ? found->reason : "";
    lock.unlock();
    if (!reason.empty())
      ReportErrBox("%s は読み込みに失敗したので上書きせずに残します！\n(%s)", path.c_str(),
                   reason.c_str());
    else
      ReportErrBox(
          "%s は読み込めなかったデータなので上書きせずに残します！\n"
          "不要な場合はファイルを削除してください。",
          path.c_str());
    return 0;
  }
  lock.unlock();
  if (!record.SaveFile(path)) {
    ReportErrBox("%s の保存に失敗しました！", path.c_str());
    return 0;
  }
  return 1;
}
