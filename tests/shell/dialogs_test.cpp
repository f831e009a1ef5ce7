// The name entry, the file selection and the start dialog: their logic through a scripted
// chooser, and each dialog opened on the host toolkit and driven through its own events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../support/scoped_value.h"
#include "../support/temp_folder.h"
#include "foundation/path_utils.h"
#include "foundation/report.h"
#include "platform/dialog_host.h"
#include "platform/file_chooser.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "platform/video.h"
#include "play/play_scene.h"
#include "play/scene_manager.h"
#include "project/option_data.h"
#include "project/system_data.h"
#include "project/system_ini.h"
#include "shell/boot_data.h"
#include "shell/file_dialog.h"
#include "shell/file_select_dlg.h"
#include "shell/name_entry_dlg.h"
#include "shell/start_dlg.h"
#include "tests/support/needs.h"
#include "tests/support/virtual_screen.h"

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The chooser a test scripts: what it was opened with, and its answer.
struct sChooserScript {
  std::vector<sFileSelectSpec> seen;
  std::vector<std::string> buffersSeen;
  std::string answer;  // empty: cancelled
};
sChooserScript g_Script;

int ScriptedChooser(const sFileSelectSpec& spec, std::string& buffer) {
  g_Script.seen.push_back(spec);
  g_Script.buffersSeen.push_back(buffer);
  if (g_Script.answer.empty()) return 0;
  buffer = g_Script.answer;
  return 1;
}

class FileSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Script = sChooserScript{};
    SetFileChooser(&ScriptedChooser);
  }
  void TearDown() override { SetFileChooser(nullptr); }
  cScopedGlobal<std::int32_t> english{g_SystemIni.English, 0};
};

TEST_F(FileSelect, ChoosersOfTheThreeModesAndWhatACancelLeaves) {
  using namespace std::string_literals;
  struct sCase {
    int mode;
    bool save;
    const char* folder;
    std::string title, filter, ext;
  };
  const sCase cases[] = {
      {0, false, "data\\stg4\\", Utf8(u8"ステージファイルの読み込み"),
       "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0\0"s, "stg4_*;rpl4_*"},
      {1, false, "user_data\\rpl4", Utf8(u8"リプレイファイルの読み込み"),
       "ReplayFile ( *.rpl4_* )\0*.rpl4_*\0\0"s, "rpl4_*"},
      {2, true, "user_data\\rpl4\\", Utf8(u8"リプレイファイルの保存"),
       "ReplayFile ( *.rpl4_821 )\0*.rpl4_821\0\0"s, "rpl4_821"},
  };
  for (const sCase& c : cases) {
    g_Script = sChooserScript{};
    std::string path = c.save ? "proposed.rpl4_821" : "";
    EXPECT_EQ(SelectFile(c.mode, path), 0) << c.mode;
    // A cancelled open leaves the path empty, a cancelled save the proposal.
    EXPECT_EQ(path, c.save ? "proposed.rpl4_821" : "") << c.mode;
    ASSERT_EQ(g_Script.seen.size(), 1u);
    const sFileSelectSpec& spec = g_Script.seen[0];
    EXPECT_EQ(spec.save, c.save);
    EXPECT_EQ(spec.folder, c.folder);
    EXPECT_EQ(platform::Cp932ToUtf8(spec.title), c.title);
    EXPECT_EQ(spec.filter, c.filter);
    EXPECT_EQ(spec.defaultExt, c.ext);
    EXPECT_EQ(g_Script.buffersSeen[0], c.save ? "proposed.rpl4_821" : "");

    g_Script.answer = "chosen";
    path = c.save ? "proposed.rpl4_821" : "left over";
    EXPECT_EQ(SelectFile(c.mode, path), 1);
    EXPECT_EQ(path, "chosen");
  }

  // English titles; the filters are the same.
  g_SystemIni.English = 1;
  const char* english[] = {"load stage file", "load replay file", "save replay file"};
  for (int mode = 0; mode < 3; ++mode) {
    g_Script = sChooserScript{};
    std::string path;
    SelectFile(mode, path);
    ASSERT_EQ(g_Script.seen.size(), 1u);
    EXPECT_EQ(g_Script.seen[0].title, english[mode]);
    EXPECT_EQ(g_Script.seen[0].filter, cases[mode].filter);
  }

  // Any other mode runs no chooser.
  g_Script = sChooserScript{};
  std::string path = "x";
  EXPECT_EQ(SelectFile(3, path), 0);
  EXPECT_EQ(path, "");
  EXPECT_TRUE(g_Script.seen.empty());
}

