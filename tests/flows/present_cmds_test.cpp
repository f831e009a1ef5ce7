// The presentation commands on a play scene: effect animations placed and sized, pictures
// shown, replaced and closed with their surface lists kept in step, background layers,
// screen effects, sounds and music.
#include "flows/present_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../media/bmp_fixture.h"
#include "../play/effect_tables.h"
#include "../play/play_fixture.h"
#include "../support/scoped_value.h"
#include "content/command.h"
#include "content/command_tables.h"
#include "foundation/report.h"
#include "foundation/window_messages.h"
#include "media/present.h"
#include "media/sound.h"
#include "objects/hero.h"
#include "platform/text_codec.h"
#include "platform/thread_messages.h"
#include "play/effect_anim.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"
#include "project/database.h"
#include "project/stage.h"

namespace {

// Fixture for the presentation commands. The scene is scrolled to (100, 50). Hero 7 is a 32 by 32
// box at (200, 100) and runs every command. Two effects are set up, and four pictures whose files
// differ in width.
class PresentCmds : public cPlayDevice {
 protected:
  void SetUp() override {
    Init(0, 32);
    // TearDown clears this pointer again before the member scene is destroyed.
    g_pPlayScene = &scene;
    // The scroll is added into the expected effect positions below, as the 100 in 100 + 320 - 24.
    scene.m_ScrollX.m_dPos = 100;
    scene.m_ScrollY.m_dPos = 50;
    cHero& hero = g_Heroes.emplace_back();
    hero.m_nNumber = 7;
    hero.m_Rect.m_nLeft = 200;
    hero.m_Rect.m_nTop = 100;
    hero.m_Rect.m_nWidth = hero.m_Rect.m_nHeight = 32;
    g_DataBase.m_Effect.assign(2, cDbEffect());
    // Built after the effect list is assigned; cScopedGlobal puts the previous sequences back
    // after the test.
    BuildEffectFrameTable(g_EffectSequences);
    g_DataBase.m_Picture.assign(4, cDbPicture());
    // Entry 3 names a file that is never written, so showing it fails to load.
    const char* files[] = {"", "a.bmp", "b.bmp", "missing.bmp"};
    for (int i = 0; i < 4; ++i) g_DataBase.m_Picture[i].m_strFile = files[i];
    // a.bmp is 8 pixels wide and b.bmp is 6, and Pictures() tells their surfaces apart by these
    // widths alone.
    WriteBytes(folder.HostPath() + "/a.bmp",
               MakeBmp(8, 4, 24, std::vector<std::uint32_t>(32, 0xFF)));
    WriteBytes(folder.HostPath() + "/b.bmp",
               MakeBmp(6, 2, 24, std::vector<std::uint32_t>(12, 0xFF00)));
  }
  void TearDown() override {
    // Pictures are released while the scene pointer still refers to the live scene.
    ReleasePictures();
    g_pPlayScene = nullptr;
    g_Heroes.clear();
    cPlayDevice::TearDown();
  }
  // Sizes the parameter list from the command table and fills it with zeros, then overwrites the
  // leading values given, so any parameter not listed stays 0.
  static cEdCmd Cmd(int kind, std::vector<int> params) {
    cEdCmd cmd;
    cmd.m_nKind = static_cast<std::int8_t>(kind);
    cmd.m_Params.assign(CmdParamCount(CMDSET_CHARA, kind), 0);
    for (std::size_t i = 0; i < params.size(); ++i) cmd.m_Params[i] = params[i];
    return cmd;
  }
  void Effect(std::vector<int> p) {
    cEdCmd cmd = Cmd(CMD_EFFECT, std::move(p));
    ExecEffect(&g_Heroes.front(), cmd);
  }
  // Picture p0 with an ID (none when id is 0).
  void Picture(int picture, int id = 0) {
    // Parameter 12 is set only when an ID is given, and parameter 13 carries that ID.
    cEdCmd cmd = Cmd(CMD_PICTURE, {picture, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 0, id != 0, id});
    ExecShowPicture(&g_Heroes.front(), cmd);
  }
  // The pictures as "number:ID", and whether the surface and description lists keep in step.
  std::vector<std::string> Pictures() {
    std::vector<std::string> out;
    // Walks both global lists in step with the scene's picture list. A shortage on either side, or
    // a leftover after the scene's list ends, is written as "lists out of step".
    auto info = g_PictureBmpInfo.begin();
    auto surface = g_PictureSurfaces.begin();
    for (const cPicture& p : scene.m_PictureList) {
      if (info == g_PictureBmpInfo.end() || surface == g_PictureSurfaces.end()) {
        out.push_back("lists out of step");
        break;
      }
      const std::string& file = g_DataBase.m_Picture[p.m_nPicture].m_strFile;
      // A surface is taken as picture 1's when its width is 8 and as any other picture's when it
      // is 6, so a stale surface shows up as "(surface of another)".
      const bool matches = info->szFile == file && surface->nWidth == (p.m_nPicture == 1 ? 8 : 6);
      out.push_back(std::to_string(p.m_nPicture) + ":" + std::to_string(p.m_nId) +
                    (matches ? "" : " (surface of another)"));
      ++info;
      ++surface;
    }
    if (info != g_PictureBmpInfo.end() || surface != g_PictureSurfaces.end())
      out.push_back("lists out of step");
    return out;
  }

