// Players on several machines starting in one game folder on a file system without locks: a
// copy takes the destination's place only whole and from its own folder, and a sweep takes no
// copy under way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_file.h"
#include "platform/retried_call.h"
#include "tests/support/host_file_hooks.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Without(std::set<std::string> names, const std::set<std::string>& gone) {
  for (const std::string& name : gone) names.erase(name);
  return names;
}

// More steps than any copy of the small folders here takes.
constexpr int kMostSteps = 60;

void MakeDefault() {
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {2, 2});
  WriteBytes("default/sub/c.dat", {3, 3, 3});
}

bool WholeData() {
  return ReadBytes("data/a.dat") == std::vector<std::uint8_t>{1} &&
         ReadBytes("data/sub/b.dat") == std::vector<std::uint8_t>{2, 2} &&
         ReadBytes("data/sub/c.dat") == std::vector<std::uint8_t>{3, 3, 3};
}

}  // namespace

// Without locks, a copy killed at any one of its steps (its folder's lock, its mark, each file,
// the removal of its folder, its sweep) leaves no destination or a whole one. Its folder stays
// while young: the next copy is made beside it. Once old enough it goes, whatever the step, a
// mark made and not yet written included; nothing is named as not proven.
TEST(SharedCopy, ACopyKilledAtAnyStepLeavesNoHalfDataAndItsFolderGoesOnceOld) {
  cTempFolder folder;
  cNoLocks noLocks;
  MakeDefault();
  const auto whole = &WholeData;
  int stopAt = 1;
  bool markUnwritten = false;
  for (; stopAt <= kMostSteps && !HasFailure(); ++stopAt) {
    // An old leftover of a killed copy, for the copy's own sweep to remove.
    LeaveAKilledCopy("default", "data");
    AgeLeftovers(".");
    const std::set<std::string> old = TemporaryEntries();
    const bool killed =
        KilledAtStep(stopAt, true, [] { return platform::CopyHostFolder("default", "data"); });
    EXPECT_TRUE(!fs::exists("data") || whole()) << stopAt;
    if (!killed) {
      EXPECT_TRUE(whole());
      EXPECT_TRUE(TemporaryEntries().empty()) << stopAt;
      break;
    }
    for (const std::string& name : TemporaryEntries())
      markUnwritten |= fs::exists(name + "/copy.mark") && fs::file_size(name + "/copy.mark") == 0;
    // The next start copies beside what is young (not the old leftover the killed sweep took
    // from its name, which keeps its age).
    std::set<std::string> young;
    for (const std::string& name : Without(TemporaryEntries(), old)) {
      struct stat st;
      if (::lstat(name.c_str(), &st) == 0 && st.st_mtime > std::time(nullptr) - 3600)
        young.insert(name);
    }
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty()) << stopAt;
    if (!fs::exists("data")) {
      EXPECT_TRUE(platform::CopyHostFolder("default", "data")) << stopAt;
    }
    EXPECT_TRUE(whole()) << stopAt;
    for (const std::string& name : young) EXPECT_TRUE(fs::exists(name)) << stopAt << " " << name;
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty()) << stopAt;
    EXPECT_TRUE(TemporaryEntries().empty()) << stopAt;
    fs::remove_all("data");
  }
  EXPECT_LE(stopAt, kMostSteps) << "the copy was killed at every step";
  if (!HasFailure()) {
    EXPECT_TRUE(markUnwritten);
    EXPECT_GE(stopAt, 10);
  }
}

