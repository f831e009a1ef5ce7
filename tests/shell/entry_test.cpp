// The whole program in the test process, on the sample game, with one scene that paints the
// screen a single colour.
#include "shell/entry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "../support/deep_folder.h"
#include "../support/empty_queue.h"
#include "../support/env_guard.h"
#include "../support/needs.h"
#include "../support/scoped_value.h"
#include "../support/temp_folder.h"
#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/thread.h"
#include "media/blit.h"
#include "media/surface.h"
#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/host_path.h"
#include "platform/message_box.h"
#include "platform/thread_messages.h"
#include "platform/video.h"
#include "play/scene_manager.h"
#include "project/system_ini.h"
#include "tools/prepared_tables_scope.h"
#include "tools/sample_game.h"

namespace {

constexpr std::uint32_t kColour = 0x336699;
std::atomic<int> g_nInits{0};

class cColourScene : public cScene {
 public:
  cColourScene() { SetPhases<cColourScene>({&cColourScene::Paint}); }
  void Init() override {
    ErrLogSetup(1, "EC_Game.txt");
    ++g_nInits;
  }
  void Paint() { DDClearColor(&BackBuffer, 0xFF000000u | kColour); }
};

bool FrameShowsColour() {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  return platform::LastPresentedFrame(pixels, w, h) && w == 640 && h == 480 &&
         pixels[240 * 640 + 320] == kColour && pixels[0] == kColour;
}

// With a display (the virtual one of the test command) the window is a real one. The GL
// driver that its renderer loads keeps a few buffers for good and is unloaded at the end:
// kept loaded, the leak checker can name it (and lets it be).
const char* TestVideoDriver() {
  if (!std::getenv("DISPLAY")) {
    if (InsideTheTestCommand()) ADD_FAILURE() << "no display inside the test command";
    return "dummy";
  }
  for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(library, RTLD_NOW | RTLD_NODELETE);
  return "x11";
}

TEST(Entry, TheWindowShowsTheScenesFramesAndACloseEndsEverythingInOrder) {
  cEnvGuard driver("SDL_VIDEODRIVER", TestVideoDriver());
  cTempFolder folder;
  cEmptyQueue queue;  // a close another test left must not end this program at once
  // As a fresh process starts, also where the test ran before in this one: the scenes from the
  // title on, none inited.
  g_nInits = 0;
  cScopedGlobal<cSceneManager> scenes(g_SceneManager, cSceneManager());
  cPreparedTablesScope tables;  // what the start loads and prepares goes with the test
  ASSERT_TRUE(MakeSampleGame(folder.HostPath()));
  std::filesystem::create_directories("user_data");
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.HostPath());  // the single-instance lock
  cScopedGlobal<std::int32_t> windowMode(g_SystemIni.WindowMode, 1);
  SetSceneCreator(SCENE_TITLE, [] { return static_cast<cScene*>(new cColourScene); });

  // Once the colour is on the screen, the program is asked to close from outside (SIGTERM).
  struct sigaction previous = {};
  sigaction(SIGTERM, nullptr, &previous);
  std::atomic<bool> seen{false}, ended{false};
  std::thread watcher([&] {
    // No time limit: a slow machine only takes longer; a program that never shows the colour
    // and never ends is caught by the test command's own timeout.
    while (!seen && !ended) {
      if (FrameShowsColour()) seen = true;
      platform::SleepMs(1);
    }
    if (seen) kill(getpid(), SIGTERM);
  });
  char name[] = "tarnwick";
  char* argv[] = {name, nullptr};
  const int code = WinMain(1, argv);
  ended = true;
  watcher.join();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(g_nInits.load(), 1);
  EXPECT_TRUE(std::filesystem::exists("user_data/Window.dat"));
  std::vector<std::string> wanted = {"WM_CLOSE \xE6\x88\x90\xE5\x8A\x9F\xEF\xBC\x81",
                                     "thPause.Exit()", "thGame.Exit()", "WM_DESTROY"};
  std::size_t next = 0;
  for (const std::string& line : ReadLines("EC_Game.txt"))
    if (next < wanted.size() && line == wanted[next]) ++next;
  EXPECT_EQ(next, wanted.size()) << "missing from the error log: "
                                 << wanted[std::min(next, wanted.size() - 1)];
  EXPECT_EQ(g_SceneManager.m_pTitle, nullptr);
  EXPECT_FALSE(thGame.HasThread());

