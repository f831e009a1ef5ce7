#include "foundation/report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/close_request.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "tests/support/child_wait.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_folder.h"

TEST(Report, StartTruncatesAndLinesAreAppendedInUtf8) {
  cTempFolder folder;
  WriteBytes("Report_Game.txt", {'o', 'l', 'd', '\n'});
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  ASSERT_EQ(Report("App : ver %s", "821"), 1);
  ASSERT_EQ(ReportSystem(), 1);
  ASSERT_EQ(ReportErr("%s", "100%d エラー"), 1);
  auto lines = ReadLines("Report_Game.txt");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "App : ver 821");
  EXPECT_EQ(lines[1].rfind("OS : ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("CPU : ", 0), 0u);
  EXPECT_EQ(lines[7].rfind("HD Free : ", 0), 0u);
  EXPECT_EQ(lines.back(), "100%d \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
}

TEST(Report, RemovedLogDropsLinesWithoutRecreatingIt) {
  cTempFolder folder;
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  ::unlink("Report_Game.txt");
  EXPECT_EQ(Report("lost"), 0);
  EXPECT_TRUE(ReadBytes("Report_Game.txt").empty());
}

// A quiet scope holds back the lines of its own thread only, nested or not, and ends with it.
TEST(Report, AQuietScopeHoldsBackOnlyItsOwnThreadsLines) {
  cTempFolder folder;
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  {
    cQuietReports quiet;
    EXPECT_EQ(Report("held back"), 0);
    {
      cQuietReports inner;
      EXPECT_EQ(ReportErr("held back too"), 0);
    }
    EXPECT_EQ(Report("still held back"), 0);
    std::thread other([] { EXPECT_EQ(Report("another thread"), 1); });
    other.join();
  }
  EXPECT_EQ(Report("after"), 1);
  EXPECT_EQ(ReadLines("Report_Game.txt"), (std::vector<std::string>{"another thread", "after"}));
}

// A log that cannot be written (a read-only game folder) must not silence the boxes: the box
// is shown all the same, and its text also goes to standard error.
TEST(Report, AnErrorBoxIsShownAlsoWhenTheLogCannotBeWritten) {
  cTempFolder folder;
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  ::unlink("Report_Game.txt");
  static std::vector<std::string> boxes;
  boxes.clear();
  platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
    boxes.push_back(text);
    return platform::kAnswerOk;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReportErrBox("%s の保存に失敗！", "a.dat"), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"a.dat \xE3\x81\xAE\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xEF\xBC\x81"});
  EXPECT_NE(err.find(boxes.empty() ? "?" : boxes[0]), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The program spells the game folder in cp932, with '?' for what cp932 cannot hold; a line
// that names a file in the folder shows the folder as the host spells it, whatever its script
// or bytes (a byte that is no part of a UTF-8 character as U+FFFD), on one line (a control
// character as its picture: a line end as U+240A, DEL as U+2421).
TEST(Report, ALineShowsTheGameFolderAsTheHostSpellsIt) {
  struct sCase {
    const char* under;
    const char* shown;
  } cases[] = {
      {"Jos\xC3\xA9" "e/game", "Jos\xC3\xA9" "e/game"},
      {"games \xF0\x9F\x8E\xAE/game", "games \xF0\x9F\x8E\xAE/game"},
      {"old\xFF\xFEname/game", "old\xEF\xBF\xBD\xEF\xBF\xBDname/game"},
      {"two\nlines\x7F/game", "two\xE2\x90\x8Alines\xE2\x90\xA1/game"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.under);
    cTempFolder folder(c.under);
    ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
    const std::string file = platform::CurrentFolder() + "\\data\\a.dat";
    ASSERT_EQ(Report("%s : damaged", file.c_str()), 1);
    const std::vector<std::string> lines = ReadLines("Report_Game.txt");
    ASSERT_EQ(lines.size(), 1u);
    const std::string tail = std::string(c.shown) + "\\data\\a.dat : damaged";
    EXPECT_EQ(lines[0].rfind('/', 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].size() > tail.size() &&
                lines[0].compare(lines[0].size() - tail.size(), tail.size(), tail) == 0)
        << lines[0];
  }
}

// A fault that nothing on the screen tells of goes to standard error too, as the log shows it,
// also where the log cannot be written; a line naming a host path the program's text cannot hold
// carries the path as the host spells it, on one line.
TEST(Report, ALineForStandardErrorAlsoGoesThere) {
  cTempFolder folder;
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  const std::string path = "/home/u/T\xC3\xA9l\xC3\xA9" "chargements\n2/a\xFF.stg4";
  // 「/home/u/Téléchargements\u240A2/a\uFFFD.stg4」 : damaged
  const std::string named = "\xE3\x80\x8C/home/u/T\xC3\xA9l\xC3\xA9" "chargements\xE2\x90\x8A" "2/a\xEF\xBF\xBD.stg4"
                            "\xE3\x80\x8D : damaged";
  const std::string plain = "\xE3\x80\x8C" "a.stg4\xE3\x80\x8D : damaged";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReportHostPathStderr("「%s」 : damaged", path), 1);
  EXPECT_EQ(ReportStderr("「%s」 : %s", "a.stg4", "damaged"), 1);
  {
    cQuietReports quiet;
    EXPECT_EQ(ReportHostPathStderr("「%s」 : damaged", path), 0);
    EXPECT_EQ(ReportStderr("「%s」 : %s", "a.stg4", "damaged"), 0);
  }
  EXPECT_EQ(ReadLines("Report_Game.txt"), (std::vector<std::string>{named, plain}));
  ::unlink("Report_Game.txt");
  EXPECT_EQ(ReportHostPathStderr("「%s」 : damaged", path), 0);
  EXPECT_EQ(ReportStderr("「%s」 : %s", "a.stg4", "damaged"), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, named + "\n" + plain + "\n" + named + "\n" + plain + "\n");
}

// Two players of one game folder write into its one report log at once: every line of both is
// kept, whole.
TEST(Report, LinesOfTwoPlayersWritingAtOnceAreAllKept) {
  cTempFolder folder;
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  constexpr int kLines = 2000;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t players[2];
  for (int player = 0; player < 2; ++player) {
    players[player] = ::fork();
    ASSERT_GE(players[player], 0);
    if (players[player] == 0) {
      ::close(start[1]);
      char c;
      const bool started = ::read(start[0], &c, 1) == 0;  // both begin as the pipe closes
      int written = 0;
      for (int line = 0; line < kLines; ++line)
        written += Report("player %d line %d of the report log", player, line);
      ::_exit(started && written == kLines ? 0 : 1);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t player : players) {
    const int status = WaitForChild(player, 120000);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<std::string> expected;
  for (int player = 0; player < 2; ++player)
    for (int line = 0; line < kLines; ++line)
      expected.insert("player " + std::to_string(player) + " line " + std::to_string(line) +
                      " of the report log");
  const std::vector<std::string> lines = ReadLines("Report_Game.txt");
  const std::set<std::string> kept(lines.begin(), lines.end());
  std::size_t lost = 0, garbled = 0;
  for (const std::string& line : expected) lost += kept.count(line) == 0;
  for (const std::string& line : kept) garbled += expected.count(line) == 0;
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(garbled, 0u);
  EXPECT_EQ(lines.size(), expected.size());
}

// The first write of a run empties the error log of what an earlier run left, once in the process
// whatever ErrLogSetup does, and whether or not it could open the file; every later write is
// appended by opening the file, appending and closing it. While the log is off nothing is
// written, and ErrLogFatal still asks the game to close.
TEST(ErrLog, TheFirstWriteOfARunEmptiesItAndEveryLaterOneAppends) {
  const struct {
    const char* firstPath;  // of the run's first write
    std::vector<std::string> lines;
  } cases[] = {
      {"EC_Game.txt", {"line 1", "line 2", "line 3"}},
      {"gone\\EC_Game.txt", {"old", "line 2", "line 3"}},
  };
  for (const auto& c : cases)
    InFreshProcess([&c] {
      cTempFolder folder;
      platform::ResetCloseRequest();
      WriteBytes("EC_Game.txt", {'o', 'l', 'd', '\n'});
      ErrLogSetup(0, "EC_Game.txt");
      ErrLogFatal("while off %d", 1);
      EXPECT_EQ(platform::CloseRequestCount(), 1);
      ErrLogSetup(1, c.firstPath);
      ErrLogF("line %d", 1);
      ErrLogSetup(1, "EC_Game.txt");
      ErrLog("line 2");
      ErrLogSetup(0, "EC_Game.txt");
      ErrLog("dropped");
      ErrLogSetup(1, "EC_Game.txt");
      ErrLog("line 3");
      ErrLogSetup(0, "EC_Game.txt");
      EXPECT_EQ(ReadLines("EC_Game.txt"), c.lines) << c.firstPath;
      platform::ResetCloseRequest();
    });
}

// Two threads each write their first line of a run at once: both lines are kept, and what an
// earlier run left is gone. Each round is a fresh process, whose first write it is.
TEST(ErrLog, TheFirstLinesOfTwoThreadsWritingAtOnceAreBothKept) {
  for (int round = 0; round < 40; ++round)
    InFreshProcess([round] {
      cTempFolder folder;
      WriteBytes("EC_Game.txt", {'o', 'l', 'd', '\n'});
      ErrLogSetup(1, "EC_Game.txt");
      std::atomic<int> ready{0};
      const auto write = [&ready](int thread) {
        ++ready;
        while (ready.load() < 2) {
        }
        ErrLogF("thread %d", thread);
      };
      std::thread first(write, 0), second(write, 1);
      first.join();
      second.join();
      ErrLogSetup(0, "EC_Game.txt");
      std::vector<std::string> lines = ReadLines("EC_Game.txt");
      std::sort(lines.begin(), lines.end());
      EXPECT_EQ(lines, (std::vector<std::string>{"thread 0", "thread 1"})) << "round " << round;
    });
}