// A copy whose folder lost files while it was made (another's sweep took them, a file was cut
// short) never takes the destination's place: it fails, names the file, and leaves nothing.
TEST(SharedCopy, ACopyThatIsNotWholeNeverTakesThePlace) {
  cTempFolder folder;
  MakeDefault();
  static bool s_cut = false;
  static std::string s_lost;
  for (const bool cut : {false, true}) {
    s_cut = cut;
    s_lost.clear();
    cScopedGlobal<platform::CopyFaultHook> meddler(
        &platform::SetCopyFaultHook, [](const std::string&) {
          // Once a file is copied, it is lost or cut short before the next one is.
          if (!s_lost.empty()) return true;
          for (const auto& entry : fs::recursive_directory_iterator("."))
            if (entry.path().string().find("data.tmp.") != std::string::npos &&
                entry.is_regular_file() && entry.path().filename() != "copy.mark") {
              s_lost = entry.path().filename().string();
              if (s_cut)
                fs::resize_file(entry.path(), 0);
              else
                fs::remove(entry.path());
              break;
            }
          return true;
        });
    std::string failure;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure)) << cut;
    EXPECT_NE(failure.find("checking the copy"), std::string::npos) << failure;
    ASSERT_FALSE(s_lost.empty());
    EXPECT_NE(failure.find(s_lost), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists("data")) << cut;
    EXPECT_TRUE(TemporaryEntries().empty()) << cut;
  }
}

// Without locks, a sweep that finds a copy's folder old (whatever any clock says) while the copy
// is about to put its whole tree in place, and has begun removing that tree: the copy never puts
// the half-removed tree in place. It fails, and nothing of a data folder is left.
TEST(SharedCopy, ACopyIsNeverPutInPlaceWhileASweepRemovesItsTree) {
  cTempFolder folder;
  cNoLocks noLocks;
  MakeDefault();
  static int s_removed = 0;
  s_removed = 0;
  cScopedGlobal<platform::ReplaceFaultHook> meanwhile(
      &platform::SetReplaceFaultHook, [](const std::string&) {
        // Another player's sweep, which takes the folder for old, removes one file and is
        // still at work (stopped here) when the copy goes on.
        AgeLeftovers(".");
        cScopedGlobal<platform::RemovalFaultHook> slow(
            &platform::SetRemovalFaultHook, [](const std::string&) { return ++s_removed <= 1; });
        platform::RemoveCopyLeftovers("data");
        return true;
      });
  std::string failure;
  EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
  EXPECT_EQ(s_removed, 2) << "the sweep did not begin the removal";
  EXPECT_FALSE(fs::exists("data")) << failure;
  EXPECT_NE(failure.find("taken away"), std::string::npos) << failure;
}

// A copy whose folder was taken from its name meanwhile, and another folder with a whole tree put
// under that name, fails: only the copy's own folder's tree takes the destination's place.
TEST(SharedCopy, ACopyWhoseFolderWasTakenAwayNeverTakesThePlace) {
  cTempFolder folder;
  cNoLocks noLocks;
  MakeDefault();
  cScopedGlobal<platform::ReplaceFaultHook> swapped(
      &platform::SetReplaceFaultHook, [](const std::string& tree) {
        const fs::path own = fs::path(tree).parent_path();
        fs::rename(own, "elsewhere");
        fs::create_directories(own);
        fs::copy("elsewhere", own, fs::copy_options::recursive);
        WriteBytes((own / "copy/another.dat").string(), {9});
        return true;
      });
  std::string failure;
  EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
  EXPECT_NE(failure.find("taken away"), std::string::npos) << failure;
  EXPECT_FALSE(fs::exists("data"));
}

// A folder of a copy's naming holding the start of a copy's mark beside other files is not a
// copy's: it is named and kept, whatever it holds.
TEST(SharedCopy, AnUnfinishedMarkBesideOtherFilesIsNotACopys) {
  cTempFolder folder;
  fs::create_directories("data.tmp.AbC123");
  const std::string start = "An unfinished";
  WriteBytes("data.tmp.AbC123/copy.mark", std::vector<std::uint8_t>(start.begin(), start.end()));
  WriteBytes("data.tmp.AbC123/photo.jpg", {1, 2});
  AgeLeftovers(".");
  const std::vector<platform::sKeptLeftover> kept = platform::RemoveCopyLeftovers("data");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kind, platform::eEntryKind::Folder);
  EXPECT_EQ(ReadBytes("data.tmp.AbC123/photo.jpg"), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_TRUE(fs::exists("data.tmp.AbC123/copy.mark"));
}

