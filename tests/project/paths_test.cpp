#include "project/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "foundation/report.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "platform/retried_call.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/shown_host.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
int g_asked = 0;
int g_answer = 6;  // yes
int Answer(const std::string&, const std::string&, int type) {
  EXPECT_EQ(type, 4);  // yes / no
  ++g_asked;
  return g_answer;
}

void MakeDefault() {
  fs::create_directories("default/database");
  fs::create_directories("default/stg4");
  WriteBytes("default/System.dat", {1, 2});
  WriteBytes("default/database/Anime.dat", {3});
}
}  // namespace

TEST(Paths, TablesHoldEveryFixedName) {
  EXPECT_STREQ(g_PathTable[PATH_DATA], "data\\");
  EXPECT_STREQ(g_PathTable[PATH_SYSTEM], "data\\System.dat");
  EXPECT_STREQ(g_PathTable[PATH_WINDOW], "user_data\\Window.dat");
  for (int i = PATH_DB_ANIME_SET; i <= PATH_DB_BGM; i += 2) {
    // Each data file has its default twin right after it.
    std::string data = g_PathTable[i];
    EXPECT_EQ("default\\" + data.substr(5), g_PathTable[i + 1]) << i;
  }
  EXPECT_STREQ(g_ExtTable[EXT_STAGE], "stg4");
  EXPECT_STREQ(g_ExtTable[EXT_RANKING], "rkg");

  // Every working folder comes after its parent.
  ASSERT_EQ(g_WorkFolders[kWorkFolderCount], nullptr);
  for (int i = 0; i < kWorkFolderCount; ++i) {
    std::string name = g_WorkFolders[i];
    size_t cut = name.rfind('\\');
    if (cut == std::string::npos) continue;
    bool parentBefore = false;
    for (int j = 0; j < i; ++j) parentBefore |= name.substr(0, cut) == g_WorkFolders[j];
    EXPECT_TRUE(parentBefore) << name;
  }
}

TEST(Paths, WorkFoldersAreMadeOnAFreshMachine) {
  cTempFolder folder;
  CreateWorkFolders();
  CreateWorkFolders();  // existing folders are no error
  for (int i = 0; g_WorkFolders[i]; ++i)
    EXPECT_TRUE(platform::HostFolderExists(g_WorkFolders[i])) << g_WorkFolders[i];
}

TEST(Paths, DefaultDataIsCreatedOnlyWhenMissingAndAgreed) {
  cScopedGlobal answer(&platform::SetMessageBoxHandler, &Answer);
  struct Case {
    const char* name;
    bool data, defaults;
    int answer;
    int result, asked;
    bool copied;
  } cases[] = {
      {"data exists (even empty)", true, true, 6, 1, 0, false},
      {"both missing", false, false, 6, 0, 0, false},
      {"declined", false, true, 7, -1, 1, false},
      {"agreed", false, true, 6, 1, 1, true},
  };
  for (const Case& c : cases) {
    cTempFolder folder;
    if (c.data) fs::create_directory("data");
    if (c.defaults) MakeDefault();
    g_asked = 0;
    g_answer = c.answer;
    EXPECT_EQ(CreateDefaultData(), c.result) << c.name;
    EXPECT_EQ(g_asked, c.asked) << c.name;
    EXPECT_EQ(fs::exists("data/System.dat"), c.copied) << c.name;
    if (c.copied) {
      EXPECT_EQ(ReadBytes("data/database/Anime.dat"), std::vector<std::uint8_t>{3});
      EXPECT_TRUE(fs::is_directory("data/stg4"));
    }
    EXPECT_EQ(fs::is_directory("data"), c.data || c.copied) << c.name;
  }
}

