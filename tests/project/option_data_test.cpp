#include "project/option_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "foundation/report.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
std::vector<std::string> g_Boxes;

Bytes OptionFile(int version, std::int32_t palette, std::int32_t bgm, std::int32_t volume,
                 std::int32_t rankMode, const char* name) {
  cBytes f;
  f.I32(version).I32(4).I32(palette).I32(bgm).I32(volume).I32(rankMode).I32(1).Str(name);
  return f.data;
}

class OptionDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    ASSERT_TRUE(platform::MakeHostFolder("user_data"));
  }
  cTempFolder folder;
};

TEST_F(OptionDataTest, DefaultsWithoutAFile) {
  cOptionData options;
  EXPECT_EQ(options.Load(), 0);
  EXPECT_EQ(options.m_nPalette, 0);
  EXPECT_EQ(options.m_bBgm, 1);
  EXPECT_EQ(options.m_nSeVolume, 7);
  EXPECT_EQ(options.m_nRankMode, 0);
  EXPECT_EQ(options.m_strRankName, "aaa");
  EXPECT_EQ(options.Save(), 1);
  EXPECT_EQ(ReadBytes("user_data/Option.dat"), OptionFile(821, 0, 1, 7, 0, "aaa"));
}

TEST_F(OptionDataTest, ReadAndWrittenByteForByte) {
  for (int version : {100, 821}) {
    WriteBytes("user_data/Option.dat", OptionFile(version, 23, 0, 10, 3, "xyz"));
    cOptionData options;
    ASSERT_EQ(options.Load(), 1);
    EXPECT_EQ(options.m_nPalette, 23);
    EXPECT_EQ(options.m_bBgm, 0);
    EXPECT_EQ(options.m_strRankName, "xyz");
    ASSERT_EQ(options.Save(), 1);
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), OptionFile(821, 23, 0, 10, 3, "xyz"));
  }
}

// A look at the file that fails for another reason than its absence (an input/output error of
// the disk, once) is no missing file: the options are not set back to their defaults, and no
// save writes the defaults over the user's.
TEST_F(OptionDataTest, ALookThatFailsIsNoMissingFile) {
  const Bytes mine = OptionFile(821, 23, 0, 10, 3, "xyz");
  for (const char* call : {"lstat", "stat"}) {
    WriteBytes("user_data/Option.dat", mine);
    static const char* s_call = nullptr;
    static int s_error = 0;
    s_call = call;
    s_error = EIO;
    cScopedGlobal fault(&platform::SetCallFaultHook, [](std::string_view name, std::string_view path) {
      const std::string_view file = "Option.dat";
      const bool ofFile = name == s_call && path.size() >= file.size() &&
                          path.substr(path.size() - file.size()) == file;
      return ofFile ? std::exchange(s_error, 0) : 0;
    });
    cOptionData options;
    EXPECT_EQ(options.Load(), 1) << call;
    EXPECT_EQ(s_error, 0) << call << ": no look failed";
    EXPECT_EQ(options.m_nPalette, 23) << call;
    EXPECT_EQ(options.Save(), 1) << call;
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << call;
  }
}

