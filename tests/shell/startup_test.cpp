#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/palette.h"
#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "media/bgm.h"
#include "media/device.h"
#include "media/font.h"
#include "media/palette.h"
#include "media/sound.h"
#include "media/surface.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "platform/thread_messages.h"
#include "platform/video.h"
#include "play/input.h"
#include "play/play_scene.h"
#include "play/scene_manager.h"
#include "project/database.h"
#include "project/option_data.h"
#include "project/paths.h"
#include "project/play_data.h"
#include "project/player_file.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"
#include "project/system_ini.h"
#include "project/world_map.h"
#include "shell/boot_data.h"
#include "shell/entry.h"
#include "shell/main_window.h"
#include "shell/menu_scene.h"
#include "tests/support/empty_queue.h"
#include "tests/support/env_guard.h"
#include "tests/support/fresh_process.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"
#include "tools/prepared_tables_scope.h"
#include "tools/sample_game.h"

namespace {

std::vector<std::string> g_Boxes;

int RecordBox(const std::string& text, const std::string&, int) {
  g_Boxes.push_back(platform::Utf8ToCp932(text));
  return platform::kAnswerOk;
}

void WriteIni(const std::string& lines) {
  WriteBytes("System.ini", std::vector<std::uint8_t>(lines.begin(), lines.end()));
}

// Names each case of a table of start-ups by its name.
struct sCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// The sample game in a fresh folder with its data folder made, a window as the entry opens
// it, and afterwards everything start-up loaded put back as static initialisation left it (the
// database and what start-up prepares from it as the test found them).
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeSampleGame(std::filesystem::current_path().string()));
    if (!platform::HostFolderExists("data")) {
      ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
    }
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    g_Boxes.clear();
    platform::SetMessageBoxHandler(&RecordBox);
    platform::ResetCloseRequest();
  }
  void TearDown() override {
    ExitGame();
    platform::CloseVideo();
    g_hWnd.store(nullptr);
    ResetMainWindowState();
    ErrLogSetup(0, "EC_Game.txt");
    platform::SetMessageBoxHandler(nullptr);
    platform::ResetCloseRequest();
    platform::ResetShutdown();  // a start that closed refuses requests until then
    g_SystemData.SetDefault();
    g_SystemIni = sSystemIni();
    g_WorldMap = cWorldMapData();
    g_CommonPalette = cPalette();
    g_OptionData = cOptionData();
    g_PlayData.Reset();
    g_Stage.SetDefault();
    g_StageCopy.SetDefault();
    g_KeyConfig = cKeyConfig();
    InitInputs(1);
    g_SceneManager = cSceneManager();
    g_bTestPlay = 0;
    g_SoundList.clear();
    g_SoundFiles.clear();
  }

  // Opens the window as the entry does, then starts the game.
  bool Start(const std::string& commandLine = "") {
    g_MainWnd.Setup(640, 480, 100, 100, 640, 480, WS_MAIN_WINDOW);
    platform::sVideoMode mode;
    if (!platform::OpenVideo(mode)) return false;
    g_hWnd.store(&g_MainWnd);
    return InitGame(commandLine, SW_SHOWNORMAL);
  }

  // Starts with the error log on and what a killed save of the challenge data left, which the
  // start removes. The music manager's diagnostic box says the external MIDI library is
  // missing (it always is here); nothing else may be shown.
  void StartWithTheErrorLogAndALeftover() {
    ErrLogSetup(1, "EC_Game.txt");  // off again in TearDown
    // What a killed save of the challenge data left, long ago, goes at the next start.
    std::filesystem::create_directories("user_data/challenge");
    LeaveAKilledWrite("user_data\\challenge\\Challenge.dat", {1});
    AgeLeftovers("user_data/challenge");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(NoWriteLeftovers("user_data/challenge"));
    for (const std::string& box : g_Boxes)
      if (box != "dllがないテスト") ADD_FAILURE() << platform::Cp932ToUtf8(box);
  }

  cTempFolder m_folder;
  cEmptyQueue m_Queue;  // a close another test left must not end this start-up
  // What start-up reads from Boot.dat and System.ini; a later start-up that finds no Boot.dat
  // must not see the one before.
  cScopedGlobal<cBootData> m_Boot{g_BootData};
  cScopedGlobal<int> m_WindowMode{g_bWindowMode};
  cScopedGlobal<int> m_CopyPresent{g_bCopyPresent};
  // The database start-up loads and what it prepares from it.
  cPreparedTablesScope m_Tables;
};

