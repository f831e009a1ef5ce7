#include "project/paths.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/message_box.h"
#include "foundation/report.h"
#include "platform/host_file.h"

const char* const g_PathTable[PATH_COUNT] = {
    "data\\",
    "default\\",
    "data\\stg4\\old_ver\\",
    "data\\work\\",
    "e_data\\EditConfig.dat",
    "data\\PrjOption.dat",
    "default\\PrjOption.dat",
    "data\\CommonPalette.cplt4",
    "default\\CommonPalette.cplt4",
    "data\\GValInfo.dat",
    "default\\GValInfo.dat",
    "data\\stg4\\Default.stg4_***",
    "default\\stg4\\Default.stg4_***",
    "data\\WorldMap.dat",
    "default\\WorldMap.dat",
    "data\\database\\AnimeSet.dat",
    "default\\database\\AnimeSet.dat",
    "data\\database\\Anime.dat",
    "default\\database\\Anime.dat",
    "data\\database\\Bmp_CharaExc.dat",
    "default\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",
    "default\\database\\SwordType.dat",
    "data\\database\\Effect.dat",
    "default\\database\\Effect.dat",
    "data\\database\\CharaEffect.dat",
    "default\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",
    "default\\database\\ScrEffect.dat",
    "data\\database\\Picture.dat",
    "default\\database\\Picture.dat",
    "data\\database\\Sound.dat",
    "default\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
    "default\\database\\Bgm.dat",
    "data\\System.dat",
    "default\\System.dat",
    "data\\stg4\\c",
    "user_data\\story\\",
    "user_data\\challenge\\",
    "user_data\\free\\",
    "user_data\\story\\Story",
    "user_data\\challenge\\Challenge.dat",
    "user_data\\Option.dat",
    "user_data\\",
    "user_data\\KeyConfig.dat",
    "user_data\\Boot.dat",
    "user_data\\Window.dat",
};

const char* const g_ExtTable[EXT_COUNT] = {"cplt4", "stg4", "plt4", "rkg"};

const char* const g_WorkFolders[kWorkFolderCount + 1] = {
    "user_data",
    "user_data\\story",
    "user_data\\challenge",
    "user_data\\free",
    "user_data\\rpl4",
    "data",
    "data\\database",
    "data\\stg4",
    "data\\stg4\\old_ver",
    "data\\work",
    "data\\plt4",
    "bmp",
    "bmp\\back",
    "bmp\\chara_sp",
    "bmp\\effect",
    "bmp\\picture",
    "bmp\\sword",
    "bmp\\convert",
    "bmp\\plt",
    "bmp\\hbt",
    "wave",
    "bgm",
    nullptr,
};

// Copies of default made by one start whose folders another's sweep took before it gives up.
constexpr int kCopyAttempts = 3;

namespace {

// Whether a folder is at path: 1; 0 when nothing of the name is there; -1, with the reason in the
// report log (and in reason, when given), when a look at it failed for another reason, which
// tells nothing of it.
int FolderThere(const char* path, std::string* reason = nullptr) {
  int lookError = 0;
  if (platform::HostFolderExists(path, &lookError)) return 1;
  if (lookError == 0) return 0;
  const std::string why = platform::SystemReason(lookError);
  Report("%s : the folder could not be looked at: %s", path, why.c_str());
  if (reason) *reason = why;
  return -1;
}

}  // namespace

int CreateDefaultData(std::string* dataLookFailure) {
  if (dataLookFailure) dataLookFailure->clear();
  // An existing data folder is never touched, however incomplete it is; nor is the player asked
  // to make one that could not be looked at.
  if (const int data = FolderThere(g_PathTable[PATH_DATA], dataLookFailure); data != 0)
    return data > 0 ? 1 : 0;
  if (FolderThere(g_PathTable[PATH_DEFAULT]) <= 0) return 0;
  if (MesBox("データが存在しません！デフォルトデータを作成しますか？\n",
             "デフォルトデータ作成の確認", MB_YESNO) == IDNO)
    return -1;
  std::string why;
  for (int attempt = 1;; ++attempt) {
    // What an earlier copy left when it was killed goes first: beside it, a disk with room for
    // one copy would fail this one for good. A folder of that naming that is not the copy's own
    // stays; the start's sweep names it in the report log.
    platform::RemoveCopyLeftovers(g_PathTable[PATH_DATA]);
    bool taken = false;
    if (platform::CopyHostFolder(g_PathTable[PATH_DEFAULT], g_PathTable[PATH_DATA], &why, &taken))
      return 1;
    // Another start of the game (another player in this folder) made it meanwhile, whole: this
    // one goes on with it.
    if (platform::HostFolderExists(g_PathTable[PATH_DATA])) return 1;
    // Another's sweep took this copy's folder for a dead one's: the copy is made again.
    if (!taken || attempt == kCopyAttempts) break;
  }
  Report("%s : the copy of %s could not be made: %s", g_PathTable[PATH_DATA],
         g_PathTable[PATH_DEFAULT], why.c_str());
  return 0;
}

void CreateWorkFolders() {
  for (int i = 0; g_WorkFolders[i]; ++i) platform::MakeHostFolder(g_WorkFolders[i]);
}

namespace {

bool SameName(const std::string& name, const char* own) {
  std::size_t i = 0;
  for (; own[i]; ++i)
    if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) !=
                                std::tolower(static_cast<unsigned char>(own[i])))
      return false;
  return i == name.size();
}

