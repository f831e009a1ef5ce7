#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <cstdint>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "tests/support/child_wait.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace {
bool Interrupt(const std::string&) { return false; }

// Folders of the copy's temporary naming beside the destination.
std::size_t CopyLeftovers(const std::string& to) {
  std::size_t n = 0;
  for (auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind(to + ".tmp.", 0) == 0) ++n;
  return n;
}

// A folder to copy: root/a.dat holding 1 and root/sub/b.dat holding 2.
void MakeSmallTree(const std::string& root) {
  std::filesystem::create_directories(root + "/sub");
  WriteBytes(root + "/a.dat", {1});
  WriteBytes(root + "/sub/b.dat", {2});
}

// The paths of what a sweep let be.
std::vector<std::string> PathsOf(const std::vector<platform::sKeptLeftover>& kept) {
  std::vector<std::string> paths;
  for (const platform::sKeptLeftover& entry : kept) paths.push_back(entry.path);
  return paths;
}

int TempFilesLeft() {
  int n = 0;
  for (auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) ++n;
  return n;
}
}  // namespace

// The writes of a replace run both ways a system makes temporary files: without a name until
// complete, and named from the start (file systems that make none without a name refuse the
// first with EOPNOTSUPP).
class ReplaceHostFiles : public ::testing::TestWithParam<bool> {
 protected:
  static int MakesNoNamelessFiles(const std::string&) { return EOPNOTSUPP; }
  cScopedGlobal<platform::NamelessFileFaultHook> m_Nameless{
      &platform::SetNamelessFileFaultHook, GetParam() ? nullptr : &MakesNoNamelessFiles};
};
INSTANTIATE_TEST_SUITE_P(Both, ReplaceHostFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Nameless" : "Named");
                         });

TEST(ReplaceHostFile, WritesThroughTemporaryFile) {
  cTempFolder folder;
  WriteBytes("Save.dat", {1, 2, 3});
  const std::uint8_t fresh[] = {9, 8};
  ASSERT_TRUE(platform::ReplaceHostFile("save.DAT", fresh, sizeof(fresh)));
  EXPECT_EQ(ReadBytes("Save.dat"), (std::vector<std::uint8_t>{9, 8}));
  EXPECT_EQ(TempFilesLeft(), 0);
}