TEST(NameEntry, TheEditIsBoundByTheGameKind) {
  cScopedGlobal kind(g_SceneManager.m_nGameKind, GAME_OPTION);
  cScopedGlobal<cPlayScene*> scene(g_pPlayScene, nullptr);
  cPlayScene play;
  {
    cNameEntryDlg dialog;
    ASSERT_EQ(dialog.m_EditDescs.size(), 1u);
    EXPECT_EQ(dialog.m_EditDescs[0].pString, &g_OptionData.m_strRankName);
    EXPECT_EQ(dialog.m_EditDescs[0].nId, 1003);
    EXPECT_EQ(dialog.m_EditDescs[0].nMaxBytes, 4);
    EXPECT_EQ(dialog.m_EditDescs[0].nMaxLineChars, 3);
    EXPECT_EQ(dialog.m_EditDescs[0].nMaxLines, 1);
    EXPECT_EQ(dialog.m_EditDescs[0].bCountChars, 1);
    EXPECT_EQ(cNameEntryDlg::s_pLive, &dialog);
  }
  EXPECT_EQ(cNameEntryDlg::s_pLive, nullptr);
  g_SceneManager.m_nGameKind = GAME_FREEPLAY;
  g_pPlayScene = &play;
  {
    cNameEntryDlg dialog;
    ASSERT_EQ(dialog.m_EditDescs.size(), 1u);
    EXPECT_EQ(dialog.m_EditDescs[0].pString, &play.m_strRankName);
  }
  g_pPlayScene = nullptr;
  cNameEntryDlg unbound;
  EXPECT_TRUE(unbound.m_EditDescs.empty());
}

TEST(StartDialog, WithoutADisplayItCountsAsCancelled) {
  if (platform::StartDialogToolkit()) GTEST_SKIP() << "a display exists";
  cTempFolder folder;
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  EXPECT_EQ(RunStartDialog(), 0);
  EXPECT_NE(ReadText("Report_Game.txt").find("start dialog"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("user_data"));
}

// A user at the dialog that runs: the script acts once, on the third tick of the dialog's
// loop; a dialog still open long after is closed, so that a failing test cannot hang.
std::function<void(platform::cHostDialog&)> g_Act;
cDlg* g_pOpen = nullptr;
int g_nTicks = 0;

void Tick() {
  if (!g_pOpen || !g_pOpen->Host() || !g_pOpen->Host()->Running()) return;
  ++g_nTicks;
  if (g_nTicks == 3 && g_Act) g_Act(*g_pOpen->Host());
  if (g_nTicks == 2000) g_pOpen->Host()->End(-1);
}

int RunScripted(cDlg& dialog, std::function<void(platform::cHostDialog&)> act) {
  g_pOpen = &dialog;
  g_Act = std::move(act);
  g_nTicks = 0;
  platform::SetDialogIdleService(&Tick);
  const int code = dialog.DoModal(0);
  platform::SetDialogIdleService(nullptr);
  g_pOpen = nullptr;
  g_Act = nullptr;
  return code;
}

class HostDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name box's selection and what typing does to it stay as the dialog made them.
    const std::string missing = StartDialogToolkitOnOwnScreen();
    TW_NEEDS(missing.empty(), missing);
    std::filesystem::create_directory("user_data");
  }
  cTempFolder folder;
  cScopedGlobal<std::int32_t> english{g_SystemIni.English, 0};
  cScopedGlobal<cOptionData> options{g_OptionData};
  cScopedGlobal<cBootData> boot{g_BootData};
  cScopedGlobal<std::string> title{g_SystemData.m_strTitle};
  cScopedGlobal<eGameKind> kind{g_SceneManager.m_nGameKind, GAME_OPTION};
};