// A look at the data folder (or, without one, at the default folder) that fails for another
// reason than its absence (a fault of the disk, a share's stale handle) tells nothing of it: the
// player is not asked to make it over a whole one, the start fails with the reason in the report
// log, and the folder stays as it was.
TEST(Paths, ALookAtTheDataFolderThatFailsAsksNothingAndSaysWhy) {
  cScopedGlobal answer(&platform::SetMessageBoxHandler, &Answer);
  g_answer = 7;  // a question answered would end the game
  const struct {
    const char* folder;  // the host name looked at
    const char* call;
    int error;
    const char* report;
  } cases[] = {
      {"data", "lstat", EIO, "data\\ : the folder could not be looked at: Input/output error"},
      {"data", "stat", EIO, "data\\ : the folder could not be looked at: Input/output error"},
      {"data", "stat", ESTALE, "data\\ : the folder could not be looked at: Stale file handle"},
      {"default", "stat", EIO,
       "default\\ : the folder could not be looked at: Input/output error"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.folder) + " " + c.call + " " + std::strerror(c.error);
    cTempFolder folder;
    MakeDefault();
    const bool data = std::string_view(c.folder) == "data";
    if (data) {
      fs::create_directories("data/database");
      WriteBytes("data/database/Anime.dat", {9});
    }
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    static std::string s_folder;
    static const char* s_call = nullptr;
    static int s_error = 0;
    s_folder = c.folder;
    s_call = c.call;
    s_error = c.error;
    cScopedGlobal fail(&platform::SetCallFaultHook, [](std::string_view call, std::string_view path) {
      return call == s_call && (path == s_folder || path == s_folder + "/")
                 ? std::exchange(s_error, 0)
                 : 0;
    });
    g_asked = 0;
    EXPECT_EQ(CreateDefaultData(), 0) << what;
    EXPECT_EQ(s_error, 0) << what << ": no look failed";
    EXPECT_EQ(g_asked, 0) << what;
    EXPECT_EQ(ReadLines("Report_Game.txt"), std::vector<std::string>{c.report}) << what;
    EXPECT_EQ(fs::exists("data/database/Anime.dat"), data) << what;
    EXPECT_FALSE(fs::exists("data/System.dat")) << what;
  }
}