TEST_F(StartupTest, TheSampleGameStartsWithItsTitleMusicAndSounds) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheErrorLogAndALeftover());
  EXPECT_EQ(platform::VideoWindowTitle(), platform::Cp932ToUtf8(g_SystemData.m_strTitle));
  EXPECT_FALSE(g_SystemData.m_strTitle.empty());
  EXPECT_FALSE(platform::VideoFullScreen());
  EXPECT_TRUE(g_bDDInitDone);
  EXPECT_EQ(g_bWindowMode, 1);

  // The music manager holds the title music as entry 0.
  ASSERT_TRUE(g_Bgm.IsInit());
  EXPECT_STREQ(g_BgmOggTable[0].szFile, "bgm\\Title.ogg");
  EXPECT_STREQ(g_BgmMidTable[0].szFile, "bgm\\Title.mid");

  // Every sound named by the system record and the database is loaded.
  ASSERT_GE(g_SoundList.size(), 17u);
  ASSERT_EQ(g_SoundList.size(), g_DataBase.m_Sound.size() + 16);
  int named = 0;
  for (std::size_t i = 0; i < g_SoundList.size(); ++i) {
    if (!g_SoundFiles[i].szFile[0]) continue;
    ++named;
    EXPECT_FALSE(g_SoundList[i].lpBuffers.empty()) << g_SoundFiles[i].szFile;
  }
  EXPECT_GT(named, 17);

  // Input, scenes and fonts as the first frame needs them.
  EXPECT_EQ(g_Inputs[0].m_nRepeatDelay, 18);
  EXPECT_EQ(g_Inputs[0].m_nRepeatInterval, 6);
  EXPECT_EQ(g_Inputs[0].m_JoyButtonMask[7], 128);
  EXPECT_EQ(g_KeyConfig.m_nBindCount, 12);  // no KeyConfig.dat: the defaults
  EXPECT_EQ(g_SceneManager.m_nFps, 60);
  EXPECT_EQ(g_SceneManager.m_nFadeStep, 10);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  for (const cFont& font : g_Font) EXPECT_TRUE(font.HasFace());
  EXPECT_GT(g_WorldMap.m_nWidth, 0);
  EXPECT_GT(g_CommonPalette.m_Charas.size(), 1u);

  std::vector<std::string> log;
  for (const std::string& line : ReadLines("EC_Game.txt")) log.push_back(platform::Utf8ToCp932(line));
  for (const char* line : {"DDInit成功", "1", "3", "DSCreate", "4"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  for (const std::string& line : log) EXPECT_EQ(line.find("失敗"), std::string::npos) << line;

  ExitGame();
  EXPECT_FALSE(DS_IsReady());
  EXPECT_FALSE(g_Bgm.IsInit());
  for (const cFont& font : g_Font) EXPECT_FALSE(font.HasFace());
  EXPECT_EQ(lpDTCon, nullptr);
  ExitGame();  // twice is harmless
}

// The window carries the project's title from its first moment: the first start's question,
// asked before there is a data folder, shows under the title of the default data.
// A first start on a file system without locks copies the default data and starts; the report
// log says once that the folder has no locks.
TEST_F(StartupTest, AFirstStartWithoutLocksCopiesTheDataAndSaysSoOnce) {
  std::filesystem::remove_all("data");
  bool started = false;
  {
    cScopedGlobal noLocks(&platform::SetLockFaultHook, [](const std::string&, int) { return ENOLCK; });
    // The start sets the notice; the guard puts back the one before when the scope ends.
    cScopedGlobal<platform::NoLocksNotice> notice(&platform::SetNoLocksNotice, nullptr);
    started = Start();
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(platform::HostFileExists("data\\System.dat"));
  EXPECT_TRUE(NoWriteLeftovers("."));
  int named = 0;
  for (const std::string& line : ReadLines("Report_Game.txt"))
    if (line.find("file system has no locks") != std::string::npos) ++named;
  EXPECT_EQ(named, 1) << ReadText("Report_Game.txt");
}

TEST_F(StartupTest, TheFirstStartsQuestionShowsUnderTheProjectsTitle) {
  std::filesystem::remove_all("data");
  static std::string s_strTitle;
  s_strTitle.clear();
  platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
    g_Boxes.push_back(platform::Utf8ToCp932(text));
    s_strTitle = platform::VideoWindowTitle();
    return platform::kAnswerNo;
  });
  EXPECT_FALSE(Start());
  EXPECT_TRUE(StartUpDeclined());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(s_strTitle, "Tarnwick sample game");
}

// Each failing step reports itself and start-up stops; the shut-down releases what was made. A
// data file that cannot be read is named with the system's reason, as a disk that fails says it.
struct sFailingStep {
  const char* name;
  void (*damage)();
  std::string box;  // empty: no box
  const char* commandLine = "";
  const char* unreadable = nullptr;  // every open of this host file fails (EIO) meanwhile
};
class FailingStep : public StartupTest, public ::testing::WithParamInterface<sFailingStep> {};

std::string_view g_unreadable;
int OpenOfUnreadableFails(std::string_view call, std::string_view path) {
  return call == "open" && !g_unreadable.empty() && path.size() >= g_unreadable.size() &&
                 path.substr(path.size() - g_unreadable.size()) == g_unreadable
             ? EIO
             : 0;
}