TEST_F(HostDialogs, TheNameEntryShowsTheNameCutAndSelectedAndTakesThreeCharactersOnOk) {
  g_OptionData.m_strRankName = "abcdef";
  std::string shown;
  int selStart = -1, selEnd = -1;
  bool stillOpenAfterEsc = false;
  {
    cNameEntryDlg dialog;
    const int code = RunScripted(dialog, [&](platform::cHostDialog& host) {
      shown = host.Text(cNameEntryDlg::IDC_NAME);
      host.Selection(cNameEntryDlg::IDC_NAME, selStart, selEnd);
      host.PressKey(0x1B);
      stillOpenAfterEsc = host.Running();
      // Typing replaces the selected name; the fourth character is refused, then Enter.
      host.Type(cNameEntryDlg::IDC_NAME, U"\u3042\u3044\u3046w");
      host.PressKey(0x0D);
    });
    EXPECT_EQ(code, 1);
  }
  EXPECT_EQ(shown, "abc");
  EXPECT_EQ(selStart, 0);
  EXPECT_EQ(selEnd, 3);
  EXPECT_TRUE(stillOpenAfterEsc);
  EXPECT_EQ(platform::Cp932ToUtf8(g_OptionData.m_strRankName), Utf8(u8"あいう"));

  // A character cp932 does not have is refused; the close box keeps the name.
  std::string typed;
  g_OptionData.m_strRankName = "aaa";
  g_SystemIni.English = 1;
  std::string label;
  {
    cNameEntryDlg dialog;
    const int code = RunScripted(dialog, [&](platform::cHostDialog& host) {
      label = host.Text(cNameEntryDlg::IDC_LABEL);
      host.Type(cNameEntryDlg::IDC_NAME, U"q\U0001F600");
      typed = host.Text(cNameEntryDlg::IDC_NAME);
      host.CloseBox();
    });
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(label, "     Name");
  EXPECT_EQ(typed, "q");
  EXPECT_EQ(g_OptionData.m_strRankName, "aaa");
}

// The box shows what OK will store: a fourth double-byte character typed at the end is refused;
// typed before the first, the text is read up to its limit and written back, so the last one
// falls off in the box as it does in the name stored.
TEST_F(HostDialogs, TheNameBoxNeverShowsMoreThanItStores) {
  g_OptionData.m_strRankName = "";
  std::string atEnd, atStart;
  {
    cNameEntryDlg dialog;
    const int code = RunScripted(dialog, [&](platform::cHostDialog& host) {
      host.Type(cNameEntryDlg::IDC_NAME, U"\u3042\u3044\u3046\u3048");
      atEnd = host.Text(cNameEntryDlg::IDC_NAME);
      host.SetSelection(cNameEntryDlg::IDC_NAME, 0, 0);
      host.PressKey(U'\u304A');
      atStart = host.Text(cNameEntryDlg::IDC_NAME);
      host.PressKey(0x0D);
    });
    EXPECT_EQ(code, 1);
  }
  EXPECT_EQ(atEnd, Utf8(u8"あいう"));
  EXPECT_EQ(atStart, Utf8(u8"おあい"));
  EXPECT_EQ(platform::Cp932ToUtf8(g_OptionData.m_strRankName), atStart);
}

// The box is wide enough for the three characters it holds, the widest the font draws among
// them: the whole name shows with the cursor after it and before it.
TEST_F(HostDialogs, TheNameBoxShowsTheWholeNameItHolds) {
  struct sCase {
    std::u32string typed;
    const char8_t* shown;
  };
  const sCase cases[] = {{U"\u3042\u3044\u3046", u8"あいう"},
                         {U"\uFF37\uFF37\uFF37", u8"ＷＷＷ"},
                         {U"\u6F22\u5B57\u9B31", u8"漢字鬱"},
                         {U"WWW", u8"WWW"}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(Utf8(c.shown));
    bool atEnd = false, atStart = false;
    std::string typed;
    cNameEntryDlg dialog;
    RunScripted(dialog, [&](platform::cHostDialog& host) {
      host.Type(cNameEntryDlg::IDC_NAME, c.typed);
      typed = host.Text(cNameEntryDlg::IDC_NAME);
      atEnd = host.ShowsWholeText(cNameEntryDlg::IDC_NAME);
      host.SetSelection(cNameEntryDlg::IDC_NAME, 0, 0);
      atStart = host.ShowsWholeText(cNameEntryDlg::IDC_NAME);
      host.PressKey(0x0D);
    });
    EXPECT_EQ(typed, Utf8(c.shown));
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(atStart);
  }
}

// An edit widened to hold its characters widens the box with it: the margin its layout leaves
// beside the edit stays, whatever the font.
TEST_F(HostDialogs, TheNameBoxKeepsTheMarginOfItsLayoutBesideItsWidenedEdit) {
  int wx = 0, wy = 0, ww = 0, wh = 0, ex = 0, ey = 0, ew = 0, eh = 0;
  cNameEntryDlg dialog;
  RunScripted(dialog, [&](platform::cHostDialog& host) {
    ASSERT_TRUE(host.WindowRect(wx, wy, ww, wh));
    ASSERT_TRUE(host.ControlRect(cNameEntryDlg::IDC_NAME, ex, ey, ew, eh));
    host.PressKey(0x0D);
  });
  EXPECT_GT(ew, DlgUnitsX(24));  // widened: the layout's width holds no three wide characters
  EXPECT_EQ(wx + ww - (ex + ew), DlgUnitsX(110) - DlgUnitsX(75) - DlgUnitsX(24));
}

TEST_F(HostDialogs, TheStartDialogStoresTheChoiceInBootDatOnlyOnStart) {
  g_SystemData.m_strTitle = "\x83\x65\x83\x58\x83\x67";  // "テスト" in cp932
  g_BootData = cBootData();
  std::string caption, hint;
  int direct3d = -1, noAsk = -1;
  {
    cStartDlg dialog;
    const int code = RunScripted(dialog, [&](platform::cHostDialog& host) {
      direct3d = host.Check(cStartDlg::IDC_DIRECT3D);
      noAsk = host.Check(cStartDlg::IDC_NO_ASK);
      host.Click(cStartDlg::IDC_DIRECTDRAW);
      host.Click(cStartDlg::IDC_NO_ASK);
      host.Click(IDC_CANCEL);
    });
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(direct3d, 1);
  EXPECT_EQ(noAsk, 0);
  EXPECT_EQ(g_BootData.m_nDrawMode, 1);
  EXPECT_EQ(g_BootData.m_bNoAsk, 0);
  EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));

  g_SystemIni.English = 1;
  std::string start, group;
  {
    cStartDlg dialog;
    const int code = RunScripted(dialog, [&](platform::cHostDialog& host) {
      hint = host.Text(cStartDlg::IDC_HINT);
      start = host.Text(IDC_OK);
      group = host.Text(cStartDlg::IDC_GROUP);
      host.Click(cStartDlg::IDC_DIRECTDRAW);
      host.Click(cStartDlg::IDC_NO_ASK);
      host.Click(IDC_OK);
    });
    EXPECT_EQ(code, 1);
  }
  EXPECT_EQ(hint, "Configure the detail settings at \"System.ini\".");
  EXPECT_EQ(start, "Start");
  EXPECT_EQ(group, "Drawing mode");
  EXPECT_EQ(g_BootData.m_nDrawMode, 0);
  EXPECT_EQ(g_BootData.m_bNoAsk, 1);
  EXPECT_EQ(ReadBytes("user_data/Boot.dat"), cBytes().I32(821).I32(2).I32(0).I32(1).I32(0).data);
}