// A copy that fails half-way leaves no data folder, and the report log says which file could
// not be copied and why.
TEST(Paths, ACopyThatFailsHalfWayLeavesNoDataFolderAndSaysWhy) {
  cTempFolder folder;
  MakeDefault();
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  {
    cScopedGlobal answer(&platform::SetMessageBoxHandler, &Answer);
    g_answer = 6;
    static int files = 0;
    files = 0;
    cScopedGlobal fullDisk(&platform::SetWriteFaultHook,
                           [](const std::string&) { return ++files < 2 ? 0 : ENOSPC; });
    EXPECT_EQ(CreateDefaultData(), 0);
  }
  const std::vector<std::string> lines = ReadLines("Report_Game.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0].rfind("data\\ : the copy of default\\ could not be made: writing data.tmp.", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("No space left on device"), std::string::npos) << lines[0];
  std::vector<std::string> left;
  for (auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Report_Game.txt", "default"}));
}

// A first start killed during its copy leaves the copy's folder; on a disk with room for one
// copy only, the next start can copy only once that folder is gone: it goes before the copy
// begins, whose files then find the disk as the killed copy found it.
TEST(Paths, TheFirstStartRemovesAKilledCopysFolderBeforeItCopies) {
  cTempFolder folder;
  MakeDefault();
  LeaveAKilledCopy("default\\", "data\\");
  AgeLeftovers(".");
  static int s_nCopiesSeen = 0;
  s_nCopiesSeen = 0;
  {
    cScopedGlobal answer(&platform::SetMessageBoxHandler, &Answer);
    g_answer = 6;
    cScopedGlobal count(&platform::SetCopyFaultHook, [](const std::string&) {
      int copies = 0;
      for (auto& entry : fs::directory_iterator("."))
        copies += entry.path().filename().string().rfind("data.tmp.", 0) == 0;
      s_nCopiesSeen = std::max(s_nCopiesSeen, copies);
      return true;
    });
    EXPECT_EQ(CreateDefaultData(), 1);
  }
  EXPECT_EQ(s_nCopiesSeen, 1);
  EXPECT_EQ(ReadBytes("data/database/Anime.dat"), std::vector<std::uint8_t>{3});
}

// A start removes what the player's own writes left when they were killed, in the folders the
// player writes them to, even where that kind of file is never saved again; every other file
// there, and anything of its naming elsewhere, stays. A user's file named like a leftover of the
// player's own stays byte for byte and is named once in the report log.
TEST(Paths, AStartRemovesTheLeftoversOfThePlayersOwnWrites) {
  cTempFolder folder;
  // The first start's copy of the default data, killed half-way (before the work folders
  // exist: the copy is made only where there is no data folder).
  MakeDefault();
  LeaveAKilledCopy("default\\", "data\\");
  CreateWorkFolders();
  fs::create_directories("data");
  // Writes killed before their file took the old one's place.
  const std::vector<std::string> gone = {
      "user_data\\Option.dat",
      "user_data\\Boot.dat",
      "user_data\\Window.dat",
      "user_data\\story\\Story01.dat",
      "user_data\\story\\Story99.dat",
      "user_data\\story\\stage01.stg4_001rkg",
      "user_data\\story\\stage01_c001_2.stg4_001rkg",
      "user_data\\challenge\\Challenge.dat",
      "user_data\\challenge\\c01-1.stg4_001rkg",
      "user_data\\free\\stage02.stg4_001rkg",
      "user_data\\rpl4\\Run__2026__12_11__18_00.rpl4_821",
  };
  for (const std::string& file : gone) LeaveAKilledWrite(file, {1, 2, 3});
  // The same killed writes of files the player does not write there.
  const std::vector<std::string> othersKilled = {
      "user_data\\notes.txt",  "user_data\\story\\thesis.docx", "user_data\\rpl4\\clip.mp4",
      "user_data\\KeyConfig.dat", "user_data\\story\\Story1.dat", "user_data\\story\\Challenge.dat",
      "Option.dat",  // the game folder is not the user folder
      "data\\Option.dat"};
  for (const std::string& file : othersKilled) LeaveAKilledWrite(file, {4});
  const std::vector<std::string> kept = {
      "user_data/story/Story01.dat",  // the save itself
      "user_data/Option.dat.tmp.abc",  // not a temporary file's naming
      // the user's, of the naming of a leftover of the player's own
      "user_data/Option.dat.tmp.before", "user_data/story/Story01.dat.tmp.backup"};
  for (const std::string& name : kept) WriteBytes(name, {2});
  // The files of a write's temporary naming beside a file, but for those of the user's above.
  auto temps = [&kept](const std::string& programPath) {
    std::string host = programPath;
    std::replace(host.begin(), host.end(), '\\', '/');
    const fs::path file(host);
    std::size_t n = 0;
    for (auto& entry : fs::directory_iterator(file.parent_path().empty() ? "." : file.parent_path()))
      if (entry.path().filename().string().rfind(file.filename().string() + ".tmp.", 0) == 0 &&
          std::find(kept.begin(), kept.end(), entry.path().string().substr(2)) == kept.end() &&
          std::find(kept.begin(), kept.end(), entry.path().string()) == kept.end())
        ++n;
    return n;
  };
  // The killed copy's folder goes too; a folder of that naming the user made stays, with what is
  // in it, and the log says so.
  fs::create_directories("default.tmp.Q1w2E3");
  fs::create_directories("data.tmp.abc123/sub");
  WriteBytes("data.tmp.abc123/sub/thesis.odt", {3});
  // All that, old on the disk's clock: younger, it may be a save under way on another machine.
  for (const char* where : {".", "user_data", "user_data/story", "user_data/challenge",
                            "user_data/free", "user_data/rpl4"})
    AgeLeftovers(where);
  // A save cut off before its bytes where no file is made without a name: empty, it stays unnamed
  // until it is old. Whatever of the naming is not a file (for the copy's: not a folder) stays,
  // named with what it is.
  LeaveACutOffWrite("user_data\\story\\Story02.dat");
  std::string cutOff;
  for (auto& entry : fs::directory_iterator("user_data/story"))
    if (entry.path().filename().string().rfind("Story02.dat.tmp.", 0) == 0)
      cutOff = entry.path().filename().string();
  ASSERT_FALSE(cutOff.empty());
  ASSERT_EQ(::mkfifo("user_data/rpl4/x.rpl4_821.tmp.Pipe01", 0644), 0);
  fs::create_directory("user_data/rpl4/x.rpl4_821.tmp.Folder");
  fs::create_symlink("x.rpl4_821", "user_data/rpl4/x.rpl4_821.tmp.Link01");
  WriteBytes("data.tmp.File01", {4});
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));

  RemovePlayerFileLeftovers();
  for (const std::string& file : gone) EXPECT_EQ(temps(file), 0u) << file;
  for (const std::string& file : othersKilled) EXPECT_EQ(temps(file), 1u) << file;
  for (const std::string& name : kept) EXPECT_EQ(ReadBytes(name), std::vector<std::uint8_t>{2}) << name;
  std::vector<std::string> copies;
  for (auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().rfind("data.tmp.", 0) == 0)
      copies.push_back(entry.path().filename());
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"data.tmp.File01", "data.tmp.abc123"}));
  EXPECT_EQ(ReadBytes("data.tmp.abc123/sub/thesis.odt"), std::vector<std::uint8_t>{3});
  EXPECT_TRUE(fs::exists("default.tmp.Q1w2E3"));
  const std::string unproven =
      " : named like an unfinished save of the player's, but not proven one (a save cut off "
      "before it was whole, or another's file): left as it is";
  const std::string save = " : named like an unfinished save of the player's, but ";
  EXPECT_EQ(ReadLines("Report_Game.txt"),
            (std::vector<std::string>{
                "user_data\\Option.dat.tmp.before" + unproven,
                "user_data\\story\\Story01.dat.tmp.backup" + unproven,
                "user_data\\rpl4\\x.rpl4_821.tmp.Folder" + save + "a folder: left as it is",
                "user_data\\rpl4\\x.rpl4_821.tmp.Link01" + save + "a symbolic link: left as it is",
                "user_data\\rpl4\\x.rpl4_821.tmp.Pipe01" + save + "a named pipe: left as it is",
                "data.tmp.File01 : named like an unfinished copy of data\\, but a file: left as it "
                "is",
                "data.tmp.abc123 : named like an unfinished copy of data\\, but not proven one (it "
                "holds no mark of a copy): left as it is"}));
  EXPECT_TRUE(fs::exists(fs::symlink_status("user_data/rpl4/x.rpl4_821.tmp.Pipe01")));
  EXPECT_TRUE(fs::exists(fs::symlink_status("user_data/rpl4/x.rpl4_821.tmp.Link01")));
  EXPECT_EQ(ReadBytes("data.tmp.File01"), std::vector<std::uint8_t>{4});
  EXPECT_TRUE(fs::exists("user_data/story/" + cutOff));
  Backdate("user_data/story/" + cutOff, 37 * 3600);
  RemovePlayerFileLeftovers();
  EXPECT_FALSE(fs::exists("user_data/story/" + cutOff));

  // Without a user folder there is nothing to do, and nothing fails.
  cTempFolder empty;
  RemovePlayerFileLeftovers();
}