TEST_P(FailingStep, GivesItsOwnMessage) {
  const sFailingStep& c = GetParam();
  c.damage();
  cScopedGlobal unreadable(g_unreadable, c.unreadable ? c.unreadable : "");
  cScopedGlobal fault(&platform::SetCallFaultHook, &OpenOfUnreadableFails);
  EXPECT_FALSE(Start(c.commandLine));
  if (!c.box.empty()) {
    // The last box is start-up's (the database's own reader names the table first).
    ASSERT_FALSE(g_Boxes.empty());
    EXPECT_EQ(g_Boxes.back(), c.box);
  }
  if (c.unreadable) {
    // The file's own box, first, says why it could not be read.
    std::string named = c.unreadable;
    std::replace(named.begin(), named.end(), '/', '\\');
    ASSERT_FALSE(g_Boxes.empty());
    EXPECT_EQ(g_Boxes.front().rfind(named + " ", 0), 0u) << g_Boxes.front();
    EXPECT_TRUE(g_Boxes.front().ends_with("\n(Input/output error)")) << g_Boxes.front();
  }
  ExitGame();
  EXPECT_FALSE(DS_IsReady());
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_EQ(lpDDCon, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, FailingStep,
    ::testing::Values(
        sFailingStep{"Database", [] { platform::RemoveHostFile("data\\database\\Sound.dat"); },
                     "データベースの読み込みに失敗…"},
        sFailingStep{"SystemRecord", [] { platform::RemoveHostFile("data\\System.dat"); },
                     "data\\System.dat の読み込みに失敗…\n(No such file or directory)"},
        sFailingStep{"ScreenMode", [] { WriteIni("Direct3D=1\nWindowMode=1\nBpp=16\nExit\n"); },
                     "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！"},
        sFailingStep{"EightBitsInAWindow",
                     [] { WriteIni("Direct3D=0\nWindowMode=1\nBpp=8\nExit\n"); },
                     "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！"},
        sFailingStep{"Palette", [] { platform::RemoveHostFile("bmp\\plt\\Palette.bmp"); },
                     "bmp\\plt\\Palette.bmp の読み込みに失敗！\n(No such file or directory)"},
        sFailingStep{"PaletteUnreadable", [] {},
                     "bmp\\plt\\Palette.bmp の読み込みに失敗！\n(Input/output error)", "",
                     "bmp/plt/Palette.bmp"},
        sFailingStep{"SystemRecordUnreadable", [] {},
                     "data\\System.dat の読み込みに失敗…\n(Input/output error)", "",
                     "data/System.dat"},
        sFailingStep{"DatabaseTableUnreadable", [] {}, "データベースの読み込みに失敗…", "",
                     "data/database/Sound.dat"},
        sFailingStep{"WorldMap", [] { platform::RemoveHostFile("data\\WorldMap.dat"); },
                     "data\\WorldMap.dat のロードに失敗！\n(No such file or directory)"},
        sFailingStep{"WorldMapUnreadable", [] {},
                     "data\\WorldMap.dat のロードに失敗！\n(Input/output error)", "",
                     "data/WorldMap.dat"},
        sFailingStep{"CommonPalette", [] { platform::RemoveHostFile("data\\CommonPalette.cplt4"); },
                     "data\\CommonPalette.cplt4 のロードに失敗！\n(No such file or directory)"},
        sFailingStep{"CommonPaletteUnreadable", [] {},
                     "data\\CommonPalette.cplt4 のロードに失敗！\n(Input/output error)", "",
                     "data/CommonPalette.cplt4"},
        sFailingStep{"DirectStartStageWithoutAHero",
                     [] { WriteBytes("broken.stg4", {0x35, 0x03, 0, 0}); }, "", "broken.stg4"}),
    sCaseName());

// A damaged system record is named once in the report log: the window title's look ahead at
// it says nothing, the load that fails says what is wrong. Also when the record is read ahead
// from default\ before the first start copies it.
struct sRecordPlace {
  const char* name;
  bool dataMade;
};
class DamagedSystemRecord : public StartupTest,
                            public ::testing::WithParamInterface<sRecordPlace> {};

TEST_P(DamagedSystemRecord, IsNamedOnceInTheReport) {
  const bool dataMade = GetParam().dataMade;
  platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
    g_Boxes.push_back(platform::Utf8ToCp932(text));
    return platform::kAnswerYes;
  });
  const char* damaged = dataMade ? "data/System.dat" : "default/System.dat";
  if (!dataMade) std::filesystem::remove_all("data");
  std::vector<std::uint8_t> bytes = ReadBytes(damaged);
  ASSERT_GT(bytes.size(), 40u);
  bytes.resize(40);
  WriteBytes(damaged, bytes);
  EXPECT_FALSE(Start());
  ASSERT_FALSE(g_Boxes.empty());
  EXPECT_EQ(g_Boxes.back(), "data\\System.dat の読み込みに失敗…");
  int named = 0;
  for (const std::string& line : ReadLines("Report_Game.txt"))
    if (line.find("System.dat : ") != std::string::npos) ++named;
  EXPECT_EQ(named, 1) << ReadText("Report_Game.txt");
}