  // Each of these restores its global when the fixture ends, because SetUp overwrites them.
  cScopedGlobal<cVector<cDbEffect>> effects{g_DataBase.m_Effect};
  cScopedGlobal<cVector<AnimeRun>> sequences{g_EffectSequences};
  cScopedGlobal<cVector<cDbPicture>> pictures{g_DataBase.m_Picture};
  cScopedGlobal<cStage> stage{g_Stage};
  cPlayScene scene;
};

TEST_F(PresentCmds, EffectsAreSizedByPercentAndPlacedByPosition) {
  // p holds the effect, the position, the block column and row, the x and y offset, and the
  // percent. For 150 %, the size is 32 × 150 / 100 = 48, and x is scroll 100 + 320 - 48 / 2 = 396.
  // On the hero's cell at 50 %, x is offset 1 + hero centre 216 + scroll 100 - 8.
  struct sCase {
    const char* name;
    std::vector<int> p;
    double x, y;
    int size, scaled;
  } cases[] = {
      {"centre at 150 %", {1, 0, 0, 0, 0, 0, 150}, 100 + 320 - 24, 50 + 240 - 24, 48, 1},
      {"screen block (0, 0)", {1, 3, 0, 0, 0, 0, 100}, 100, 50, 32, 0},
      {"screen block with offset", {1, 3, 2, 1, 5, -3, 100}, 100 + 64 + 5, 50 + 32 - 3, 32, 0},
      {"map block", {1, 4, 2, 1, 0, 0, 100}, 12 * 32, 11 * 32, 32, 0},
      {"on the hero's cell", {1, 2, 0, 0, 1, 2, 50}, 1 + 216 + 100 - 8, 2 + 116 + 50 - 8, 16, 1},
      {"a position outside the table",
       {1, 9, 3, 3, 0, 0, 100},
       100 + 320 - 16,
       50 + 240 - 16,
       32,
       0},
  };
  for (const sCase& c : cases) {
    scene.m_EffectList.clear();
    Effect(c.p);
    ASSERT_EQ(scene.m_EffectList.size(), 1u) << c.name;
    const cEffectAnim& e = scene.m_EffectList.front();
    EXPECT_EQ(e.m_dX, c.x) << c.name;
    EXPECT_EQ(e.m_dY, c.y) << c.name;
    EXPECT_EQ(e.m_nWidth, c.size) << c.name;
    EXPECT_EQ(e.m_nHeight, c.size) << c.name;
    EXPECT_EQ(e.m_bScaled, c.scaled) << c.name;
  }
  // Effect number 0 takes away the effect just added, leaving the list empty.
  Effect({1, 0, 0, 0, 0, 0, 100});
  Effect({0});
  EXPECT_TRUE(scene.m_EffectList.empty());
  // A quitting scene takes no new effects.
  scene.m_bQuit = 1;
  Effect({1, 0, 0, 0, 0, 0, 100});
  EXPECT_TRUE(scene.m_EffectList.empty());
}

// A block times 32, the block's margin, the offset and the percent times the cell are int
// arithmetic that wraps at 32 bits: a planted column of 2^27 lands on the screen's left edge,
// not 2^32 pixels away. The values are those of the 32-bit x86 program.
TEST_F(PresentCmds, EffectPositionAndSizeWrapAt32Bits) {
  // First case: 134217728 × 32 is 2^32 and wraps to 0, so x is 100 + 0 + 7 = 107. 67108864 × 32
  // wraps to -2^31, so y is -2147483648 + 50. In the last case the wrapped size is -21474836, and
  // x is 420 + 21474836 / 2 = 10737838.
  struct sCase {
    std::vector<int> p;
    double x, y;
    int size;
  } cases[] = {
      {{1, 3, 134217728, 67108864, 7, 0, 100}, 107.0, -2147483598.0, 32},
      {{1, 3, -67108865, 134217729, 0, 5, 100}, 2147483716.0, 87.0, 32},
      {{1, 4, 134217718, 2147483647, 7, 0, 100}, 7.0, 288.0, 32},
      {{1, 4, 67108853, -134217738, 100, -3, 100}, -2147483580.0, -3.0, 32},
      {{1, 0, 0, 0, 0, 0, 134217731}, 420.0, 290.0, 1},
      {{1, 0, 0, 0, 0, 0, 67108866}, 10737838.0, 10737708.0, -21474836},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.p[1] << " block " << c.p[2] << ", "
                                    << c.p[3] << " at " << c.p[6] << " %");
    scene.m_EffectList.clear();
    Effect(c.p);
    ASSERT_EQ(scene.m_EffectList.size(), 1u);
    const cEffectAnim& e = scene.m_EffectList.front();
    EXPECT_EQ(e.m_dX, c.x);
    EXPECT_EQ(e.m_dY, c.y);
    EXPECT_EQ(e.m_nWidth, c.size);
    EXPECT_EQ(e.m_nHeight, c.size);
  }
}