// Where locks prove nothing (a file system without locks, or one that is not local, where a lock
// taken on one machine may not be seen on another) the first start's copy, every save and the
// start's sweep go on, and the report log says once, in one line naming the folder, why and what
// follows, however many of them meet it.
TEST(Paths, AFolderWhoseLocksProveNothingIsNamedOnceInTheReport) {
  struct sCase {
    platform::LockFaultHook lock;
    std::int64_t type;
    const char* why;
  };
  const sCase cases[] = {
      {[](const std::string&, int) { return ENOLCK; }, 0xEF53,
       " : this folder's file system has no locks: saves go on without them, and what a save or "
       "copy killed in it leaves is removed only once unchanged for 36 hours on the disk's own "
       "clock"},
      {[](const std::string&, int) { return platform::kLockGivenHere; }, 0x65735546,
       " : this folder's file system is not a local one (a network disk, or one the game does not "
       "know): a lock taken there may not be seen from another machine, so what a save or copy "
       "killed in it leaves is removed only once unchanged for 36 hours on the disk's own clock"},
  };
  static std::int64_t s_type = 0;
  for (const sCase& c : cases) {
    cTempFolder folder;
    MakeDefault();
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    s_type = c.type;
    {
      cScopedGlobal answer(&platform::SetMessageBoxHandler, &Answer);
      g_answer = 6;
      cScopedGlobal locks(&platform::SetLockFaultHook, c.lock);
      cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook,
                                                       [](const std::string&) { return s_type; });
      // The start sets the notice; the guard puts back the one before when the scope ends.
      cScopedGlobal<platform::NoLocksNotice> notice(&platform::SetNoLocksNotice, nullptr);
      ReportFileSystemsWithoutLocks();
      EXPECT_EQ(CreateDefaultData(), 1);
      CreateWorkFolders();
      RemovePlayerFileLeftovers();
      for (const std::uint8_t option : {1, 2}) {
        EXPECT_TRUE(platform::ReplaceHostFile(g_PathTable[PATH_OPTION], &option, 1));
        EXPECT_EQ(ReadBytes("user_data/Option.dat"), std::vector<std::uint8_t>{option});
      }
      RemovePlayerFileLeftovers();
    }
    EXPECT_EQ(ReadLines("Report_Game.txt"),
              std::vector<std::string>{ShownHostPath(fs::current_path().string()) + "\\" + c.why});
    EXPECT_TRUE(NoWriteLeftovers("."));
    EXPECT_TRUE(NoWriteLeftovers("user_data"));
  }
}