// A Boot.dat whose read failed for a reason of the system may hold a choice not to be asked
// again: the dialog's Start does not write the defaults over it, and the report log says why.
// Once the file reads again, Start stores the choice as before.
TEST_F(HostDialogs, TheStartDialogKeepsABootDatWhoseReadFailed) {
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  const std::vector<std::uint8_t> mine = cBytes().I32(821).I32(2).I32(0).I32(1).I32(0).data;
  WriteBytes("user_data/Boot.dat", mine);
  for (const bool reads : {false, true}) {
    SCOPED_TRACE(reads ? "read again" : "read failed");
    g_BootData = cBootData();
    {
      cScopedGlobal fault(
          &platform::SetCallFaultHook,
          reads ? platform::CallFaultHook(nullptr)
                : [](std::string_view call, std::string_view path) {
                    return call == "open" && path.ends_with("Boot.dat") ? EIO : 0;
                  });
      EXPECT_EQ(g_BootData.Load(), reads ? 1 : 0);
    }
    cStartDlg dialog;
    const int code = RunScripted(dialog, [](platform::cHostDialog& host) {
      host.Click(cStartDlg::IDC_NO_ASK);
      host.Click(IDC_OK);
    });
    EXPECT_EQ(code, 1);
    const std::string log = platform::Utf8ToCp932(ReadText("Report_Game.txt"));
    const std::size_t why =
        log.find("user_data\\Boot.dat は読み込みに失敗したので上書きせずに残します！");
    if (!reads) {
      EXPECT_EQ(ReadBytes("user_data/Boot.dat"), mine);
      ASSERT_NE(why, std::string::npos) << log;
      EXPECT_NE(log.find("(Input/output error)", why), std::string::npos) << log;
    } else {
      // The choice read was not to ask again; the click turned it back.
      EXPECT_EQ(ReadBytes("user_data/Boot.dat"),
                cBytes().I32(821).I32(2).I32(0).I32(0).I32(0).data);
    }
  }
}

// The chooser's watcher: what the open chooser showed, and the scripted answer.
std::string g_strChooserTitle, g_strChooserFolder, g_strChooserName, g_strAnswer;
void AnswerTheChooser(const std::string& title) {
  g_strChooserTitle = title;
  g_strChooserFolder = platform::ChooserFolder();
  if (!g_strChooserFolder.empty() && g_strChooserFolder.back() == '/') g_strChooserFolder.pop_back();
  g_strChooserName = platform::ChooserName();
  platform::AnswerChooser(g_strAnswer);
}