// On a character's cell the position is summed from the offset on, left to right; under a
// fractional scroll another order lands a pixel off.
TEST_F(PresentCmds, AnEffectOnACharacterSumsItsPositionFromTheOffsetOn) {
  // A scroll just short of 684.3, so the order in which the doubles are summed shows up after
  // truncation.
  const double scroll = 684.29999999998756;
  scene.m_ScrollX.m_dPos = scroll;
  scene.m_ScrollY.m_dPos = scroll;
  cHero& hero = g_Heroes.front();
  hero.m_Rect.m_nLeft = hero.m_Rect.m_nTop = 324;
  for (int position : {1, 2}) {
    SCOPED_TRACE(position);
    scene.m_EffectList.clear();
    Effect({1, position, 0, 0, -8, -8, 100});
    ASSERT_EQ(scene.m_EffectList.size(), 1u);
    const cEffectAnim& e = scene.m_EffectList.front();
    // Drawn at the truncated distance from the camera: -8 + 324 + 16 - 16.
    EXPECT_EQ(static_cast<int>(e.m_dX - scroll), 316);
    EXPECT_EQ(static_cast<int>(e.m_dY - scroll), 316);
  }
}

TEST_F(PresentCmds, PicturesAreReplacedInPlaceAndClosedByTheirID) {
  // Shows pictures 1 and 2 under IDs 5 and 6, and picture 1 again with no ID.
  Picture(1, 5);
  Picture(2, 6);
  Picture(1);
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"1:5", "2:6", "1:0"}));
  // Replaces in place: the picture keeps its slot between the others, and the surface lists must
  // follow.
  Picture(1, 6);  // takes the place of the one with ID 6
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"1:5", "1:6", "1:0"}));
  // Picture 0 with an ID closes only the picture holding that ID.
  Picture(0, 5);
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"1:6", "1:0"}));
  Picture(0, 9);  // no such ID: nothing
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"1:6", "1:0"}));
  // Picture 0 with no ID closes every picture.
  Picture(0);
  EXPECT_TRUE(Pictures().empty());
}

TEST_F(PresentCmds, APictureThatFailsToLoadLeavesTheListsInStepAndCloses) {
  // Opened here so the failure's box text can be read back from the report.
  ASSERT_EQ(ReportOpen("Report_Game.txt"), 1);
  Picture(1, 5);
  Picture(2);
  Picture(3);
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"1:5", "2:0"}));
  // A failed load asks the window to close, besides leaving both lists in step.
  EXPECT_TRUE(platform::IsCloseRequested());
  // Its box names it with the system's reason.
  EXPECT_NE(ReadText("Report_Game.txt")
                .find(platform::Cp932ToUtf8("missing.bmp 読み込み失敗！\n(No such file or directory)\n")),
            std::string::npos)
      << ReadText("Report_Game.txt");
  // Cleared so the second failure's own close request can be seen.
  platform::ResetCloseRequest();
  Picture(3, 5);  // the one it replaces is gone, and no new one is added
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"2:0"}));
  EXPECT_TRUE(platform::IsCloseRequested());
}

TEST_F(PresentCmds, BackgroundLayersAreShownHiddenAndToggled) {
  // Three layers, addressed from 1, so layer 3 is index 2. Starting shown, mode 2 toggles it off
  // and then on again.
  g_Stage.m_BackLayers.assign(3, cStageBackLayer());
  auto Background = [](int layer, int mode) {
    cEdCmd cmd = Cmd(CMD_BACKGROUND, {layer, mode});
    ExecBackground(nullptr, cmd);
  };
  Background(3, 2);
  EXPECT_EQ(g_Stage.m_BackLayers[2].m_bShow, 0);
  Background(3, 2);
  EXPECT_EQ(g_Stage.m_BackLayers[2].m_bShow, 1);
  Background(1, 1);
  // An unknown mode does nothing, so layer 1 stays hidden from mode 1.
  Background(1, 7);  // no such mode
  EXPECT_EQ(g_Stage.m_BackLayers[0].m_bShow, 0);
  Background(1, 0);
  EXPECT_EQ(g_Stage.m_BackLayers[0].m_bShow, 1);
  // Layers 0, 4 and the lowest int are outside the three and hide nothing.
  for (int outside : {0, 4, -2147483647 - 1}) Background(outside, 1);
  for (const cStageBackLayer& layer : g_Stage.m_BackLayers) EXPECT_EQ(layer.m_bShow, 1);
}