namespace {

// File system types as statfs gives them.
constexpr std::int64_t kExt4 = 0xEF53, kTmpfs = 0x01021994, kNfs = 0x6969, kSmb = 0xFE534D42,
                       kFuse = 0x65735546, kEcryptfs = 0xF15F, kUnknown = 0x12345678;
std::int64_t g_type = 0;
std::int64_t TypeOfTest(const std::string&) { return g_type; }

}  // namespace

// A leftover no lock holds is not proven dead by that on any file system: a share's server sees
// none of its clients' locks, so on the disk that serves a folder another machine's save or copy,
// whole but not yet in place, looks just so. It stays through a save's sweep and a start's, until
// unchanged for 36 hours on the disk's clock; then it goes.
TEST(SharedCopy, NoLockAloneProvesALeftoverDeadOnAnyFileSystem) {
  cTempFolder folder;
  MakeDefault();
  cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook, &TypeOfTest);
  for (const std::int64_t fileSystem : {kExt4, kTmpfs, kNfs, kSmb, kFuse, kUnknown}) {
    SCOPED_TRACE(fileSystem);
    g_type = fileSystem;
    LeaveAKilledWrite("Save.dat", {1, 2});
    LeaveAKilledCopy("default", "data");
    const std::set<std::string> inFlight = TemporaryEntries();
    const std::uint8_t saved = 3;
    EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", &saved, 1));
    const auto save = [](const std::string& name) { return name == "Save.dat"; };
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", save).empty());
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    EXPECT_EQ(TemporaryEntries(), inFlight);
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", save).empty());
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    EXPECT_TRUE(TemporaryEntries().empty());
  }
}

// Where locks prove nothing, a copy's folder in which an entry goes while its age is read
// (another player's copy or sweep at work there) is young: it stays.
TEST(SharedCopy, ACopysFolderWhoseEntryGoesWhileItsAgeIsReadStays) {
  cTempFolder folder;
  cNoLocks noLocks;
  MakeDefault();
  LeaveAKilledCopy("default", "data");
  AgeLeftovers(".");
  static int s_walked = 0;
  s_walked = 0;
  cScopedGlobal<platform::AgeWalkHook> meanwhile(&platform::SetAgeWalkHook,
                                                 [](const std::string& path) {
                                                   if (++s_walked == 1) fs::remove_all(path);
                                                 });
  EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
  EXPECT_EQ(s_walked, 1);
  EXPECT_EQ(TemporaryEntries().size(), 1u);
}

// A fresh temporary file or folder a sweep took in the moment between its making and its lock (it
// was empty then) is made again under another name, as many times as a sweep takes it: the save
// and the copy go on, whole.
TEST(SharedCopy, AFreshNameASweepTookIsMadeAgain) {
  cTempFolder folder;
  MakeDefault();
  cScopedGlobal<platform::NamelessFileFaultHook> named(
      &platform::SetNamelessFileFaultHook, [](const std::string&) { return EOPNOTSUPP; });
  static int s_taken = 0;
  constexpr int kTimesTaken = 10;
  cScopedGlobal<platform::LockFaultHook> sweep(
      &platform::SetLockFaultHook, [](const std::string& path, int) {
        std::error_code ec;
        if (path.find(".tmp.") != std::string::npos && s_taken < kTimesTaken &&
            fs::is_empty(path, ec) && fs::remove(path, ec))
          ++s_taken;
        return 0;
      });
  s_taken = 0;
  const std::vector<std::uint8_t> bytes = {4, 5, 6};
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", bytes.data(), bytes.size(), &failure))
      << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), bytes);
  EXPECT_EQ(s_taken, kTimesTaken);
  s_taken = 0;
  EXPECT_TRUE(platform::CopyHostFolder("default", "data", &failure)) << failure;
  EXPECT_TRUE(WholeData());
  EXPECT_EQ(s_taken, kTimesTaken);
  EXPECT_TRUE(TemporaryEntries().empty());
}