INSTANTIATE_TEST_SUITE_P(Startup, DamagedSystemRecord,
                         ::testing::Values(sRecordPlace{"DataMade", true},
                                           sRecordPlace{"FirstStart", false}),
                         sCaseName());

// A machine without any font: the fonts cannot be made and start-up stops there. The font
// library reads its configuration once in a process, so this start-up runs in a fresh one.
TEST_F(StartupTest, NoFontStopsTheStartUp) {
  InFreshProcess([this] {
    WriteBytes("fonts.conf", {'<', 'f', 'o', 'n', 't', 'c', 'o', 'n', 'f', 'i', 'g', '/', '>'});
    cEnvGuard fonts("FONTCONFIG_FILE", (std::filesystem::current_path() / "fonts.conf").string());
    EXPECT_FALSE(Start());
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0].rfind("フォントが見つかりません！", 0), 0u);
    EXPECT_GT(g_SystemSurface[1].nWidth, 0);  // the step before the fonts was done
    EXPECT_FALSE(g_Font[0].HasFace());
    EXPECT_FALSE(g_Bgm.IsInit());
    ExitGame();
    EXPECT_EQ(lpDTCon, nullptr);
    for (const cFont& font : g_Font) EXPECT_FALSE(font.HasFace());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(m_folder.HostPath());
  });
}

// A machine without a sound device, or a start asked to use none: sounds and music run on the
// silent driver, the report log says the game runs silent, and nothing is shown. Only a device
// that failed is a failure for the error log.
struct sSoundDriver {
  const char* name;
  const char* driver;
  bool failed;
};
class WithoutASoundDevice : public StartupTest,
                            public ::testing::WithParamInterface<sSoundDriver> {};

TEST_P(WithoutASoundDevice, TheGameStartsSilent) {
  const sSoundDriver& c = GetParam();
  cEnvGuard driver("SDL_AUDIODRIVER", c.driver);
  ASSERT_NO_FATAL_FAILURE(StartWithTheErrorLogAndALeftover());
  EXPECT_TRUE(DS_IsReady());
  EXPECT_TRUE(g_Bgm.IsInit());
  EXPECT_EQ(platform::AudioRunsSilent(), c.failed);
  const auto lines = ReadLines("EC_Game.txt");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DS_Init\xE5\xA4\xB1\xE6\x95\x97\xEF\xBC\x81"),
            c.failed ? 1 : 0);
  const auto report = ReadLines("Report_Game.txt");
  EXPECT_EQ(std::count_if(report.begin(), report.end(),
                          [](const std::string& line) {
                            return line.rfind("sound output", 0) == 0 &&
                                   line.find("; the game runs silent") != std::string::npos;
                          }),
            1)
      << ReadText("Report_Game.txt");
}

INSTANTIATE_TEST_SUITE_P(Startup, WithoutASoundDevice,
                         ::testing::Values(sSoundDriver{"DeviceFailed", "no_such_driver", true},
                                           sSoundDriver{"NoneAsked", "dummy", false}),
                         sCaseName());

TEST_F(StartupTest, AnUnfinishedSystemIniGivesTheDefaults) {
  WriteIni("Direct3D=0\nWindowMode=1\n");  // no "Exit"
  ASSERT_TRUE(Start());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0], "System.ini の読み込みに失敗しました！");
  // The project's defaults: Direct3D asked for, Boot.dat missing, so Direct3D.
  EXPECT_NE(lpDTCon, nullptr);
  EXPECT_EQ(g_bWindowMode, 0);
  EXPECT_TRUE(platform::VideoFullScreen());
}

// So does one the system cannot read, and its box says why.
TEST_F(StartupTest, AnUnreadableSystemIniGivesTheDefaultsAndSaysWhy) {
  WriteIni("Direct3D=0\nWindowMode=1\nExit\n");
  cScopedGlobal fault(&platform::SetCallFaultHook, [](std::string_view call, std::string_view path) {
    return call == "open" && path == "System.ini" ? EIO : 0;
  });
  ASSERT_TRUE(Start());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0], "System.ini の読み込みに失敗しました！\n(Input/output error)");
  EXPECT_NE(lpDTCon, nullptr);
  EXPECT_EQ(g_bWindowMode, 0);
}

TEST_F(StartupTest, DirectDrawAtThirtyTwoBitsKeysTheProjectsTransparentColour) {
  WriteIni("Direct3D=0\nWindowMode=1\nBpp=32\nExit\n");
  ASSERT_TRUE(Start());
  ASSERT_EQ(lpDTCon, nullptr);
  ASSERT_EQ(g_nBpp, 32);
  std::uint32_t red = g_Palette[0].peRed, green = g_Palette[0].peGreen, blue = g_Palette[0].peBlue;
  if (g_SystemData.m_nColourMode == 1) {
    red = g_SystemData.m_TransColour[0];
    green = g_SystemData.m_TransColour[1];
    blue = g_SystemData.m_TransColour[2];
  }
  EXPECT_EQ(g_dwTransmit, red << 16 | green << 8 | blue);
  EXPECT_NE(g_dwTransmit, 0u);  // the sample keys magenta, not black
}