TEST_F(HostDialogs, TheFileSelectionOpensTheChooserAndTakesItsAnswer) {
  std::filesystem::create_directories("user_data/rpl4");
  platform::SetChooserWatcher(&AnswerTheChooser);
  const std::string rpl4 = (std::filesystem::current_path() / "user_data" / "rpl4").string();

  // Saving: the proposal's folder and name; a name typed without extension gets the whole one.
  std::string path = "user_data\\rpl4\\stage01__2024__05_01__13_07.rpl4_821";
  ASSERT_TRUE(PathToAbsoluteStr(path));
  g_strAnswer = "mine";
  {
    cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
    EXPECT_EQ(dialog.DoModal(0), 1);
  }
  EXPECT_EQ(g_strChooserTitle, Utf8(u8"リプレイファイルの保存"));
  EXPECT_EQ(g_strChooserFolder, rpl4);
  EXPECT_EQ(g_strChooserName, "stage01__2024__05_01__13_07.rpl4_821");
  std::string expected = "user_data\\rpl4\\mine.rpl4_821";
  PathToAbsoluteStr(expected);
  EXPECT_EQ(path, expected);

  // Cancelled: an open leaves the path empty.
  g_strAnswer.clear();
  path.clear();
  {
    cFileSelectDlg dialog(&path, FILESELECT_REPLAY);
    EXPECT_EQ(dialog.DoModal(0), 0);
  }
  EXPECT_EQ(g_strChooserFolder, rpl4);
  EXPECT_EQ(path, "");
  platform::SetChooserWatcher(nullptr);
}

// Each dialog's frame as the window manager is asked for it: the name entry without caption, the
// start dialog with the game's title and no close box; no window is left without a name for
// window lists (the main window's title stands in, or the program's name).
TEST_F(HostDialogs, EachDialogHasItsOwnFrameAndAName) {
  g_SystemData.m_strTitle = "\x83\x65\x83\x58\x83\x67";  // "テスト" in cp932
  struct sFrame {
    bool caption = true, closeBox = true;
    std::string title;
  } name, start;
  auto frame = [](platform::cHostDialog& host) {
    return sFrame{host.HasCaption(), host.HasCloseBox(), host.WindowTitle()};
  };
  {
    cNameEntryDlg dialog;
    RunScripted(dialog, [&](platform::cHostDialog& host) {
      name = frame(host);
      host.CloseBox();
    });
  }
  {
    cStartDlg dialog;
    RunScripted(dialog, [&](platform::cHostDialog& host) {
      start = frame(host);
      host.Click(IDC_CANCEL);
    });
  }
  EXPECT_FALSE(name.caption);
  EXPECT_FALSE(name.title.empty());
  EXPECT_TRUE(start.caption);
  EXPECT_FALSE(start.closeBox);
  EXPECT_EQ(start.title, Utf8(u8"テスト"));
  EXPECT_EQ(platform::WindowName("own"), "own");
  EXPECT_EQ(platform::WindowName(""), "Tarnwick");  // no main window here
}

// The player at the save chooser: types each name in turn and saves; answers the question
// about replacing a file as scripted; cancels once the names are used up.
struct sSaveUser {
  std::vector<std::string> names;
  std::size_t next = 0;
  bool replace = false;
  std::vector<std::string> questions;
  int turns = 0;  // times the chooser waited for the player
  std::vector<std::string> typed;  // the name in the chooser's name box at each turn
};
sSaveUser g_SaveUser;
void SaveAsScripted(const std::string&) {
  std::string question;
  if (platform::ChooserQuestion(question)) {
    g_SaveUser.questions.push_back(question);
    platform::AnswerChooserQuestion(g_SaveUser.replace);
    return;
  }
  if (!platform::ChooserAwaitsAnswer()) return;
  ++g_SaveUser.turns;
  g_SaveUser.typed.push_back(platform::ChooserTypedName());
  const std::size_t n = g_SaveUser.next++;
  platform::AnswerChooser(n < g_SaveUser.names.size() ? g_SaveUser.names[n] : "");
}

// The save chooser refused the one name given (the refusal holds why) and gave the chooser back
// with that name still typed.
void ExpectRefusedWithTheNameKept(const char* why, const std::string& typed) {
  ASSERT_EQ(g_SaveUser.questions.size(), 1u);
  EXPECT_NE(g_SaveUser.questions[0].find(why), std::string::npos) << g_SaveUser.questions[0];
  ASSERT_EQ(g_SaveUser.typed.size(), 2u);
  EXPECT_EQ(g_SaveUser.typed[1], typed);
}