// Without locks, what a killed save or copy left dated ahead of the disk's own clock (stamped by
// a machine whose clock is ahead) cannot be told old: it stays, and the start names it as such.
TEST(Paths, ALeftoverDatedAheadOfTheDisksClockIsNamedAsSuch) {
  cTempFolder folder;
  MakeDefault();
  fs::create_directories("user_data");
  LeaveAKilledWrite(g_PathTable[PATH_OPTION], {1, 2});
  LeaveAKilledCopy("default\\", "data\\");
  const long long fiveYears = 5LL * 365 * 24 * 60 * 60;
  for (const std::string& where : {std::string("."), std::string("user_data")})
    for (const auto& entry : fs::directory_iterator(where))
      if (entry.path().filename().string().find(".tmp.") != std::string::npos) {
        if (entry.is_directory())
          for (const auto& inside : fs::recursive_directory_iterator(entry.path()))
            Backdate(inside.path(), -fiveYears);
        Backdate(entry.path(), -fiveYears);
      }
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  {
    cScopedGlobal noLocks(&platform::SetLockFaultHook, [](const std::string&, int) { return ENOLCK; });
    RemovePlayerFileLeftovers();
  }
  const std::vector<std::string> lines = ReadLines("Report_Game.txt");
  ASSERT_EQ(lines.size(), 2u) << ReadText("Report_Game.txt");
  for (const std::string& line : lines)
    EXPECT_NE(line.find("dated later than its disk's own clock says it is now"), std::string::npos)
        << line;
  EXPECT_FALSE(NoWriteLeftovers("."));
  EXPECT_FALSE(NoWriteLeftovers("user_data"));
}