TEST_F(StartupTest, BootDatChoosesTheDrawingModeWhenSystemIniAsks) {
  WriteIni("Direct3D=2\nWindowMode=1\nExit\n");
  ASSERT_TRUE(platform::MakeHostFolder("user_data"));
  // Boot.dat: DirectDraw, do not ask again.
  WriteBytes("user_data/Boot.dat", cBytes().I32(821).I32(2).I32(0).I32(1).I32(0).data);
  ASSERT_TRUE(Start());
  EXPECT_EQ(g_SystemIni.Direct3D, 0);
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_NE(lpDDCon, nullptr);
}

TEST_F(StartupTest, ASavedWindowSizeIsHeldToTheDesktop) {
  WriteIni("Direct3D=1\nWindowMode=2\nExit\n");
  ASSERT_TRUE(platform::MakeHostFolder("user_data"));
  // Window.dat: x, y, width, height, maximised.
  WriteBytes("user_data/Window.dat",
             cBytes().I32(821).I32(5).I32(10).I32(20).I32(50000).I32(3).I32(0).I32(0).data);
  ASSERT_TRUE(Start());
  int deskW = 0, deskH = 0;
  ASSERT_TRUE(platform::DisplaySize(deskW, deskH));
  int x, y, w, h;
  ASSERT_TRUE(platform::WindowClientRect(x, y, w, h));
  EXPECT_EQ(w, deskW);
  EXPECT_EQ(h, 100);
  EXPECT_TRUE(g_MainWnd.m_dwStyle & WS_THICKFRAME);
}

// A Window.dat whose read failed for a reason of the system may hold the place the player
// left: the window starts where it is, the end does not write its place over the file, and the
// report log says why. Once the file reads again, the end saves the place as before.
TEST_F(StartupTest, AWindowDatWhoseReadFailedIsKeptAtTheEnd) {
  WriteIni("Direct3D=1\nWindowMode=1\nExit\n");
  ASSERT_TRUE(platform::MakeHostFolder("user_data"));
  cScopedGlobal<cWindowPos> position{g_WindowPos};
  const std::vector<std::uint8_t> mine =
      cBytes().I32(821).I32(5).I32(37).I32(43).I32(640).I32(480).I32(0).I32(0).data;
  WriteBytes("user_data/Window.dat", mine);
  {
    cScopedGlobal unreadable(g_unreadable, "Window.dat");
    cScopedGlobal fault(&platform::SetCallFaultHook, &OpenOfUnreadableFails);
    ASSERT_TRUE(Start());
  }
  SaveWindowPlacement();
  EXPECT_EQ(ReadBytes("user_data/Window.dat"), mine);
  const std::string log = platform::Utf8ToCp932(ReadText("Report_Game.txt"));
  const std::size_t why =
      log.find("user_data\\Window.dat は読み込みに失敗したので上書きせずに残します！");
  ASSERT_NE(why, std::string::npos) << log;
  EXPECT_NE(log.find("(Input/output error)", why), std::string::npos) << log;
  EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];

  // Read again: the place is the player's to save.
  ASSERT_EQ(LoadPlayerFile(g_WindowPos, g_PathTable[PATH_WINDOW]), PLAYER_FILE_LOADED);
  SaveWindowPlacement();
  EXPECT_NE(ReadBytes("user_data/Window.dat"), mine);
}

TEST_F(StartupTest, DirectStartPlaysTheNewestVariant) {
  // data\stg4\stage01.stg4_001 exists; a newer variant next to it wins.
  std::vector<std::uint8_t> stage = ReadBytes("data/stg4/stage01.stg4_001");
  WriteBytes("data/stg4/stage01.stg4_010", stage);
  ASSERT_TRUE(Start("data\\stg4\\stage01.stg4"));
  EXPECT_EQ(g_bTestPlay, 1);
  EXPECT_STREQ(g_SystemIni.FreeStage, "data\\stg4\\stage01.stg4_010");
  EXPECT_EQ(g_Stage.m_strPath, "data\\stg4\\stage01.stg4_010");
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_PLAY);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.m_nPlayMode, PLAYMODE_FREE);
  EXPECT_EQ(g_SceneManager.m_nGameKind, GAME_FREEPLAY);
  EXPECT_EQ(g_SceneManager.m_bRanking, 1);
  EXPECT_EQ(g_PlayData.m_bMultiPart, 0);
  EXPECT_EQ(g_PlayData.m_nLives, 999999);
}

TEST_F(StartupTest, DirectStartOfAPlainFile) {
  WriteBytes("plain.stg4", ReadBytes("data/stg4/stage02.stg4_001"));
  ASSERT_TRUE(Start("plain.stg4"));
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_PLAY);
  EXPECT_EQ(g_Stage.m_strPath, "plain.stg4");
}

// A stage on the command line that cannot be read: the title comes first.
struct sUnreadStage {
  const char* name;
  std::string commandLine;
};
class DirectStartOfNothing : public StartupTest,
                             public ::testing::WithParamInterface<sUnreadStage> {};