bool EndsWith(const std::string& name, const std::string& end) {
  return name.size() >= end.size() && SameName(name.substr(name.size() - end.size()), end.c_str());
}

// The name of a fixed path without its folder.
const char* FileNameOf(const char* path) {
  const char* cut = std::strrchr(path, '\\');
  return cut ? cut + 1 : path;
}

bool IsRankingName(const std::string& name) { return EndsWith(name, g_ExtTable[EXT_RANKING]); }

// "Story01.dat" to "Story99.dat".
bool IsStorySaveName(const std::string& name) {
  const std::string prefix = FileNameOf(g_PathTable[PATH_STORY_SAVE_PREFIX]);
  if (name.size() != prefix.size() + 6 ||
      !SameName(name.substr(0, prefix.size()), prefix.c_str()) || !EndsWith(name, ".dat"))
    return false;
  const char tens = name[prefix.size()], ones = name[prefix.size() + 1];
  return std::isdigit(static_cast<unsigned char>(tens)) &&
         std::isdigit(static_cast<unsigned char>(ones)) && (tens != '0' || ones != '0');
}

// A replay: its extension begins "rpl4_".
bool IsReplayName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && SameName(name.substr(dot + 1, 5), "rpl4_");
}

// What an entry is, as the report log names it.
const char* KindWords(platform::eEntryKind kind) {
  switch (kind) {
    case platform::eEntryKind::File:
      return "a file";
    case platform::eEntryKind::Folder:
      return "a folder";
    case platform::eEntryKind::Link:
      return "a symbolic link";
    case platform::eEntryKind::Pipe:
      return "a named pipe";
    case platform::eEntryKind::Socket:
      return "a socket";
    case platform::eEntryKind::Device:
      break;
  }
  return "a device";
}

void ReportWithoutLocks(const std::string& folder, platform::eLocksProveNothing why) {
  if (why == platform::eLocksProveNothing::NoLocks)
    Report("%s : this folder's file system has no locks: saves go on without them, and what a "
           "save or copy killed in it leaves is removed only once unchanged for 36 hours on the "
           "disk's own clock",
           folder.c_str());
  else
    Report("%s : this folder's file system is not a local one (a network disk, or one the game "
           "does not know): a lock taken there may not be seen from another machine, so what a "
           "save or copy killed in it leaves is removed only once unchanged for 36 hours on the "
           "disk's own clock",
           folder.c_str());
}

}  // namespace

void RemovePlayerFileLeftovers() {
  const std::string user = g_PathTable[PATH_USER_DATA];
  // A file named like a write's leftover but not one of the player's own is the user's.
  std::vector<platform::sKeptLeftover> kept;
  const auto sweep = [&kept](const std::string& folder,
                       const std::function<bool(const std::string&)>& isOwn) {
    const std::vector<platform::sKeptLeftover> found = platform::RemoveWriteLeftovers(folder, isOwn);
    kept.insert(kept.end(), found.begin(), found.end());
  };
  sweep(user, [](const std::string& name) {
    for (int path : {PATH_OPTION, PATH_BOOT, PATH_WINDOW})
      if (SameName(name, FileNameOf(g_PathTable[path]))) return true;
    return false;
  });
  sweep(g_PathTable[PATH_RANKING_STORY],
        [](const std::string& name) { return IsStorySaveName(name) || IsRankingName(name); });
  sweep(g_PathTable[PATH_RANKING_CHALLENGE], [](const std::string& name) {
    return SameName(name, FileNameOf(g_PathTable[PATH_CHALLENGE_DATA])) || IsRankingName(name);
  });
  sweep(g_PathTable[PATH_RANKING_FREE], &IsRankingName);
  sweep(user + "rpl4", &IsReplayName);
  // A file that does not prove to be the player's own may be a save cut off before it was
  // whole (where no file is made without a name), or the user's: either way it is kept.
  for (const platform::sKeptLeftover& file : kept)
    if (file.ahead)
      Report("%s : named like an unfinished save of the player's, but dated later than its disk's "
             "own clock says it is now (stamped by a clock ahead of the disk's): left as it is",
             file.path.c_str());
    else if (file.kind == platform::eEntryKind::File)
      Report("%s : named like an unfinished save of the player's, but not proven one (a save cut "
             "off before it was whole, or another's file): left as it is",
             file.path.c_str());
    else
      Report("%s : named like an unfinished save of the player's, but %s: left as it is",
             file.path.c_str(), KindWords(file.kind));
  // A folder named like the copy's but without its mark is the user's, whatever it holds.
  const char* data = g_PathTable[PATH_DATA];
  for (const platform::sKeptLeftover& entry : platform::RemoveCopyLeftovers(data))
    if (entry.ahead)
      Report("%s : named like an unfinished copy of %s, but dated later than its disk's own clock "
             "says it is now (stamped by a clock ahead of the disk's): left as it is",
             entry.path.c_str(), data);
    else if (entry.kind == platform::eEntryKind::Folder)
      Report("%s : named like an unfinished copy of %s, but not proven one (it holds no mark of "
             "a copy): left as it is",
             entry.path.c_str(), data);
    else
      Report("%s : named like an unfinished copy of %s, but %s: left as it is", entry.path.c_str(),
             data, KindWords(entry.kind));
}

void ReportFileSystemsWithoutLocks() { platform::SetNoLocksNotice(&ReportWithoutLocks); }