// A read of a good file that fails for a reason of the system (a share's stale handle, a fault of
// the disk, a refused permission) says nothing of its bytes: the report log gives the system's
// reason, never damage, and the file is kept, not written over, until it reads again. A stale
// handle is opened again by the file's name before it counts as a failure. So too for each
// call of the open, the look at what it opened included.
TEST_F(OptionDataTest, AReadThatFailsIsNoDamageAndSaysItsReason) {
  struct sCase {
    const char* call;
    int error;
    int times;  // calls that answer error, one after another
    const char* reason;  // empty: the file loads
  } cases[] = {
      {"open", ESTALE, 1, ""},
      {"read", ESTALE, 1, ""},
      {"fstat", ESTALE, 1, ""},
      {"open", ESTALE, 2, "Stale file handle"},
      {"read", ESTALE, 2, "Stale file handle"},
      {"open", EIO, 1, "Input/output error"},
      {"read", EIO, 1, "Input/output error"},
      {"open", EACCES, 1, "Permission denied"},
      // The look at what the open gave (a regular file, made to wait where it must).
      {"fcntl", EIO, 1, "Input/output error"},
      {"fcntl", ESTALE, 2, "Stale file handle"},
      {"fcntl", EINTR, 2, ""},
  };
  cScopedGlobal boxes(&platform::SetMessageBoxHandler,
                      [](const std::string& text, const std::string&, int type) {
                        g_Boxes.push_back(platform::Utf8ToCp932(text));
                        return platform::DefaultAnswer(type);
                      });
  const Bytes mine = OptionFile(821, 23, 0, 10, 3, "xyz");
  for (const sCase& c : cases) {
    const std::string what = std::string(c.call) + " " + std::strerror(c.error) + " x" +
                             std::to_string(c.times);
    WriteBytes("user_data/Option.dat", mine);
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    g_Boxes.clear();
    static const char* s_call = nullptr;
    static int s_error = 0, s_left = 0;
    s_call = c.call;
    s_error = c.error;
    s_left = c.times;
    cOptionData options;
    {
      // Calls on a descriptor name no path: only the option file's are made meanwhile.
      cScopedGlobal fault(&platform::SetCallFaultHook,
                          [](std::string_view name, std::string_view path) {
                            const std::string_view file = "Option.dat";
                            const bool ofFile =
                                path.empty() || (path.size() >= file.size() &&
                                                 path.substr(path.size() - file.size()) == file);
                            return name == s_call && ofFile && s_left > 0 ? (--s_left, s_error)
                                                                          : 0;
                          });
      EXPECT_EQ(options.Load(), *c.reason ? 0 : 1) << what;
    }
    EXPECT_EQ(s_left, 0) << what << ": not every fault was met";
    std::vector<std::string> lines = ReadLines("Report_Game.txt");
    for (std::string& line : lines) {
      line = platform::Utf8ToCp932(line);  // the log is written as the user reads it
      EXPECT_EQ(line.find("破損"), std::string::npos) << what << ": " << line;
    }
    if (!*c.reason) {
      EXPECT_TRUE(lines.empty()) << what << ": " << lines[0];
      EXPECT_EQ(options.m_nPalette, 23) << what;
      continue;
    }
    EXPECT_EQ(options.m_nPalette, 0) << what << ": the defaults stay";
    EXPECT_EQ(lines, std::vector<std::string>{std::string("user_data\\Option.dat の読み込みに失敗しました！(") +
                                              c.reason + ")"})
        << what;
    EXPECT_EQ(options.Save(), 0) << what;
    EXPECT_EQ(g_Boxes, std::vector<std::string>{
                           std::string("user_data\\Option.dat は読み込みに失敗したので上書きせずに"
                                       "残します！\n(") +
                           c.reason + ")"})
        << what;
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << what;
    // Read again once the system serves it: it is the player's, saved as any other.
    ASSERT_EQ(options.Load(), 1) << what;
    EXPECT_EQ(options.Save(), 1) << what;
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << what;
  }
}

// A read that races another machine's save through a share may come back cut short while the
// file on the disk is whole: the file is read again by its name, and only one cut short on every
// read (three of them) is damaged; a file read whole on a later read loads with no damage in the
// report log, and stays as it was.
TEST_F(OptionDataTest, AReadCutShortIsReadAgainBeforeTheFileIsCalledDamaged) {
  struct sCase {
    std::size_t end;  // where a cut read ends
    int cut;          // reads cut short, one after another
    bool loads;
  } cases[] = {
      {10, 1, true},   // inside the record
      {2, 2, true},    // inside the header
      {10, 3, false},  // on every read
  };
  const Bytes mine = OptionFile(821, 23, 0, 10, 3, "xyz");
  for (const sCase& c : cases) {
    const std::string what = "ends at " + std::to_string(c.end) + " x" + std::to_string(c.cut);
    WriteBytes("user_data/Option.dat", mine);
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    static std::size_t s_end = 0;
    static int s_left = 0, s_reads = 0;
    s_end = c.end;
    s_left = c.cut;
    s_reads = 0;
    cOptionData options;
    {
      cScopedGlobal cut(&platform::SetReadEndHook, [](const std::string& host) {
        if (host.find("Option.dat") == std::string::npos) return platform::kReadsWhole;
        ++s_reads;
        return s_left > 0 ? (--s_left, s_end) : platform::kReadsWhole;
      });
      EXPECT_EQ(options.Load(), c.loads ? 1 : 0) << what;
    }
    EXPECT_EQ(s_reads, c.loads ? c.cut + 1 : 3) << what;
    std::vector<std::string> lines = ReadLines("Report_Game.txt");
    for (std::string& line : lines) line = platform::Utf8ToCp932(line);
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << what;
    if (c.loads) {
      EXPECT_TRUE(lines.empty()) << what << ": " << lines[0];
      EXPECT_EQ(options.m_nPalette, 23) << what;
      EXPECT_EQ(options.Save(), 1) << what;
      EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << what;
      continue;
    }
    EXPECT_EQ(options.m_nPalette, 0) << what << ": the defaults stay";
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines.back(), "user_data\\Option.dat が破損しているので読み込めません！") << what;
    EXPECT_EQ(options.Save(), 0) << what << ": a damaged file is kept";
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), mine) << what;
    // Whole again: it loads and is the player's to save.
    ASSERT_EQ(options.Load(), 1) << what;
  }
}