// The chooser asks about the file that would really be written, the name with the extension it
// gets; "No" leaves that file as it was and the chooser open for another name.
TEST_F(HostDialogs, TheSaveChooserAsksBeforeReplacingTheFileItWouldWrite) {
  std::filesystem::create_directories("user_data/rpl4");
  const std::string earlier = "an earlier replay";
  WriteBytes("user_data/rpl4/mine.rpl4_821", {earlier.begin(), earlier.end()});
  const std::string proposal = "user_data\\rpl4\\stage01__2024__05_01__13_07.rpl4_821";
  std::string mine = "user_data\\rpl4\\mine.rpl4_821", other = "user_data\\rpl4\\other.rpl4_821";
  ASSERT_TRUE(PathToAbsoluteStr(mine));
  ASSERT_TRUE(PathToAbsoluteStr(other));
  platform::SetChooserWatcher(&SaveAsScripted);
  struct sCase {
    std::vector<std::string> names;
    bool replace;
    int code;
    const std::string* chosen;
    std::size_t questions;
    int turns;
  };
  const sCase cases[] = {
      {{"mine"}, false, 0, nullptr, 1, 2},             // No: back to the chooser, then cancelled
      {{"mine", "other"}, false, 1, &other, 1, 2},     // No, then a name that is free
      {{"mine.rpl4_821"}, false, 0, nullptr, 1, 2},    // typed in full: asked once
      {{"mine"}, true, 1, &mine, 1, 1},                // Yes: that file is the one chosen
  };
  for (const sCase& c : cases) {
    g_SaveUser = sSaveUser{c.names, 0, c.replace, {}, 0, {}};
    std::string path = proposal;
    {
      cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
      EXPECT_EQ(dialog.DoModal(0), c.code) << c.names[0];
    }
    EXPECT_EQ(path, c.chosen ? *c.chosen : proposal) << c.names[0];
    ASSERT_EQ(g_SaveUser.questions.size(), c.questions) << c.names[0];
    EXPECT_NE(g_SaveUser.questions[0].find("mine.rpl4_821"), std::string::npos)
        << g_SaveUser.questions[0];
    EXPECT_EQ(g_SaveUser.turns, c.turns) << c.names[0];
    EXPECT_EQ(ReadText("user_data/rpl4/mine.rpl4_821"), earlier);
  }
  platform::SetChooserWatcher(nullptr);
}

// The files of a folder with their bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadText(entry.path().string());
  return files;
}

// The chooser asks about the file the game will write, found as the game's writes find it: a
// name typed in other letter case (full-width letters too) asks about the file it reaches; No
// keeps its bytes, Yes hands that very file on and the save replaces it. A name the game cannot
// hold is refused, the chooser given back with the name still typed, and nothing is written.
TEST_F(HostDialogs, TheSaveChooserAsksAboutTheFileTheGameWritesAndRefusesNamesItCannotHold) {
  std::filesystem::create_directories("user_data/rpl4");
  const std::string mine = "mine.rpl4_821", wide = Utf8(u8"ｍｉｎｅ.rpl4_821");
  const std::map<std::string, std::string> before = {{mine, "an earlier replay"},
                                                     {wide, "a wide one"}};
  const std::string proposal = "user_data\\rpl4\\stage01__2024__05_01__13_07.rpl4_821";
  platform::SetChooserWatcher(&SaveAsScripted);
  struct sCase {
    std::string typed;
    bool replace;
    const std::string* reached;  // the file asked about, or nullptr: the name is refused
  };
  const sCase cases[] = {
      {"MINE", false, &mine},
      {"MINE", true, &mine},
      {Utf8(u8"ＭＩＮＥ"), false, &wide},
      {Utf8(u8"ＭＩＮＥ"), true, &wide},
      {Utf8(u8"é😀x"), true, nullptr},
      {Utf8(u8"ééé\\x"), true, nullptr},  // a backslash would part the name
  };
  for (const sCase& c : cases) {
    for (const auto& [name, bytes] : before) WriteBytes("user_data/rpl4/" + name, {bytes.begin(), bytes.end()});
    g_SaveUser = sSaveUser{{c.typed}, 0, c.replace, {}, 0, {}};
    std::string path = proposal;
    int code = -1;
    {
      cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
      code = dialog.DoModal(0);
    }
    ASSERT_EQ(g_SaveUser.questions.size(), 1u) << c.typed;
    const std::string& question = g_SaveUser.questions[0];
    if (!c.reached) {
      // Refused: told why, then back to the player with the name as typed.
      EXPECT_NE(question.find("cannot be used"), std::string::npos) << question;
      ASSERT_EQ(g_SaveUser.typed.size(), 2u) << c.typed;
      EXPECT_EQ(g_SaveUser.typed[1], c.typed);
    } else {
      EXPECT_NE(question.find(*c.reached), std::string::npos) << question;
    }
    const bool chosen = c.reached && c.replace;
    EXPECT_EQ(code, chosen ? 1 : 0) << c.typed;
    if (chosen) {
      // The name handed on is the file asked about: the save writes it and no other.
      const std::string shown = platform::Cp932ToUtf8(path);
      EXPECT_EQ(shown.substr(shown.size() - c.reached->size()), *c.reached) << shown;
      const std::string replay = "the new replay";
      ASSERT_TRUE(platform::ReplaceHostFile(path, replay.data(), replay.size()));
      std::map<std::string, std::string> after = before;
      after[*c.reached] = replay;
      EXPECT_EQ(FilesIn("user_data/rpl4"), after) << c.typed;
    } else {
      EXPECT_EQ(path, proposal);
      EXPECT_EQ(FilesIn("user_data/rpl4"), before) << c.typed;
    }
  }
  // A folder the game cannot name is refused as such, whatever the name.
  const std::string folder = Utf8(u8"user_data/rpl4/仮😀");
  std::filesystem::create_directories(folder);
  platform::sFileChoice choice;
  choice.save = true;
  choice.folder = std::filesystem::absolute(folder).string();
  choice.title = "save replay file";
  choice.defaultExtension = "rpl4_821";
  g_SaveUser = sSaveUser{{"mine"}, 0, true, {}, 0, {}};
  EXPECT_TRUE(platform::ChooseFiles(choice).empty());
  ASSERT_EQ(g_SaveUser.questions.size(), 1u);
  const std::string refusal = Utf8(u8"The folder \"仮😀\"");
  EXPECT_EQ(g_SaveUser.questions[0].find(refusal), 0u) << g_SaveUser.questions[0];
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  // A name whose file or temporary file (the name with ".tmp." and ten letters) the folder's
  // file system cannot hold is refused as too long, the name kept; the longest it holds is
  // saved.
  const long nameMax = ::pathconf("user_data/rpl4", _PC_NAME_MAX);
  ASSERT_GT(nameMax, 40);
  const std::string longest(static_cast<std::size_t>(nameMax) - 24, 'a');  // + ".rpl4_821"
  const std::string tooLong = longest + "a";
  g_SaveUser = sSaveUser{{tooLong, longest}, 0, true, {}, 0, {}};
  std::string path = proposal;
  {
    cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
    EXPECT_EQ(dialog.DoModal(0), 1);
  }
  ExpectRefusedWithTheNameKept("too long", tooLong);
  const std::string replay = "the longest name";
  ASSERT_TRUE(platform::ReplaceHostFile(path, replay.data(), replay.size()));
  EXPECT_EQ(ReadText("user_data/rpl4/" + longest + ".rpl4_821"), replay);
  platform::SetChooserWatcher(nullptr);
}