TEST_P(DirectStartOfNothing, StartsAtTheTitleAndSaysSo) {
  const std::string& name = GetParam().commandLine;
  ::testing::internal::CaptureStderr();
  const bool started = Start(name);
  const std::string err = platform::Utf8ToCp932(::testing::internal::GetCapturedStderr());
  ASSERT_TRUE(started);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  EXPECT_EQ(g_SystemIni.FreeStage[0], 0);
  EXPECT_EQ(g_bTestPlay, 0);
  // Nothing on the screen says so: standard error does, as the report log.
  const std::string line = "「" + name + "」の読み込みに失敗しました！";
  const std::string report = platform::Utf8ToCp932(ReadText("Report_Game.txt"));
  EXPECT_NE(report.find(line + "\n"), std::string::npos);
  EXPECT_EQ(err, line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Startup, DirectStartOfNothing,
                         ::testing::Values(sUnreadStage{"Missing", "missing.stg4"},
                                           sUnreadStage{"TooLong", std::string(300, 'a')}),
                         sCaseName());

// A stage named on the command line by a path below a folder of the game that the game's text
// cannot hold is not played, even where it exists: the title comes first, with no box, and the
// report log and standard error name the path as it was given.
TEST_F(StartupTest, AStageInTheGameFolderThatCp932CannotNameIsNamedAsGiven) {
  const std::string downloads = "T\xC3\xA9l\xC3\xA9" "chargements";  // Téléchargements
  const std::string game = m_folder.HostPath();
  std::filesystem::create_directory(downloads);
  const std::string path = game + "/" + downloads + "/inside.stg4_001";
  WriteBytes(path, ReadBytes("data/stg4/stage01.stg4_001"));
  ::testing::internal::CaptureStderr();
  const bool started = Start(path);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  EXPECT_EQ(g_SystemIni.FreeStage[0], 0);
  EXPECT_EQ(g_bTestPlay, 0);
  for (const std::string& box : g_Boxes) ADD_FAILURE() << platform::Cp932ToUtf8(box);
  const std::string failure = platform::Cp932ToUtf8("」の読み込みに失敗しました！");
  std::string named;
  for (const std::string& line : ReadLines("Report_Game.txt"))
    if (line.size() > failure.size() &&
        line.compare(line.size() - failure.size(), failure.size(), failure) == 0)
      named = line;
  // The log line ends in the path as given.
  const std::string wanted = "/" + downloads + "/inside.stg4_001" + failure;
  EXPECT_EQ(named.rfind(platform::Cp932ToUtf8("「"), 0), 0u) << named;
  EXPECT_TRUE(named.size() > wanted.size() &&
              named.compare(named.size() - wanted.size(), wanted.size(), wanted) == 0)
      << named;
  EXPECT_EQ(err, named + "\n");
}

// A stage outside the game folder is the host's own, whatever the bytes of its path (a name cp932
// cannot hold, one it maps one way only): it is played from where it is, and a look-alike beside
// it is not.
TEST_F(StartupTest, AStageOutsideTheGameFolderIsPlayedFromWhereItIs) {
  const std::string game = m_folder.HostPath();
  cTempFolder outside("T\xC3\xA9l\xC3\xA9" "chargements");  // Téléchargements; enters it
  std::filesystem::create_directory("a\xE2\x80\x94" "b");  // an em dash
  std::filesystem::create_directory("a\xE2\x80\x95" "b");  // its look-alike, U+2015
  const std::string path = outside.HostPath() + "/a\xE2\x80\x94" "b/outside.stg4_001";
  ASSERT_EQ(::chdir(game.c_str()), 0);
  WriteBytes(path, ReadBytes("data/stg4/stage01.stg4_001"));
  ASSERT_TRUE(Start(path));
  for (const std::string& box : g_Boxes) ADD_FAILURE() << platform::Cp932ToUtf8(box);
  EXPECT_EQ(g_bTestPlay, 1);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_PLAY);
  EXPECT_TRUE(std::filesystem::equivalent(platform::HostPath(g_SystemIni.FreeStage), path))
      << platform::HostPath(g_SystemIni.FreeStage);
  EXPECT_TRUE(std::filesystem::equivalent(platform::HostPath(g_Stage.m_strPath), path))
      << platform::HostPath(g_Stage.m_strPath);
}

// The whole program: the window, start-up, the game thread, and a close request.
TEST_F(StartupTest, ACloseRequestEndsTheProgramWithExitCodeZero) {
  // The single-instance lock of this run lives in the test's folder.
  cEnvGuard runtime("XDG_RUNTIME_DIR", std::filesystem::current_path().string());
  cScopedGlobal started(g_bStarted, 0);  // an earlier start must not let the close go out early
  std::atomic<bool> stop{false};
  std::thread closer([&] {
    while (!stop && !g_bStarted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!stop) PostCloseToMainWindow();
  });
  char program[] = "tarnwick";
  char* argv[] = {program, nullptr};
  const int code = WinMain(1, argv);
  stop = true;
  closer.join();
  EXPECT_EQ(code, 0);
  for (const std::string& box : g_Boxes) ADD_FAILURE() << platform::Cp932ToUtf8(box);
}