TEST_F(OptionDataTest, ValuesOutsideTheirRangesAreClamped) {
  struct sCase {
    std::int32_t palette, bgm, volume, rankMode;
    std::int32_t wantPalette, wantBgm, wantVolume, wantRankMode;
  };
  for (const sCase& c : {sCase{24, 2, 11, 4, 23, 1, 10, 3}, sCase{-1, -1, -3, -9, 0, 1, 0, 0},
                         sCase{12, 0, 5, 2, 12, 0, 5, 2}}) {
    WriteBytes("user_data/Option.dat",
               OptionFile(821, c.palette, c.bgm, c.volume, c.rankMode, "aaa"));
    cOptionData options;
    ASSERT_EQ(options.Load(), 1);
    EXPECT_EQ(options.m_nPalette, c.wantPalette);
    EXPECT_EQ(options.m_bBgm, c.wantBgm);
    EXPECT_EQ(options.m_nSeVolume, c.wantVolume);
    EXPECT_EQ(options.m_nRankMode, c.wantRankMode);
  }
}

TEST_F(OptionDataTest, ANewerFileKeepsTheDefaultsAndIsNotOverwritten) {
  const Bytes newer = OptionFile(900, 5, 0, 2, 1, "new");
  WriteBytes("user_data/Option.dat", newer);
  cOptionData options;
  EXPECT_EQ(options.Load(), 0);
  EXPECT_EQ(options.m_nSeVolume, 7);
  EXPECT_EQ(options.Save(), 0);
  EXPECT_EQ(ReadBytes("user_data/Option.dat"), newer);
  // Nor when a look at it fails meanwhile: it may still be there.
  static int s_error = 0;
  s_error = EIO;
  cScopedGlobal fault(&platform::SetCallFaultHook, [](std::string_view name, std::string_view) {
    return name == "stat" ? std::exchange(s_error, 0) : 0;
  });
  EXPECT_EQ(options.Save(), 0);
  EXPECT_EQ(s_error, 0) << "no look failed";
  EXPECT_EQ(ReadBytes("user_data/Option.dat"), newer);
}

// A save that fails keeps its box as it always was; the report log says why: the file, the
// step that failed and the system's reason. A file the user made read-only is not replaced,
// whoever runs the game.
TEST_F(OptionDataTest, AFailedSaveKeepsItsBoxAndSaysWhyInTheLog) {
  struct sCase {
    int injected;        // errno the write of the bytes fails with, 0 for none
    bool folderInPlace;  // a folder stands where the file goes
    int readOnly;        // the mode of a file the user made read-only, -1 for none
    const char* step;
    const char* reason;
  } cases[] = {
      {ENOSPC, false, -1, "writing a temporary file for user_data\\Option.dat",
       "No space left on device"},
      {0, false, 0444, "replacing user_data\\Option.dat", "the file is read-only"},
      {0, false, 0, "replacing user_data\\Option.dat", "the file is read-only"},
      {0, true, -1, "renaming user_data\\Option.dat.tmp.", "Is a directory"},
  };
  static int injected = 0;
  cScopedGlobal fault(&platform::SetWriteFaultHook, [](const std::string&) { return injected; });
  cScopedGlobal boxes(&platform::SetMessageBoxHandler,
                      [](const std::string& text, const std::string&, int type) {
                        g_Boxes.push_back(platform::Utf8ToCp932(text));
                        return platform::DefaultAnswer(type);
                      });
  for (const sCase& c : cases) {
    injected = c.injected;
    const Bytes kept = {7, 7};
    const bool readOnly = c.readOnly >= 0;
    if (readOnly) {
      WriteBytes("user_data/Option.dat", kept);
      ASSERT_EQ(::chmod("user_data/Option.dat", static_cast<mode_t>(c.readOnly)), 0);
    }
    if (c.folderInPlace) {
      std::filesystem::remove("user_data/Option.dat");
      std::filesystem::create_directories("user_data/Option.dat");
      WriteBytes("user_data/Option.dat/keep.txt", {1});
    }
    g_Boxes.clear();
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    cOptionData options;
    EXPECT_EQ(options.Save(), 0);
    EXPECT_EQ(g_Boxes, std::vector<std::string>{"user_data\\Option.dat の保存に失敗しました！"});
    const std::vector<std::string> lines = ReadLines("Report_Game.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("user_data\\Option.dat : the file could not be written: ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(c.step), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    if (readOnly) {
      struct stat st;
      ASSERT_EQ(::stat("user_data/Option.dat", &st), 0);
      EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.readOnly);
      ::chmod("user_data/Option.dat", 0644);
      EXPECT_EQ(ReadBytes("user_data/Option.dat"), kept);
    }
  }
  EXPECT_EQ(ReadBytes("user_data/Option.dat/keep.txt"), Bytes{1});
}

}  // namespace