// The save chooser given a place named with a character that cp932 maps one way only (an em
// dash comes back as U+2015, a wave dash as U+FF5E): outside the game folder the replay is
// written exactly where chosen, and nothing is asked about the file of a twin named with the
// look-alike; in the game folder such a name is refused. The twin's file stays as it was.
TEST_F(HostDialogs, TheSaveChooserWritesWhereChosenAndNeverInALookAlike) {
  const struct {
    std::string chosen, twin;
  } pairs[] = {
      {Utf8(u8"a—b"), Utf8(u8"a―b")},
      {Utf8(u8"a〜b"), Utf8(u8"a～b")},
      {Utf8(u8"£5"), Utf8(u8"￡5")},
  };
  const std::string twins = "the twin", replay = "the new replay";
  const std::string at = std::filesystem::current_path().string() + "/";
  std::filesystem::create_directories("game/user_data/rpl4");
  ASSERT_EQ(::chdir("game"), 0);
  platform::SetChooserWatcher(&SaveAsScripted);
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.chosen);
    std::filesystem::create_directories(at + pair.chosen);
    std::filesystem::create_directories(at + pair.twin);
    WriteBytes(at + pair.twin + "/mine.rpl4_821", {twins.begin(), twins.end()});
    WriteBytes("user_data/rpl4/" + pair.twin + ".rpl4_821", {twins.begin(), twins.end()});

    // Outside: the chooser opens in the chosen folder, and "mine" is saved there.
    std::string path = platform::ProgramPath(at + pair.chosen) + "/proposed.rpl4_821";
    g_SaveUser = sSaveUser{{"mine"}, 0, true, {}, 0, {}};
    {
      cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
      EXPECT_EQ(dialog.DoModal(0), 1);
    }
    for (const std::string& question : g_SaveUser.questions) ADD_FAILURE() << question;
    ASSERT_TRUE(platform::ReplaceHostFile(path, replay.data(), replay.size()));
    EXPECT_EQ(ReadText(at + pair.chosen + "/mine.rpl4_821"), replay);

    // Inside: refused, and given back with the name still typed.
    path = "user_data\\rpl4\\proposed.rpl4_821";
    g_SaveUser = sSaveUser{{pair.chosen}, 0, true, {}, 0, {}};
    {
      cFileSelectDlg dialog(&path, FILESELECT_SAVE_REPLAY);
      EXPECT_EQ(dialog.DoModal(0), 0);
    }
    ExpectRefusedWithTheNameKept("cannot be used", pair.chosen);

    EXPECT_EQ(ReadText(at + pair.twin + "/mine.rpl4_821"), twins);
    EXPECT_EQ(ReadText("user_data/rpl4/" + pair.twin + ".rpl4_821"), twins);
  }
  platform::SetChooserWatcher(nullptr);
  ASSERT_EQ(::chdir(at.c_str()), 0);
}

