#include "foundation/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/report.h"
#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "platform/thread_messages.h"
#include "tests/support/temp_folder.h"

namespace {

struct sShown {
  std::string text, caption;
  int type;
  std::uint32_t thread;
};
std::vector<sShown> g_shown;
int g_answer = IDOK;

int FakeBox(const std::string& text, const std::string& caption, int type) {
  g_shown.push_back({text, caption, type, platform::CurrentThreadId()});
  return g_answer;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    g_answer = IDOK;
    platform::SetMessageBoxHandler(&FakeBox);
    ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    SetDeviceBoxHook(nullptr);
    platform::LeaveMainThread();
  }
  cTempFolder m_folder;
};

}  // namespace

TEST_F(MessageBoxTest, ErrorBoxesAndTheOutOfMemoryStop) {
  EXPECT_EQ(ErrBoxF("file %s: %d", "a.dat", 3), IDOK);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].caption, platform::Cp932ToUtf8("エラー"));
  EXPECT_EQ(g_shown[0].text, "file a.dat: 3");
  EXPECT_EQ(g_shown[0].type, MB_OK);

  ErrLogSetup(0, "EC_Game.txt");
  EXPECT_EQ(ErrBoxDebugF("hidden %d", 1), 0);
  EXPECT_EQ(g_shown.size(), 1u);

  platform::ResetCloseRequest();
  OutOfMemory();
  EXPECT_EQ(g_shown.back().text, platform::Cp932ToUtf8("メモリが不足しています！"));
  EXPECT_EQ(platform::CloseRequestCount(), 1);
  platform::ResetCloseRequest();
}

TEST_F(MessageBoxTest, AskedOnAnotherThreadTheMainThreadShowsIt) {
  platform::BecomeMainThread();
  g_answer = IDNO;
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = MesBox("question", "title", MB_YESNO); });
  // Served however slowly the machine runs; one not served in a minute never will be, and
  // shut-down then frees the worker (with the default answer) instead of hanging the test.
  const std::uint64_t start = platform::MonotonicMs();
  while (answer == 0 && platform::MonotonicMs() - start < 60000) platform::WaitThreadMessage(1);
  if (answer == 0) platform::BeginShutdown();
  worker.join();
  platform::ResetShutdown();
  EXPECT_EQ(answer, IDNO);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].thread, platform::CurrentThreadId());

  // Once the main thread no longer serves, the box answers as its default button would.
  platform::BeginShutdown();
  std::thread([&] { answer = MesBox("late", "title", MB_YESNO); }).join();
  platform::ResetShutdown();
  EXPECT_EQ(answer, IDYES);
  EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(MessageBoxTest, WithoutADisplayTheLogGetsTheTextAndTheDefaultAnswers) {
  g_answer = 0;  // nothing could be shown
  EXPECT_EQ(MesBox("create?", "confirm", MB_YESNO), IDYES);
  EXPECT_EQ(MesBox("note", "info", MB_OK), IDOK);
  std::vector<std::string> lines = ReadLines("Report_Game.txt");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find("confirm: create?"), std::string::npos);
  EXPECT_NE(lines.back().find("info: note"), std::string::npos);
}

// A question whose default must not be taken unasked tells the caller that no one answered,
// whether the ordinary box or the one over the full-screen display could not be shown; the
// program's other boxes take their default then, the device's too.
TEST_F(MessageBoxTest, AQuestionNoOneCouldBeAskedIsUnansweredWhereItMustBe) {
  static int s_deviceAnswer = -1;
  SetDeviceBoxHook([](const char*, const char*, int) { return s_deviceAnswer; });
  g_answer = 0;
  for (const int device : {-1, 0}) {
    SCOPED_TRACE(device < 0 ? "ordinary box" : "over the full-screen display");
    s_deviceAnswer = device;
    EXPECT_EQ(MesBoxIfShown("end it?", "confirm", MB_YESNO), 0);
    EXPECT_EQ(MesBox("end it?", "confirm", MB_YESNO), IDYES);
  }
  g_answer = IDNO;
  s_deviceAnswer = -1;
  EXPECT_EQ(MesBoxIfShown("end it?", "confirm", MB_YESNO), IDNO);
  s_deviceAnswer = IDYES;
  EXPECT_EQ(MesBoxIfShown("end it?", "confirm", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, TheDeviceBoxTakesItOnlyWhenItWants) {
  static int declined = 0;
  SetDeviceBoxHook([](const char*, const char*, int) { return declined ? -1 : IDNO; });
  declined = 0;
  EXPECT_EQ(MesBox("a", "b", MB_YESNO), IDNO);
  EXPECT_TRUE(g_shown.empty());
  declined = 1;
  EXPECT_EQ(MesBox("a", "b", MB_YESNO), IDOK);
  EXPECT_EQ(g_shown.size(), 1u);
}

// A box the device shows in the host's place still copies an error's text to standard error,
// once, with the game folder as the host spells it; the device is not told of the copy, and a
// box without one leaves standard error alone.
TEST_F(MessageBoxTest, TheDeviceBoxsErrorAlsoGoesToStandardError) {
  static std::vector<int> types;
  types.clear();
  SetDeviceBoxHook([](const char*, const char*, int type) {
    types.push_back(type);
    return IDOK;
  });
  cTempFolder game("Jos\xC3\xA9" "e");
  const std::string text = platform::CurrentFolder() + "\\a.dat の読み込みに失敗！";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ErrBoxToStderr(text.c_str()), IDOK);
  EXPECT_EQ(MesBox("quiet", "title", MB_OK), IDOK);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_shown.empty());
  EXPECT_EQ(types, (std::vector<int>{MB_OK, MB_OK}));
  // [エラー] <the folder>\a.dat の読み込みに失敗！
  const std::string tail = "/Jos\xC3\xA9" "e\\a.dat " + platform::Cp932ToUtf8("の読み込みに失敗！") + "\n";
  EXPECT_EQ(err.rfind("[" + platform::Cp932ToUtf8("エラー") + "] /", 0), 0u) << err;
  EXPECT_TRUE(err.size() > tail.size() && err.compare(err.size() - tail.size(), tail.size(), tail) == 0)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