TEST_F(PresentCmds, StoppingTheScreenEffectSwitchesTheVirtualBackBufferOffAtOnce) {
  // The device is released and set up again with 1 as the first argument before the screen effect
  // runs.
  DDRelease();
  Init(1, 32);
  cEffectTables tables;
  const int mosaic = tables.Screen(SCR_EFFECT_MOSAIC, {10, 1, 60});
  cEdCmd start = Cmd(CMD_SCREEN_EFFECT, {mosaic, 1, 0});
  ExecScreenEffect(nullptr, start);
  EXPECT_EQ(scene.m_ScrEffect.m_nEntry, mosaic);
  EXPECT_EQ(scene.m_ScrEffect.m_dValue, 60);  // reversed
  // Switched on by hand so the stop is seen to switch it off.
  DDSetVirBackBuffer(1);
  cEdCmd stop = Cmd(CMD_SCREEN_EFFECT, {0, 0, 0});
  ExecScreenEffect(nullptr, stop);
  EXPECT_EQ(scene.m_ScrEffect.m_nEntry, 0);
  EXPECT_EQ(lpDTCon->bVirBackBuffer, 0);
}

TEST_F(PresentCmds, ACharacterEffectStartsOnTheExecutingCharacter) {
  cEffectTables tables;
  const int burst = tables.Chara(CHARA_EFFECT_BURST, {5, 0, 32});
  // Parameter 1 becomes the play mode and parameter 2 the repeat flag.
  cEdCmd cmd = Cmd(CMD_CHARA_EFFECT, {burst, 2, 1});
  cHero& hero = g_Heroes.front();
  ExecCharaEffect(&hero, cmd);
  EXPECT_EQ(hero.m_CharaEffect.m_nEntry, burst);
  EXPECT_EQ(hero.m_CharaEffect.m_nPlayMode, 2);
  EXPECT_EQ(hero.m_CharaEffect.m_bRepeat, 1);
}

// The sound numbers the sender receives, in order.
std::vector<int> g_Heard;

TEST_F(PresentCmds, AnOnScreenOnlySoundIsSilentOffTheScreen) {
  SetPlaySoundSender([](int n) { g_Heard.push_back(n); });
  g_Heard.clear();
  cHero& hero = g_Heroes.front();
  for (auto set : {&cHero::SetX, &cHero::SetY, &cHero::SetRight, &cHero::SetBottom})
    (hero.*set)(-5000);  // far off the screen
  cEdCmd cmd = Cmd(CMD_SOUND, {3});
  cmd.m_bSoundOnScreen = 0;
  ExecSound(&hero, cmd);
  cmd.m_bSoundOnScreen = 1;
  ExecSound(&hero, cmd);
  cEdCmd none = Cmd(CMD_SOUND, {0});
  none.m_bSoundOnScreen = 0;
  ExecSound(&hero, none);
  SetPlaySoundSender(nullptr);
  // Only the call with m_bSoundOnScreen 0 sends a sound. The on-screen-only call and sound 0 send
  // nothing.
  EXPECT_EQ(g_Heard, (std::vector<int>{19}));
}

std::vector<std::intptr_t> g_Requests;

TEST_F(PresentCmds, MusicGoesToTheStageSlotAndZeroStopsIt) {
  platform::BecomeMainThread();
  // Records the slot and track of each WM_PLAYBGM request and answers 1.
  platform::SetRequestHandler([](std::uint32_t message, std::uintptr_t slot, std::intptr_t bgm) {
    if (message == WM_PLAYBGM) {
      g_Requests.push_back(static_cast<std::intptr_t>(slot));
      g_Requests.push_back(bgm);
    }
    return std::intptr_t{1};
  });
  // g_PlayData is restored afterwards, since the command writes the loop count into it.
  cScopedGlobal progress(g_PlayData);
  g_Requests.clear();
  // Track 0 is a stop request, and 3 is kept as the stage's loop count.
  cEdCmd cmd = Cmd(CMD_BGM, {0, 3});
  ExecBgm(nullptr, cmd);
  platform::SetRequestHandler(nullptr);
  platform::LeaveMainThread();
  EXPECT_EQ(g_Requests, (std::vector<std::intptr_t>{BGM_STAGE, 0}));
  EXPECT_EQ(g_PlayData.m_nStageBgmLoop, 3);
}

}  // namespace