// A file chosen in the game folder is the game's wherever the folder is, and one outside it is
// the host's own whatever its path's bytes. A name below the game folder that the game cannot
// hold is refused with a box that says so, asking for another file to be chosen, and the
// chooser is given back. So is a name where the game finds no file to read, as its reads find
// files: nothing, a link to nothing, a folder, or a name whose look fails (the failure named).
int FailLookAtC(std::string_view call, std::string_view path) {
  return call == "stat" && path.ends_with("/c.stg4") ? EIO : 0;
}

TEST_F(HostDialogs, TheOpenChooserRefusesAFileTheGameCannotNameOrFind) {
  const std::string outside = Utf8(u8"仮😀");
  std::filesystem::create_directories(outside);
  WriteBytes(outside + "/a.stg4", {1});
  std::filesystem::create_directories("game/data/sub.stg4");
  WriteBytes("game/data/b.stg4", {2});
  WriteBytes("game/data/c.stg4", {4});
  WriteBytes("game/data/" + Utf8(u8"a😀.stg4"), {3});  // a name the game cannot hold
  std::filesystem::create_symlink("nowhere.stg4", "game/data/gone.stg4");
  const std::filesystem::path outsideFolder = std::filesystem::absolute(outside);
  ASSERT_EQ(::chdir("game"), 0);
  platform::SetChooserWatcher(&SaveAsScripted);
  platform::sFileChoice choice;
  choice.title = "load stage file";
  const std::string noFile = "Please check the name and choose another file.";
  const struct {
    std::string folder, name, refusal, asked;
    platform::CallFaultHook fault = nullptr;
  } refusals[] = {
      {ChooserHostFolder("data"), Utf8(u8"a😀.stg4"), "The name \"", "Please choose another file."},
      {ChooserHostFolder("data"), "missing.stg4", "There is no file named \"missing.stg4\".",
       noFile},
      {ChooserHostFolder("data"), "gone.stg4", "There is no file named \"gone.stg4\".", noFile},
      {ChooserHostFolder("data"), "sub.stg4", "There is no file named \"sub.stg4\".", noFile},
      {ChooserHostFolder("data"), "c.stg4", "The file \"c.stg4\" cannot be looked at (",
       "Please choose another file.", &FailLookAtC},
  };
  for (const auto& r : refusals) {
    choice.folder = r.folder;
    g_SaveUser = sSaveUser{{r.name, ""}, 0, false, {}, 0, {}};
    const cScopedGlobal fault(&platform::SetCallFaultHook, r.fault);
    EXPECT_TRUE(platform::ChooseFiles(choice).empty()) << r.name;
    ASSERT_EQ(g_SaveUser.questions.size(), 1u) << r.name;
    const std::string& told = g_SaveUser.questions[0];
    EXPECT_EQ(told.find(r.refusal), 0u) << told;
    EXPECT_NE(told.find(r.asked), std::string::npos) << told;
    EXPECT_EQ(told.find("type"), std::string::npos) << "nothing is typed to open a file: " << told;
    EXPECT_EQ(g_SaveUser.turns, 2);
  }

  choice.folder = ChooserHostFolder("data");
  g_SaveUser = sSaveUser{{"b.stg4"}, 0, false, {}, 0, {}};
  const std::vector<std::string> chosen = platform::ChooseFiles(choice);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_TRUE(g_SaveUser.questions.empty());
  std::string path = platform::ProgramPath(chosen[0]);
  ASSERT_EQ(PathToRelativeStr(path), 1);
  EXPECT_EQ(path, "data\\b.stg4");

  choice.folder = outsideFolder.string();
  g_SaveUser = sSaveUser{{"a.stg4"}, 0, false, {}, 0, {}};
  const std::vector<std::string> away = platform::ChooseFiles(choice);
  ASSERT_EQ(away.size(), 1u);
  EXPECT_TRUE(g_SaveUser.questions.empty());
  std::vector<std::uint8_t> read;
  EXPECT_EQ(platform::ReadHostFile(platform::ProgramPath(away[0]), read, 16), platform::eReadResult::Ok);
  EXPECT_EQ(read, std::vector<std::uint8_t>{1});
  platform::SetChooserWatcher(nullptr);
  ASSERT_EQ(::chdir(folder.HostPath().c_str()), 0);
}

}  // namespace