  sigaction(SIGTERM, &previous, nullptr);
  SetSceneCreator(SCENE_TITLE, nullptr);
  platform::ResetShutdown();
  platform::ResetCloseRequest();
  ErrLogSetup(0, "EC_Game.txt");
}

// In a game folder deeper than the longest path the system's calls take, the report log is made
// in the folder, named as the program names it. The first start is declined here, which ends the
// program at once.
TEST(Entry, TheReportLogOfAGameFolderDeeperThanTheLongestPathIsMadeInIt) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  cDeepFolder folder;
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.RootPath());  // the single-instance lock
  cEmptyQueue queue;
  std::filesystem::create_directory("default");
  static int s_nAsked = 0;
  s_nAsked = 0;
  cScopedGlobal decline(&platform::SetMessageBoxHandler,
                        [](const std::string&, const std::string&, int) {
                          ++s_nAsked;
                          return platform::kAnswerNo;
                        });
  char name[] = "tarnwick";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(WinMain(1, argv), 0);
  EXPECT_EQ(s_nAsked, 1);
  EXPECT_EQ(ReportPath(), platform::CurrentFolder() + "\\Report_Game.txt");
  const std::vector<std::string> log = ReadLines("Report_Game.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "App : ver 821");
  platform::ResetShutdown();
  platform::ResetCloseRequest();
}

// A start in a folder removed meanwhile cannot make its report log: it says so and ends, and
// makes none anywhere else (the root of the disk, where a superuser could write it).
TEST(Entry, AStartInARemovedFolderMakesNoReportLogElsewhere) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  cTempFolder folder;
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.HostPath());
  std::filesystem::create_directory("gone");
  ASSERT_EQ(::chdir("gone"), 0);
  ASSERT_EQ(::rmdir((folder.HostPath() + "/gone").c_str()), 0);
  const bool atRootBefore = std::filesystem::exists("/Report_Game.txt");
  static std::vector<std::string> s_Boxes;
  s_Boxes.clear();
  cScopedGlobal record(&platform::SetMessageBoxHandler,
                       [](const std::string& text, const std::string&, int) {
                         s_Boxes.push_back(text);
                         return platform::kAnswerOk;
                       });
  char name[] = "tarnwick";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(WinMain(1, argv), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::filesystem::exists("/Report_Game.txt"), atRootBefore);
  ASSERT_EQ(s_Boxes.size(), 1u);
  EXPECT_EQ(s_Boxes[0].rfind("Report_Game.txt ", 0), 0u) << s_Boxes[0];
  EXPECT_NE(s_Boxes[0].find(std::strerror(ENOENT)), std::string::npos) << s_Boxes[0];
}

// Where no way to draw the window can be made (every renderer refused, as on a display without
// one that works), the start says so in its box and in the report log and ends: never a wait
// with nothing shown.
TEST(Entry, AWindowNoRendererCanDrawEndsTheStartWithItsBox) {
  cEnvGuard driver("SDL_VIDEODRIVER", "dummy");
  cTempFolder folder;
  cEnvGuard runtime("XDG_RUNTIME_DIR", folder.HostPath());
  cEmptyQueue queue;
  std::filesystem::create_directory("default");
  static std::vector<std::string> s_Boxes;
  s_Boxes.clear();
  cScopedGlobal record(&platform::SetMessageBoxHandler,
                       [](const std::string& text, const std::string&, int) {
                         s_Boxes.push_back(text);
                         return platform::kAnswerNo;
                       });
  cScopedGlobal refuse(&platform::detail::SetRenderersRefused,
                       platform::detail::eRefusedRenderers::kAll);
  char name[] = "tarnwick";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(WinMain(1, argv), 1);
  ASSERT_EQ(s_Boxes.size(), 1u);
  EXPECT_EQ(s_Boxes[0], reinterpret_cast<const char*>(u8"ウインドウが生成出来ません！"));
  bool said = false;
  for (const std::string& line : ReadLines("Report_Game.txt"))
    said |= line.find("SDL_CreateRenderer") != std::string::npos;
  EXPECT_TRUE(said) << "the report log does not say why";
  platform::ResetShutdown();
  platform::ResetCloseRequest();
}

}  // namespace