// A copy is on the disk before it takes the destination's place: a flush of its file system that
// fails, or the close of a copied file that fails (where a network file system defers a write's
// error, it shows there), fails the copy with its reason, and nothing is left.
TEST(SharedCopy, ACopyWhoseFlushOrCloseFailsNeverTakesThePlace) {
  cTempFolder folder;
  MakeDefault();
  static std::string s_failing, s_previous;
  cScopedGlobal<platform::CallFaultHook> fault(
      &platform::SetCallFaultHook, [](std::string_view call, std::string_view) {
        // A copied file's close follows its mode's setting.
        const bool hit = call == s_failing && (call != "close" || s_previous == "fchmod");
        s_previous = call;
        return hit ? EIO : 0;
      });
  for (const char* call : {"syncfs", "close"}) {
    SCOPED_TRACE(call);
    s_failing = call;
    s_previous.clear();
    std::string failure;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
    EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_TRUE(TemporaryEntries().empty());
  }
}

// A copy is flushed where its data is: by one flush of its file system where that reaches the
// disk (a local one); otherwise file by file and folder by folder: where the file system's server
// is not asked by it (FUSE, a network file system, one not known), where it leaves the file system
// under it as it was (eCryptfs, a local one) and where it is refused as no
// such flush there (ENOSYS, EINVAL, EROFS). A file's flush refused so (the file system offers none
// for it) leaves the data as on the disk as it can be: the copy and a save go on, whole. A flush
// that fails (EIO) fails them, nothing taking the place.
TEST(SharedCopy, ACopyIsFlushedWhereItsDataIs) {
  cTempFolder folder;
  MakeDefault();
  WriteBytes("Save.dat", {1});
  cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook, &TypeOfTest);
  static int s_syncfs = 0, s_fsync = 0, s_syncfsCalls = 0, s_fsyncCalls = 0;
  cScopedGlobal<platform::CallFaultHook> calls(
      &platform::SetCallFaultHook, [](std::string_view call, std::string_view) {
        if (call == "syncfs") return ++s_syncfsCalls, s_syncfs;
        if (call == "fsync") return ++s_fsyncCalls, s_fsync;
        return 0;
      });
  struct sCase {
    std::int64_t type;
    int syncfs, fsync;
    bool perFile, whole;
  };
  const sCase cases[] = {
      {kExt4, 0, 0, false, true},       {kTmpfs, 0, 0, false, true},
      {kExt4, ENOSYS, 0, true, true},   {kExt4, EINVAL, 0, true, true},
      {kExt4, EROFS, 0, true, true},    {kFuse, 0, 0, true, true},
      {kNfs, 0, 0, true, true},         {kSmb, 0, 0, true, true},
      {kUnknown, 0, 0, true, true},     {kFuse, 0, EINVAL, true, true},
      {kEcryptfs, 0, 0, true, true},
      {kExt4, ENOSYS, EROFS, true, true}, {kFuse, 0, EIO, true, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " syncfs " << c.syncfs
                                    << " fsync " << c.fsync);
    g_type = c.type;
    s_syncfs = c.syncfs;
    s_fsync = c.fsync;
    s_syncfsCalls = s_fsyncCalls = 0;
    std::string failure;
    EXPECT_EQ(platform::CopyHostFolder("default", "data", &failure), c.whole) << failure;
    EXPECT_EQ(WholeData(), c.whole);
    EXPECT_TRUE(TemporaryEntries().empty());
    // Flushed one by one: the mark, the three files, and the copy's three folders (its own, the
    // tree's and sub); otherwise the mark and the file system once.
    if (c.whole) {
      EXPECT_EQ(s_fsyncCalls, c.perFile ? 7 : 1);
      EXPECT_EQ(s_syncfsCalls, c.type == kExt4 || c.type == kTmpfs ? 1 : 0);
    }
    const std::uint8_t saved = 2;
    EXPECT_EQ(platform::ReplaceHostFile("Save.dat", &saved, 1, &failure), c.whole) << failure;
    fs::remove_all("data");
  }
}