// The report log's figures of a whole run: the start-up's length leaves out the time the
// first-start question waited for its answer, and the frames made are the frames shown, skipped
// after holds, dropped in steady play and still waiting at the end.
TEST_F(StartupTest, TheReportsStartUpLeavesOutTheQuestionAndItsFrameFiguresAddUp) {
  cEnvGuard runtime("XDG_RUNTIME_DIR", std::filesystem::current_path().string());
  cScopedGlobal started(g_bStarted, 0);
  std::filesystem::remove_all("data");
  static constexpr std::uint64_t kAnswerAfterMs = 1500;
  platform::SetMessageBoxHandler([](const std::string&, const std::string&, int) {
    platform::SleepMs(static_cast<std::uint32_t>(kAnswerAfterMs));
    return platform::kAnswerYes;
  });
  std::atomic<bool> stop{false};
  std::thread closer([&] {
    while (!stop && (!g_bStarted.load() || platform::FrameStats().nPresented < 30))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!stop) PostCloseToMainWindow();
  });
  char program[] = "tarnwick";
  char* argv[] = {program, nullptr};
  const int code = WinMain(1, argv);
  const std::uint64_t endedAt = platform::MsSinceProgramStart();
  stop = true;
  closer.join();
  EXPECT_EQ(code, 0);
  const std::string report = ReadText("Report_Game.txt");
  unsigned long long startUp = 0, made = 0, shown = 0, skipped = 0, dropped = 0, waiting = 0,
                     span = 0;
  const std::size_t startLine = report.find("start-up: ");
  ASSERT_NE(startLine, std::string::npos) << report;
  ASSERT_EQ(std::sscanf(report.c_str() + startLine, "start-up: %llu ms", &startUp), 1);
  // The whole run so far took the wait and the start-up's own work, one after the other (each
  // figure is rounded down to the millisecond).
  EXPECT_LE(startUp + kAnswerAfterMs, endedAt + 20) << startUp;
  const std::size_t framesLine = report.find("frames made ");
  ASSERT_NE(framesLine, std::string::npos) << report;
  ASSERT_EQ(std::sscanf(report.c_str() + framesLine,
                        "frames made %llu, shown %llu, skipped catching up after holds %llu, "
                        "dropped in steady play %llu, left waiting %llu in %llu ms",
                        &made, &shown, &skipped, &dropped, &waiting, &span),
            6)
      << report.substr(framesLine);
  EXPECT_GE(shown, 30u);
  EXPECT_EQ(made, shown + skipped + dropped + waiting);
}

// A second start refused at the single-instance question leaves the running game's report
// log as it was.
TEST_F(StartupTest, ARefusedSecondStartLeavesTheRunningGamesLogAlone) {
  cEnvGuard runtime("XDG_RUNTIME_DIR", std::filesystem::current_path().string());
  platform::cInstanceLock running;
  ASSERT_EQ(running.TryAcquire(kInstanceLockName), platform::eLockTry::Taken);
  const std::vector<std::uint8_t> log = {'r', 'u', 'n', 'n', 'i', 'n', 'g', '\n'};
  WriteBytes("Report_Game.txt", log);
  platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
    g_Boxes.push_back(platform::Utf8ToCp932(text));
    return platform::kAnswerNo;
  });
  char program[] = "tarnwick";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(WinMain(1, argv), 0);
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0].rfind("既に起動しています。", 0), 0u);
  EXPECT_EQ(ReadBytes("Report_Game.txt"), log);
}