TEST_P(ReplaceHostFiles, InterruptedWriteKeepsOldFile) {
  cTempFolder folder;
  WriteBytes("Save.dat", {1, 2, 3});
  {
    cScopedGlobal interrupt(&platform::SetReplaceFaultHook, Interrupt);
    const std::uint8_t fresh[] = {9, 8};
    EXPECT_FALSE(platform::ReplaceHostFile("Save.dat", fresh, sizeof(fresh)));
  }
  EXPECT_EQ(ReadBytes("Save.dat"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(TempFilesLeft(), 0);
}

// Guards of one hook nest: the inner one's end puts back the outer one's hook, the outer one's
// end the hook from before it (none).
TEST(ReplaceHostFile, NestedHookGuardsPutBackTheHookBeforeThem) {
  cTempFolder folder;
  const std::uint8_t b = 1;
  {
    cScopedGlobal interrupt(&platform::SetReplaceFaultHook, Interrupt);
    {
      cScopedGlobal pass(&platform::SetReplaceFaultHook, [](const std::string&) { return true; });
      EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", &b, 1));
    }
    EXPECT_FALSE(platform::ReplaceHostFile("Save.dat", &b, 1));
  }
  EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", &b, 1));
}

TEST(ReplaceHostFile, MissingFolderIsAFailure) {
  cTempFolder folder;
  const std::uint8_t b = 1;
  EXPECT_FALSE(platform::ReplaceHostFile("no\\such\\folder.dat", &b, 1));
}

// A failed write says which step failed, on which file, and the system's reason for it.
TEST_P(ReplaceHostFiles, AFailureSaysTheStepTheFileAndTheSystemsReason) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  WriteBytes("plain.dat", {1});
  fs::create_directories("Folder.dat/inside");  // a folder where the file is to go
  fs::create_directories("ro");
  ::chmod("ro", 0555);
  struct sCase {
    const char* path;
    int injected;  // errno the write of the bytes fails with, 0 for none
    const char* step;
    const char* reason;
  } cases[] = {
      {"plain.dat\\Save.dat", 0, "creating a temporary file for plain.dat\\Save.dat",
       "Not a directory"},
      {"Full.dat", ENOSPC, "writing a temporary file for Full.dat", "No space left on device"},
      {"Folder.dat", 0, "renaming Folder.dat.tmp.", "Is a directory"},
      {"ro\\Save.dat", 0, "creating a temporary file for ro\\Save.dat", "Permission denied"},
  };
  static int injected = 0;
  for (const sCase& c : cases) {
    cScopedGlobal fault(&platform::SetWriteFaultHook, [](const std::string&) { return injected; });
    // Write permission is not checked for the superuser: the read-only folder needs another.
    if (std::string(c.path).rfind("ro", 0) == 0 && ::geteuid() == 0) continue;
    injected = c.injected;
    std::string failure = "earlier";
    const std::uint8_t b = 1;
    EXPECT_FALSE(platform::ReplaceHostFile(c.path, &b, 1, &failure)) << c.path;
    EXPECT_NE(failure.find(c.step), std::string::npos) << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    EXPECT_EQ(failure.find("earlier"), std::string::npos) << failure;
  }
  EXPECT_EQ(TempFilesLeft(), 0);
  EXPECT_TRUE(fs::is_directory("Folder.dat/inside"));
  EXPECT_FALSE(fs::exists("Full.dat"));
  // A write that succeeds leaves what failure held.
  std::string failure = "untouched";
  const std::uint8_t b = 2;
  EXPECT_TRUE(platform::ReplaceHostFile("Full.dat", &b, 1, &failure));
  EXPECT_EQ(failure, "untouched");
}

// A player's file may be a link to one kept elsewhere (a synchronised folder, another disk): a
// save through it reaches the link's target, its temporary file made beside the target, and the
// link stays; the target keeps its mode, and what a killed save through the link left beside the
// target goes with the next one. A link that leads to no file, or to something that is no
// regular file, is refused with its reason, as is such a thing in the file's own place: nothing
// there changes.
TEST_P(ReplaceHostFiles, ASaveThroughALinkReachesItsTargetAndTheLinkStays) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories("elsewhere");
  WriteBytes("elsewhere/Save.dat", {1});
  ::chmod("elsewhere/Save.dat", 0640);
  fs::create_symlink("elsewhere/Save.dat", "Save.dat");
  fs::create_symlink("Save.dat", "Chain.dat");  // a link to a link
  WriteBytes("elsewhere/Abs.dat", {1});
  fs::create_symlink(fs::absolute("elsewhere/Abs.dat"), "Abs.dat");
  // A relative link in a sub-folder names its target from its own folder, never from the working
  // folder, where a file of the same name lies.
  fs::create_directories("user_data");
  WriteBytes("user_data/real.dat", {1});
  fs::create_symlink("real.dat", "user_data/Option.dat");
  WriteBytes("real.dat", {5});
  LeaveAKilledWrite("Save.dat", {7});
  AgeLeftovers("elsewhere");
  ASSERT_EQ(TempFilesLeft(), 0) << "the killed write's file is beside its target";

  const std::uint8_t fresh[] = {9, 8};
  for (const char* name : {"save.DAT", "Chain.dat", "Abs.dat", "user_data\\Option.dat"}) {
    std::string failure;
    EXPECT_TRUE(platform::ReplaceHostFile(name, fresh, sizeof(fresh), &failure))
        << name << ": " << failure;
  }
  std::error_code noLink;  // a link replaced by a file reads as none
  EXPECT_EQ(fs::read_symlink("Save.dat", noLink), "elsewhere/Save.dat");
  EXPECT_EQ(fs::read_symlink("Chain.dat", noLink), "Save.dat");
  EXPECT_TRUE(fs::is_symlink("Abs.dat"));
  EXPECT_EQ(ReadBytes("elsewhere/Save.dat"), (std::vector<std::uint8_t>{9, 8}));
  EXPECT_EQ(ReadBytes("elsewhere/Abs.dat"), (std::vector<std::uint8_t>{9, 8}));
  EXPECT_EQ(fs::read_symlink("user_data/Option.dat", noLink), "real.dat");
  EXPECT_EQ(ReadBytes("user_data/real.dat"), (std::vector<std::uint8_t>{9, 8}));
  EXPECT_EQ(ReadBytes("real.dat"), (std::vector<std::uint8_t>{5}));
  struct stat st;
  ASSERT_EQ(::stat("elsewhere/Save.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(TempFilesLeft(), 0);
  EXPECT_TRUE(NoWriteLeftovers("elsewhere"));

  ASSERT_EQ(::mkfifo("elsewhere/pipe", 0644), 0);
  ASSERT_EQ(::mkfifo("Fifo.dat", 0644), 0);
  fs::create_symlink("elsewhere/pipe", "Pipe.dat");
  fs::create_symlink("elsewhere/none.dat", "Gone.dat");
  fs::create_symlink("Loop.dat", "Loop.dat");
  const struct {
    const char* name;
    const char* failure;
  } refused[] = {
      {"Gone.dat", "replacing Gone.dat: its link leads to elsewhere\\none.dat: No such file or "
                   "directory"},
      {"Pipe.dat", "replacing Pipe.dat: its link leads to elsewhere\\pipe: not a regular file"},
      {"Fifo.dat", "replacing Fifo.dat: not a regular file"},
      {"Loop.dat", "replacing Loop.dat: Too many levels of symbolic links"},
  };
  for (const auto& c : refused) {
    std::string failure;
    EXPECT_FALSE(platform::ReplaceHostFile(c.name, fresh, sizeof(fresh), &failure)) << c.name;
    EXPECT_EQ(failure, c.failure);
  }
  EXPECT_EQ(fs::read_symlink("Gone.dat", noLink), "elsewhere/none.dat");
  EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere/none.dat")));
  EXPECT_EQ(fs::read_symlink("Pipe.dat", noLink), "elsewhere/pipe");
  EXPECT_TRUE(fs::is_fifo("elsewhere/pipe"));
  EXPECT_TRUE(fs::is_fifo("Fifo.dat"));
  EXPECT_EQ(TempFilesLeft(), 0);
  EXPECT_TRUE(NoWriteLeftovers("elsewhere"));
}

TEST(CopyHostFolder, AFailureSaysTheStepTheFileAndTheSystemsReason) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  MakeSmallTree("from");
  WriteBytes("plain.dat", {3});
  fs::create_directories("taken");
  struct sCase {
    const char* from;
    const char* to;
    bool fullDisk;  // the write of from/sub/b.dat finds the disk full
    const char* step;
    const char* reason;
  } cases[] = {
      {"from", "to", true, "writing to.tmp.", "\\copy\\sub\\b.dat: No space left on device"},
      {"from", "plain.dat\\to", false, "creating a temporary folder for plain.dat\\to",
       "Not a directory"},
      {"missing", "to", false, "missing", "No such file or directory"},
      {"plain.dat", "to", false, "plain.dat", "Not a directory"},
      {"from", "taken", false, "taken", "File exists"},
  };
  static bool fullDisk = false;
  cScopedGlobal fault(&platform::SetWriteFaultHook, [](const std::string& file) {
    return fullDisk && file.find("b.dat") != std::string::npos ? ENOSPC : 0;
  });
  for (const sCase& c : cases) {
    fullDisk = c.fullDisk;
    std::string failure;
    EXPECT_FALSE(platform::CopyHostFolder(c.from, c.to, &failure)) << c.from << " " << c.to;
    EXPECT_NE(failure.find(c.step), std::string::npos) << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
  }
  EXPECT_FALSE(fs::exists("to"));
  EXPECT_EQ(CopyLeftovers("to"), 0u);
}

TEST(ReadHostFile, ReportsMissingAndTooLarge) {
  cTempFolder folder;
  std::vector<std::uint8_t> out{7};
  EXPECT_EQ(platform::ReadHostFile("none.dat", out, 100), platform::eReadResult::CannotOpen);
  WriteBytes("big.dat", std::vector<std::uint8_t>(200, 1));
  EXPECT_EQ(platform::ReadHostFile("BIG.dat", out, 100), platform::eReadResult::TooLarge);
  EXPECT_EQ(out, std::vector<std::uint8_t>{7});
  EXPECT_EQ(platform::ReadHostFile("big.dat", out, 1000), platform::eReadResult::Ok);
  EXPECT_EQ(out.size(), 200u);
  ::mkdir("folder", 0755);
  EXPECT_EQ(platform::ReadHostFile("folder", out, 1000), platform::eReadResult::CannotOpen);
}

// A named pipe where a file is expected is refused at once, as a folder is, whatever the mode:
// opening it would wait for a writer (or a reader) that never comes. The checks run in a child
// that an alarm ends, so that a wait fails the test instead of holding it for good.
TEST(ReadHostFile, APipeInPlaceOfAFileIsRefusedAtOnce) {
  cTempFolder folder;
  ASSERT_EQ(::mkfifo("System.dat", 0644), 0);
  EXPECT_EXIT(
      {
        ::alarm(60);
        std::vector<std::uint8_t> out{7};
        bool ok =
            platform::ReadHostFile("system.DAT", out, 1000) == platform::eReadResult::CannotOpen &&
            out == std::vector<std::uint8_t>{7};
        for (const char* mode : {"rb", "r+", "w", "a"}) {
          FILE* f = platform::OpenHostFile("System.dat", mode);
          ok = ok && !f;
          if (f) std::fclose(f);
        }
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  struct stat st;
  ASSERT_EQ(::stat("System.dat", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // refused, not replaced
  // An ordinary file opens in every mode and reads as it should after the check.
  WriteBytes("plain.dat", {1, 2, 3});
  FILE* f = platform::OpenHostFile("plain.dat", "a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fputc(4, f), 4);
  EXPECT_EQ(std::fclose(f), 0);
  std::vector<std::uint8_t> out;
  EXPECT_EQ(platform::ReadHostFile("plain.dat", out, 100), platform::eReadResult::Ok);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  f = platform::OpenHostFile("new.txt", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_GE(std::fputs("x", f), 0);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(ReadText("new.txt"), "x");
}

// A file that cannot be opened leaves its reason in errno, as fopen does: the system's, or, for
// what is there in place of a regular file and is refused, that it is a folder or no file.
TEST(OpenHostFile, ARefusalLeavesItsReasonInErrno) {
  cTempFolder folder;
  ASSERT_EQ(::mkdir("Folder.dat", 0755), 0);
  ASSERT_EQ(::mkfifo("Pipe.dat", 0644), 0);
  struct sCase {
    const char* path;
    const char* mode;
    int error;
  } cases[] = {
      {"missing.dat", "rb", ENOENT},   {"folder.DAT", "rb", EISDIR},  {"Folder.dat", "r+", EISDIR},
      {"pipe.dat", "rb", EINVAL},      {"\\dev\\null", "rb", EINVAL}, {"\\dev\\null", "a", EINVAL},
      {"missing\\a.dat", "w", ENOENT},
  };
  for (const sCase& c : cases) {
    errno = 0;
    FILE* f = platform::OpenHostFile(c.path, c.mode);
    EXPECT_EQ(f, nullptr) << c.path << " " << c.mode;
    if (f) std::fclose(f);
    EXPECT_EQ(errno, c.error) << c.path << " " << c.mode << ": " << std::strerror(errno);
  }
}

TEST(CopyHostFolder, CopiesTheTreeAndLeavesNothingOnFailure) {
  cTempFolder folder;
  std::filesystem::create_directories("from/sub/deeper");
  WriteBytes("from/a.dat", {1, 2, 3});
  WriteBytes("from/sub/deeper/b.dat", {4});
  WriteBytes("outside.dat", {9});
  std::filesystem::create_symlink("../outside.dat", "from/link.dat");

  ASSERT_TRUE(platform::CopyHostFolder("FROM\\", "to\\"));
  EXPECT_EQ(ReadBytes("to/a.dat"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadBytes("to/sub/deeper/b.dat"), (std::vector<std::uint8_t>{4}));
  EXPECT_TRUE(std::filesystem::is_symlink("to/link.dat"));   // a link, never followed
  EXPECT_FALSE(platform::CopyHostFolder("from\\", "to\\"));  // the destination exists

  static int files = 0;
  files = 0;
  {
    cScopedGlobal fault(&platform::SetCopyFaultHook,
                        [](const std::string&) { return ++files < 2; });
    EXPECT_FALSE(platform::CopyHostFolder("from\\", "half\\"));
  }
  EXPECT_EQ(files, 2);
  // Neither the destination nor the temporary copy is left.
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(".")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // from, to, outside.dat
  EXPECT_FALSE(platform::CopyHostFolder("missing\\", "x\\"));
}

// Each file is copied whole, every byte of it however large, with its mode (other players on a
// shared folder read what the game's own mode lets them).
TEST(CopyHostFolder, CopiesEveryByteAndTheModeOfEachFile) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  const std::pair<std::size_t, mode_t> files[] = {
      {0, 0644}, {1, 0600}, {65535, 0640}, {65536, 0755}, {65537, 0444}, {300001, 0664}};
  fs::create_directories("from/sub");
  for (const auto& [size, mode] : files) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
    const std::string name = "from/sub/" + std::to_string(size) + ".dat";
    WriteBytes(name, bytes);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
  }
  std::string failure;
  ASSERT_TRUE(platform::CopyHostFolder("from", "to", &failure)) << failure;
  for (const auto& [size, mode] : files) {
    const std::string name = std::to_string(size) + ".dat";
    EXPECT_EQ(ReadBytes("to/sub/" + name), ReadBytes("from/sub/" + name)) << name;
    struct stat st;
    ASSERT_EQ(::stat(("to/sub/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
  }
}

// Files of a write's temporary naming beside Save.dat in the current folder.
std::set<std::string> SaveTemps() {
  std::set<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("Save.dat.tmp.", 0) == 0)
      names.insert(entry.path().filename().string());
  return names;
}

// A kill during a write leaves the temporary file (or folder) behind: the next write of that
// file removes what proves to be a killed write of its own, and nothing else: not another
// file's leftover, not a name that merely looks alike (a user's backup of that naming stays
// byte for byte), not a temporary file another write of the same file is still filling.
TEST_P(ReplaceHostFiles, TheNextWriteRemovesLeftoversOfAKilledOne) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  // Two killed writes of the same bytes leave two files.
  LeaveAKilledWrite("Save.dat", {1});
  LeaveAKilledWrite("Save.dat", {1});
  LeaveAKilledWrite("Save.dat", {1, 2});
  ASSERT_EQ(SaveTemps().size(), 3u);
  const std::vector<std::string> kept = {
      "Save.dat.tmp.backup",  "Save.dat.tmp.a1B2c3",    "Save.dat.tmp.ZZZZZZ",
      "notes.tmp.abc",        "notes.tmp.abcdefg",      "x.tmp.ab-c12",
      "notes.tmp.abcdef.txt", "tmp.abcdef",             "sub.tmp.abcdef",
      "Option.dat.tmp.ZZZZZZ", "thesis.docx.tmp.a1B2c3", "Save.dat.bak.tmp.abcdef",
      "OldSave.dat.tmp.abcdef", "Save.dat.tmp.tmp.abcdef"};
  for (const std::string& name : kept)
    if (name == "sub.tmp.abcdef")
      fs::create_directory(name);  // a folder is not a file's leftover
    else
      WriteBytes(name, {1});  // the bytes of a killed write, not under its name
  fs::create_directory("other");
  LeaveAKilledWrite("other\\Save.dat", {3});  // another folder: written later, not now
  // The killed writes are old enough on the disk's clock to be proven dead.
  AgeLeftovers(".");
  AgeLeftovers("other");

  // A write of the same file while this one still fills its temporary file keeps that file.
  static std::string inFlight;
  inFlight.clear();
  {
    cScopedGlobal meanwhile(&platform::SetReplaceFaultHook, [](const std::string& temp) {
      inFlight = temp;
      const std::uint8_t b = 5;
      platform::SetReplaceFaultHook(nullptr);  // the other write goes through at once
      EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", &b, 1));
      EXPECT_TRUE(std::filesystem::exists(temp));
      return true;
    });
    const std::uint8_t fresh[] = {9};
    ASSERT_TRUE(platform::ReplaceHostFile("Save.dat", fresh, sizeof(fresh)));
  }
  EXPECT_FALSE(inFlight.empty());
  EXPECT_EQ(SaveTemps(), (std::set<std::string>{"Save.dat.tmp.backup", "Save.dat.tmp.a1B2c3",
                                                "Save.dat.tmp.ZZZZZZ", "Save.dat.tmp.tmp.abcdef"}));
  for (const std::string& name : kept)
    if (name != "sub.tmp.abcdef") {
      EXPECT_EQ(ReadBytes(name), std::vector<std::uint8_t>{1}) << name;
    }
  EXPECT_EQ(fs::directory_iterator("other")->path().filename().string().rfind("Save.dat.tmp.", 0),
            0u);
  EXPECT_EQ(ReadBytes("Save.dat"), std::vector<std::uint8_t>{9});
  // The start's sweep names what it lets be, and takes the killed write of another folder.
  const std::vector<std::string> named = PathsOf(
      platform::RemoveWriteLeftovers("", [](const std::string& name) { return name == "Save.dat"; }));
  EXPECT_EQ((std::set<std::string>(named.begin(), named.end())),
            (std::set<std::string>{"Save.dat.tmp.backup", "Save.dat.tmp.a1B2c3",
                                   "Save.dat.tmp.ZZZZZZ"}));
  EXPECT_EQ(named.size(), 3u);
  EXPECT_TRUE(platform::RemoveWriteLeftovers("other", [](const std::string&) { return true; })
                  .empty());
  EXPECT_TRUE(fs::is_empty("other"));

  // The copy of a folder: a killed copy's temporary folder goes with the next copy; a user's
  // folder of that naming stays.
  fs::create_directories("from/database");
  WriteBytes("from/a.dat", {1});
  WriteBytes("from/database/b.dat", {2});
  LeaveAKilledCopy("from", "data");
  AgeLeftovers(".");
  EXPECT_EQ(CopyLeftovers("data"), 1u);
  fs::create_directories("data.tmp.abc123/sub");
  WriteBytes("data.tmp.abc123/sub/thesis.odt", {7});
  ASSERT_TRUE(platform::CopyHostFolder("from", "data"));
  EXPECT_EQ(CopyLeftovers("data"), 1u);
  EXPECT_EQ(ReadBytes("data.tmp.abc123/sub/thesis.odt"), std::vector<std::uint8_t>{7});
  EXPECT_TRUE(fs::exists("sub.tmp.abcdef"));  // not the copy's own name
  EXPECT_TRUE(fs::exists("thesis.docx.tmp.a1B2c3"));
  EXPECT_EQ(ReadBytes("data/a.dat"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(ReadBytes("data/database/b.dat"), std::vector<std::uint8_t>{2});
}

// The start's sweep removes a copy's folder only when the copy's own mark shows it is one, or
// when it is empty: the leftovers of killed copies go, with everything in them; a folder of that
// naming the user made with something in it, or one merely holding a file of the mark's name,
// stays untouched and is named.
TEST(RemoveCopyLeftovers, RemovesOnlyTheFoldersOfKilledCopies) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories("default/bmp");
  WriteBytes("default/System.dat", {1});
  WriteBytes("default/bmp/a.bmp", {2});
  WriteBytes("default/bmp/b.bmp", {3});
  LeaveAKilledCopy("default", "data");
  LeaveAKilledCopy("default\\", "data\\");
  ASSERT_EQ(CopyLeftovers("data"), 2u);
  fs::create_directories("data.tmp.abc123/sub");
  WriteBytes("data.tmp.abc123/sub/thesis.odt", {4, 5});
  fs::create_directories("data.tmp.EMPTY0");
  fs::create_directories("data.tmp.Marked");
  for (const char* name : {"copy.mark", ".copy.mark", "mark", "in-progress"})
    WriteBytes(std::string("data.tmp.Marked/") + name, {6});
  const std::set<std::string> users = {"data.tmp.abc123", "data.tmp.Marked"};
  AgeLeftovers(".");

  const std::vector<std::string> kept = PathsOf(platform::RemoveCopyLeftovers("data\\"));
  EXPECT_EQ((std::set<std::string>(kept.begin(), kept.end())), users);
  EXPECT_EQ(kept.size(), users.size());
  EXPECT_EQ(CopyLeftovers("data"), 2u);
  EXPECT_EQ(ReadBytes("data.tmp.abc123/sub/thesis.odt"), (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(ReadBytes("data.tmp.Marked/copy.mark"), std::vector<std::uint8_t>{6});
  EXPECT_FALSE(fs::exists("data.tmp.EMPTY0"));  // nothing in it to lose
  EXPECT_FALSE(fs::exists("data"));
}

// A removal of a copy's folder stopped at any one of its steps, as a kill would stop it, leaves
// what the next start's sweep removes: the tree goes first, then the mark, then the folder. The
// same for the copy's own removal of its folder once the tree took its place. A user's folder
// of that naming stays byte for byte throughout.
TEST(RemoveCopyLeftovers, ARemovalStoppedAtAnyStepIsFinishedByTheNextStart) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories("default/bmp/deep");
  WriteBytes("default/System.dat", {1});
  WriteBytes("default/bmp/a.bmp", {2});
  WriteBytes("default/bmp/deep/b.bmp", {3});
  fs::create_directories("data.tmp.User01");
  WriteBytes("data.tmp.User01/notes.txt", {8, 9});
  static int steps = 0, stopAt = 0;
  static std::vector<std::string> removed;
  auto stopping = [](const std::string& path) {
    removed.push_back(fs::path(path).filename().string());
    return ++steps < stopAt;
  };
  auto userFolderKept = [] {
    EXPECT_EQ(ReadBytes("data.tmp.User01/notes.txt"), (std::vector<std::uint8_t>{8, 9}));
    EXPECT_EQ(std::distance(fs::directory_iterator("data.tmp.User01"), fs::directory_iterator()),
              1);
  };
  for (const bool ownRemoval : {false, true}) {
    for (stopAt = 1;; ++stopAt) {
      steps = 0;
      removed.clear();
      if (!ownRemoval) {
        LeaveAKilledCopy("default", "data");
        AgeLeftovers(".");
      }
      {
        cScopedGlobal stop(&platform::SetRemovalFaultHook, stopping);
        if (ownRemoval)
          ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
        else
          platform::RemoveCopyLeftovers("data");
      }
      const bool finished = steps < stopAt;
      // The next start, once what was left is old.
      AgeLeftovers(".");
      EXPECT_EQ(PathsOf(platform::RemoveCopyLeftovers("data")),
                std::vector<std::string>{"data.tmp.User01"})
          << stopAt;
      EXPECT_EQ(CopyLeftovers("data"), 1u) << stopAt;
      userFolderKept();
      if (ownRemoval) {
        EXPECT_EQ(ReadBytes("data/bmp/deep/b.bmp"), std::vector<std::uint8_t>{3});
        fs::remove_all("data");
      }
      if (finished) {
        // The mark went second to last, the folder last.
        ASSERT_GE(removed.size(), 2u);
        EXPECT_EQ(removed[removed.size() - 2], "copy.mark");
        EXPECT_EQ(removed.back().rfind("data.tmp.", 0), 0u);
        break;
      }
    }
    EXPECT_GE(stopAt, ownRemoval ? 3 : 5);  // every step was stopped at once
  }
}

// Another start's copy under way is let be by this start's sweep: the copy then finishes.
TEST(RemoveCopyLeftovers, ACopyUnderWayInAnotherProcessIsLetBe) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  fs::create_directories("default");
  WriteBytes("default/System.dat", {1});
  WriteBytes("default/Other.dat", {2});
  // Halfway through the copy the other start sweeps; then the copy goes on.
  cPausedCopy copy([] { return platform::CopyHostFolder("default", "data"); });
  ASSERT_TRUE(copy.Halfway());
  EXPECT_EQ(CopyLeftovers("data"), 1u);
  EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
  EXPECT_EQ(CopyLeftovers("data"), 1u);
  EXPECT_TRUE(copy.Finish());
  EXPECT_EQ(ReadBytes("data/Other.dat"), std::vector<std::uint8_t>{2});
  EXPECT_EQ(CopyLeftovers("data"), 0u);
}

// The bytes one writer saves in one round: whole, they tell who wrote them and when.
std::vector<std::uint8_t> SavedBytes(int writer, int round) {
  std::vector<std::uint8_t> bytes(3000 + static_cast<std::size_t>(round % 7) * 500);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(writer * 31 + round * 7 + static_cast<int>(i));
  bytes[0] = static_cast<std::uint8_t>(writer);
  bytes[1] = static_cast<std::uint8_t>(round);
  bytes[2] = static_cast<std::uint8_t>(round >> 8);
  return bytes;
}

bool Whole(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 3 &&
         bytes == SavedBytes(bytes[0], bytes[1] | (bytes[2] << 8));
}

// Two players in one folder save the same file in turn, as fast as they can: neither write
// fails for the other's, and the file is always one save, whole.
TEST_P(ReplaceHostFiles, TwoWritersOfOneFileInOneFolderNeverFailEachOther) {
  cTempFolder folder;
  constexpr int kRounds = 300;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<std::uint8_t> bytes = SavedBytes(w, round);
        if (!platform::ReplaceHostFile("Save.dat", bytes.data(), bytes.size())) ++failures;
        std::vector<std::uint8_t> read;
        if (platform::ReadHostFile("Save.dat", read, 1 << 20) != platform::eReadResult::Ok ||
            !Whole(read))
          ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t writer : writers) {
    const int status = WaitForChild(writer, 300000);
    if (status == -1) ::kill(writer, SIGKILL);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_TRUE(Whole(ReadBytes("Save.dat")));
  EXPECT_TRUE(SaveTemps().empty());
}

// A file whose owner may not write it is the user's to keep, whoever runs the game (the tests
// may run as the superuser): it is not replaced, and the failure says so. A replaced file keeps
// its mode; a new one gets the mode the umask gives.
TEST_P(ReplaceHostFiles, AReadOnlyFileStaysAndModesAreKept) {
  cTempFolder folder;
  struct sCase {
    int mode;  // of the file before, -1 for none
    mode_t umask;
    bool replaced;
    int after;
  } cases[] = {
      {-1, 022, true, 0644}, {-1, 077, true, 0600}, {0640, 022, true, 0640},
      {0600, 0, true, 0600}, {0200, 022, true, 0200}, {0444, 022, false, 0444},
      {0, 022, false, 0},    {0555, 0, false, 0555},
  };
  for (const sCase& c : cases) {
    ::unlink("Save.dat");
    if (c.mode >= 0) {
      WriteBytes("Save.dat", {1, 2});
      ASSERT_EQ(::chmod("Save.dat", static_cast<mode_t>(c.mode)), 0);
    }
    const mode_t before = ::umask(c.umask);
    std::string failure;
    const std::uint8_t fresh[] = {9};
    const bool ok = platform::ReplaceHostFile("Save.dat", fresh, 1, &failure);
    ::umask(before);
    EXPECT_EQ(ok, c.replaced) << c.mode;
    struct stat st;
    ASSERT_EQ(::stat("Save.dat", &st), 0);
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.after) << c.mode;
    ::chmod("Save.dat", 0644);
    const std::vector<std::uint8_t> now = ReadBytes("Save.dat");
    EXPECT_EQ(now, (c.replaced ? std::vector<std::uint8_t>{9} : std::vector<std::uint8_t>{1, 2}))
        << c.mode;
    if (!c.replaced) {
      EXPECT_EQ(failure, "replacing Save.dat: the file is read-only");
    }
    EXPECT_EQ(TempFilesLeft(), 0);
  }
}

// A replay is saved into a folder the user chose, among other programs' files: their temporary
// files stay, whatever their name.
TEST(ReplaceHostFile, AnotherProgramsTemporaryFileBesideASavedReplayStays) {
  cTempFolder folder;
  WriteBytes("thesis.docx.tmp.a1B2c3", {1, 2});
  const std::uint8_t replay[] = {7};
  ASSERT_TRUE(platform::ReplaceHostFile("Run__2026__12_11__18_00.rpl4_821", replay, 1));
  EXPECT_EQ(ReadBytes("thesis.docx.tmp.a1B2c3"), (std::vector<std::uint8_t>{1, 2}));
}

// Where the system makes no file without a name (EOPNOTSUPP, and the EISDIR and EINVAL of older
// kernels) the save falls back to a temporary file named from the start; any other refusal (a
// folder the user may not write, a full disk) fails the save with the system's reason, before
// anything is made and with the old file as it was.
TEST(ReplaceHostFile, ARefusedNamelessFileFallsBackOnlyWhereTheSystemMakesNone) {
  cTempFolder folder;
  struct sCase {
    int error;
    bool fallsBack;
  } cases[] = {{EOPNOTSUPP, true}, {EISDIR, true},  {EINVAL, true}, {EACCES, false},
               {ENOSPC, false},    {EROFS, false},  {EMFILE, false}, {EIO, false}};
  static int refusal = 0;
  static bool written = false, namedWhileWritten = false;
  cScopedGlobal nameless(&platform::SetNamelessFileFaultHook,
                         [](const std::string&) { return refusal; });
  cScopedGlobal write(&platform::SetWriteFaultHook, [](const std::string&) {
    written = true;
    namedWhileWritten = !SaveTemps().empty();
    return 0;
  });
  for (const sCase& c : cases) {
    WriteBytes("Save.dat", {1});
    refusal = c.error;
    written = namedWhileWritten = false;
    std::string failure;
    const std::uint8_t fresh = 2;
    EXPECT_EQ(platform::ReplaceHostFile("Save.dat", &fresh, 1, &failure), c.fallsBack)
        << c.error << " " << failure;
    if (c.fallsBack) {
      EXPECT_EQ(ReadBytes("Save.dat"), std::vector<std::uint8_t>{2}) << c.error;
      EXPECT_TRUE(written && namedWhileWritten) << c.error;
    } else {
      EXPECT_EQ(failure, "creating a temporary file for Save.dat: " +
                             std::generic_category().message(c.error));
      EXPECT_EQ(ReadBytes("Save.dat"), std::vector<std::uint8_t>{1}) << c.error;
      EXPECT_FALSE(written) << c.error;
    }
    EXPECT_EQ(TempFilesLeft(), 0) << c.error;
  }
}

// File system types as statfs gives them.
constexpr std::int64_t kExt4 = 0xEF53, kNfs = 0x6969, kFuse = 0x65735546;

// An exclusive lock on NFS (with its lock service): refused (EBADF) for what is open only for
// reading.
int NfsLock(const std::string&, int fd) {
  return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

// Where locks prove nothing (a file system without locks: ENOLCK, EOPNOTSUPP; one that is not
// local, whose locks another machine may not see, or that asks for a file open for writing) every
// save and the first start's copy go on, the leftovers of killed ones still go once old, nothing
// of a temporary name is left, and the notice names that file system once, with why. A lock that
// fails for another reason fails the save or copy with that reason, and what was made for it goes.
TEST_P(ReplaceHostFiles, WhereLocksProveNothingSavesAndCopiesGoOnAndLeaveNothing) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  MakeSmallTree("default");
  static std::vector<std::pair<std::string, platform::eLocksProveNothing>> notices;
  static platform::LockFaultHook s_lock = nullptr;
  static std::int64_t s_type = 0;
  cScopedGlobal locks(&platform::SetLockFaultHook,
                      [](const std::string& path, int fd) { return s_lock ? s_lock(path, fd) : 0; });
  cScopedGlobal type(&platform::SetFileSystemTypeHook,
                     [](const std::string&) { return s_type; });
  using enum platform::eLocksProveNothing;
  struct sCase {
    const char* what;
    platform::LockFaultHook lock;
    std::int64_t type;
    platform::eLocksProveNothing why;
  };
  const sCase cases[] = {
      {"no locks (ENOLCK)", [](const std::string&, int) { return ENOLCK; }, kExt4, NoLocks},
      {"no locks (EOPNOTSUPP)", [](const std::string&, int) { return EOPNOTSUPP; }, kExt4,
       NoLocks},
      {"FUSE: every lock given, nothing held",
       [](const std::string&, int) { return platform::kLockGivenHere; }, kFuse, NotLocal},
      {"NFS", &NfsLock, kNfs, NotLocal},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    notices.clear();
    // Set anew for each file system's turn: setting it forgets which were met.
    cScopedGlobal notice(&platform::SetNoLocksNotice,
                         [](const std::string& folder, platform::eLocksProveNothing why) {
                           notices.emplace_back(folder, why);
                         });
    s_lock = c.lock;
    s_type = c.type;
    LeaveAKilledWrite("Save.dat", {7});
    LeaveAKilledCopy("default", "data");
    for (std::uint8_t round = 0; round < 3; ++round) {
      std::string failure;
      EXPECT_TRUE(platform::ReplaceHostFile("Save.dat", &round, 1, &failure)) << failure;
      EXPECT_EQ(ReadBytes("Save.dat"), std::vector<std::uint8_t>{round});
    }
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    std::string failure;
    EXPECT_TRUE(platform::CopyHostFolder("default", "data", &failure)) << failure;
    EXPECT_EQ(ReadBytes("data/sub/b.dat"), std::vector<std::uint8_t>{2});
    // What the killed ones left goes once it is old enough to be proven dead.
    EXPECT_EQ(TempFilesLeft(), 2);
    AgeLeftovers(".");
    EXPECT_TRUE(platform::RemoveWriteLeftovers("", [](const std::string& name) {
                  return name == "Save.dat";
                }).empty());
    EXPECT_TRUE(platform::RemoveCopyLeftovers("data").empty());
    EXPECT_TRUE(NoWriteLeftovers("."));
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, platform::eLocksProveNothing>>{
                           {platform::CurrentFolder() + "\\", c.why}}));
    fs::remove_all("data");
  }
  s_type = kExt4;
  static int lockError = EIO;
  s_lock = [](const std::string&, int) { return lockError; };
  const std::uint8_t fresh = 9;
  std::string failure;
  EXPECT_FALSE(platform::ReplaceHostFile("Save.dat", &fresh, 1, &failure));
  EXPECT_NE(failure.find("Save.dat: Input/output error"), std::string::npos) << failure;
  EXPECT_EQ(ReadBytes("Save.dat"), std::vector<std::uint8_t>{2});
  failure.clear();
  EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
  EXPECT_NE(failure.find("data: Input/output error"), std::string::npos) << failure;
  EXPECT_FALSE(fs::exists("data"));
  EXPECT_TRUE(NoWriteLeftovers("."));
}

// Everything of a leftover's naming that a sweep lets be is named, with what it is: a file that
// does not prove to be a killed write's own, and whatever is not a file (for a copy's naming:
// whatever is not a folder). Nothing of it is touched.
TEST(RemoveWriteLeftovers, NamesEverythingOfTheNamingItLetsBeWithWhatItIs) {
  cTempFolder folder;
  namespace fs = std::filesystem;
  using platform::eEntryKind;
  fs::create_directories("default");
  const auto socketAt = [](const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  };
  WriteBytes("Save.dat.tmp.backup", {1});
  fs::create_directory("Save.dat.tmp.Folder");
  fs::create_symlink("Save.dat", "Save.dat.tmp.Link01");
  ASSERT_EQ(::mkfifo("Save.dat.tmp.Pipe01", 0644), 0);
  socketAt("Save.dat.tmp.Sock01");
  WriteBytes("data.tmp.File01", {2});
  fs::create_directory_symlink("default", "data.tmp.Link01");
  ASSERT_EQ(::mkfifo("data.tmp.Pipe01", 0644), 0);
  socketAt("data.tmp.Sock01");
  const std::map<std::string, eEntryKind> writes = {
      {"Save.dat.tmp.backup", eEntryKind::File},  {"Save.dat.tmp.Folder", eEntryKind::Folder},
      {"Save.dat.tmp.Link01", eEntryKind::Link},  {"Save.dat.tmp.Pipe01", eEntryKind::Pipe},
      {"Save.dat.tmp.Sock01", eEntryKind::Socket}};
  const std::map<std::string, eEntryKind> copies = {{"data.tmp.File01", eEntryKind::File},
                                                    {"data.tmp.Link01", eEntryKind::Link},
                                                    {"data.tmp.Pipe01", eEntryKind::Pipe},
                                                    {"data.tmp.Sock01", eEntryKind::Socket}};
  const auto kinds = [](const std::vector<platform::sKeptLeftover>& kept) {
    std::map<std::string, eEntryKind> found;
    for (const platform::sKeptLeftover& entry : kept) found[entry.path] = entry.kind;
    EXPECT_EQ(found.size(), kept.size());
    return found;
  };
  // A file of the naming is told only once old: until then it may be a write under way.
  AgeLeftovers(".");
  for (int sweep = 0; sweep < 2; ++sweep) {
    EXPECT_EQ(kinds(platform::RemoveWriteLeftovers(
                  "", [](const std::string& name) { return name == "Save.dat"; })),
              writes);
    EXPECT_EQ(kinds(platform::RemoveCopyLeftovers("data")), copies);
  }
  for (const auto& named : {writes, copies})
    for (const auto& [name, kind] : named) EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
  EXPECT_EQ(ReadBytes("Save.dat.tmp.backup"), std::vector<std::uint8_t>{1});
}