// The whole program's exit code where start-up ends: 0 when the user chose to end (the
// default data declined, quietly), non-zero with a box when it failed, also when the game
// folder cannot be written and so not even the report log can be made.
TEST_F(StartupTest, AStartUpThatFailsEndsWithAnErrorCodeAndADeclinedOneQuietly) {
  cEnvGuard runtime("XDG_RUNTIME_DIR", std::filesystem::current_path().string());
  static int s_nAnswer = platform::kAnswerNo;
  platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
    g_Boxes.push_back(platform::Utf8ToCp932(text));
    return s_nAnswer;
  });
  struct sCase {
    const char* what;
    void (*damage)();
    int code;
    std::vector<std::string> boxes;
  };
  // Every look at the data folder fails for a fault of the disk, where the damage asks it.
  static bool s_dataLookFails = false;
  cScopedGlobal dataLook(&platform::SetCallFaultHook,
                         [](std::string_view call, std::string_view path) {
                           const bool look = call == "stat" || call == "lstat";
                           const bool data = path == "data" || path == "data/";
                           return s_dataLookFails && look && data ? EIO : 0;
                         });
  const std::string question = "データが存在しません！デフォルトデータを作成しますか？\n";
  const std::vector<sCase> cases = {
      {"data declined", [] { std::filesystem::remove_all("data"); }, 0, {question}},
      // A whole data folder that cannot be looked at: the box says so, with the system's reason,
      // and blames no default folder.
      {"data not looked at", [] { s_dataLookFails = true; }, 1,
       {"「data」フォルダの確認に失敗…\nInput/output error"}},
      {"system record", [] { platform::RemoveHostFile("data\\System.dat"); }, 1,
       {"data\\System.dat の読み込みに失敗…\n(No such file or directory)"}},
      // The box names the report log where the game folder is, and the system's reason.
      {"report log not made", [] { std::filesystem::create_directory("Report_Game.txt"); }, 1,
       {"<folder>\\Report_Game.txt を作成できません！\nIs a directory"}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cTempFolder folder;
    ASSERT_TRUE(MakeSampleGame(std::filesystem::current_path().string()));
    ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
    s_dataLookFails = false;
    c.damage();
    g_Boxes.clear();
    char program[] = "tarnwick";
    char* argv[] = {program, nullptr};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(1, argv), c.code);
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> boxes = c.boxes;
    for (std::string& box : boxes)
      if (box.rfind("<folder>", 0) == 0)
        box.replace(0, 8, platform::Utf8ToCp932(platform::ShownText(platform::CurrentFolder())));
    EXPECT_EQ(g_Boxes, boxes);
    // A failure's text also goes to standard error, once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.code ? 1 : 0) << err;
    s_dataLookFails = false;
    ExitGame();
  }
}

// The report log's box names the log and the system's reason, and asks to check the folder's
// write permission only when that is why the log could not be made.
TEST(ReportLogFailure, AdvisesWritePermissionOnlyWhenThatIsTheReason) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EACCES, "\\g\\Report_Game.txt を作成できません！\nPermission denied\n"
               "ゲームのフォルダに書き込めるか確かめて下さい。"},
      {EPERM, "\\g\\Report_Game.txt を作成できません！\nOperation not permitted\n"
              "ゲームのフォルダに書き込めるか確かめて下さい。"},
      {EROFS, "\\g\\Report_Game.txt を作成できません！\nRead-only file system\n"
              "ゲームのフォルダに書き込めるか確かめて下さい。"},
      {ENOSPC, "\\g\\Report_Game.txt を作成できません！\nNo space left on device"},
      {EISDIR, "\\g\\Report_Game.txt を作成できません！\nIs a directory"},
      {ENAMETOOLONG, "\\g\\Report_Game.txt を作成できません！\nFile name too long"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReportLogFailureText("\\g\\Report_Game.txt", c.error), c.text) << c.error;
}

// A system picture that cannot be loaded, at the title or at a stage's start, shows its box and
// ends the program with exit code 1, as a failing start-up does; one that is a named pipe is
// refused at once, not waited for. Each run is a fresh process that an alarm ends, so that a
// wait fails the test instead of holding it.
TEST_F(StartupTest, ASystemPictureThatCannotBeLoadedEndsTheProgramWithAnErrorCode) {
  struct sCase {
    const char* what;
    const char* picture;
    bool pipe;
    const char* stage;  // a stage started from the command line, or none
    std::string box;
  };
  const std::vector<sCase> cases = {
      {"title, damaged", "bmp/Title.bmp", false, nullptr, "bmp\\Title.bmp の読み込みに失敗！"},
      // Refused unread, with the reason a data file in a pipe's place is given.
      {"title, a pipe", "bmp/Title.bmp", true, nullptr,
       "bmp\\Title.bmp の読み込みに失敗！\n(Invalid argument)"},
      {"stage start, damaged", "bmp/Character1.bmp", false, "data\\stg4\\stage01.stg4_001",
       "bmp\\Character1.bmp の読み込みに失敗！"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    InFreshProcess([&] {
      ::alarm(60);
      RegisterMenuScenes();  // the program's own scenes, as its entry point has them
      RegisterPlayScene();
      cEnvGuard runtime("XDG_RUNTIME_DIR", std::filesystem::current_path().string());
      std::filesystem::remove(c.picture);
      if (c.pipe)
        ASSERT_EQ(::mkfifo(c.picture, 0644), 0);
      else
        WriteBytes(c.picture, {'B', 'M', 1, 2, 3});
      char program[] = "tarnwick";
      std::string stage = c.stage ? c.stage : "";
      char* argv[] = {program, c.stage ? stage.data() : nullptr, nullptr};
      EXPECT_EQ(WinMain(c.stage ? 2 : 1, argv), 1);
      EXPECT_EQ(g_Boxes, std::vector<std::string>{c.box});
      std::filesystem::current_path(std::filesystem::temp_directory_path());
      std::filesystem::remove_all(m_folder.HostPath());
      // The exit code is what is checked here. Any stage's start, with every picture intact
      // too, leaves 128 bytes that SDL's bitmap loader allocated on the game thread for the
      // leak checker to report at exit: not this test's matter, so the copy ends without it.
      EndFreshProcess(false);
    });
  }
}

}  // namespace
