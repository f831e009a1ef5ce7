/*
 * Tests for the challenge select scene: how stage files are named by number, how Recount derives
 * the selectable stage count and the visible rows, and how Init, Main and FadeOut move cursor,
 * scroll, start lives and the ranking switch through the globals g_PlayData, g_SystemData and
 * g_SceneManager. Each test sets those globals and the fixture's key presses before calling the
 * scene's methods, and reads the results back from the same globals.
 */
#include "shell/challenge_scene.h"

#include <filesystem>

#include "media/palette.h"
#include "project/stage.h"
#include "menu_scene_fixture.h"

namespace {

using ChallengeScene = cMenuSceneTest;

// The number is zero-padded to two digits, so 7 gives c07-1; MakeChallengeStageName writes its
// result into g_PlayData.m_strStageName.
TEST_F(ChallengeScene, StageFileByNumber) {
  EXPECT_EQ(ChallengeStageFile(7), "data\\stg4\\c07-1.stg4");
  EXPECT_EQ(ChallengeStageFile(12), "data\\stg4\\c12-1.stg4");
  MakeChallengeStageName(7);
  EXPECT_NE(g_PlayData.m_strStageName.find("c07."), std::string::npos);
}

TEST_F(ChallengeScene, SelectableStagesAndRows) {
  // With all open and 25 stages the total is 25, and rows are capped at 10: top 0 shows 10, top 20
  // shows the 5 left (25 - 20). Locked, the total is the unlock count: 13 unlocked from top 10
  // leaves 3 rows.
  struct sCase {
    int allOpen, count, unlocked, top;
    int total, rows;
  } cases[] = {
      {1, 25, 1, 0, 25, 10}, {1, 25, 1, 20, 25, 5}, {0, 25, 1, 0, 1, 1}, {0, 25, 13, 10, 13, 3}};
  for (const sCase& c : cases) {
    g_SystemData.m_bChallengeAllOpen = c.allOpen;
    g_SystemData.m_nChallengeCount = c.count;
    g_PlayData.m_nChallengeOpen = c.unlocked;
    cChallengeScene scene;
    scene.m_nTop = c.top;
    scene.Recount();
    EXPECT_EQ(scene.m_nTotal, c.total);
    EXPECT_EQ(scene.m_nRows, c.rows);
  }
}

TEST_F(ChallengeScene, PositionAndScrollComeBackAndAMissingStageStays) {
  g_SystemData.m_bChallengeAllOpen = 1;
  g_SystemData.m_nChallengeCount = 25;
  g_SceneManager.m_nChallengeCursor = 12;
  g_SceneManager.m_nChallengeScroll = 5;
  cChallengeScene scene;
  // Init takes the saved cursor row 12 and scroll 5; row 12 names stage c13, so stage names count
  // from one.
  scene.Init();
  EXPECT_EQ(g_Cursor.m_pCur->row, 12);
  EXPECT_EQ(scene.m_nTop, 5);
  EXPECT_NE(g_PlayData.m_strStageName.find("c13."), std::string::npos);
  ASSERT_EQ(g_MenuSurfaces.size(), 1u);

  scene.m_nPhase = CHALLENGE_MAIN;
  Press(0, KEY_DOWN);
  scene.Main();
  EXPECT_EQ(g_Cursor.m_pCur->row, 13);
  EXPECT_NE(g_PlayData.m_strStageName.find("c14."), std::string::npos);
  // Take empties the sounds so far, so the next Take holds only what the refused start played.
  sounds.Take();
  Press(KEY_BUTTON1);
  scene.Main();  // no such file: refused, the scene stays
  EXPECT_EQ(sounds.Take(), std::vector<int>{3});
  EXPECT_EQ(scene.m_nPhase, CHALLENGE_MAIN);
  // The refused start leaves the saved cursor at 12, not the row 13 the cursor moved to.
  EXPECT_EQ(g_SceneManager.m_nChallengeCursor, 12);
  Press(KEY_BUTTON2);
  scene.Main();
  EXPECT_EQ(scene.m_nPhase, CHALLENGE_FADEOUT);
  scene.FadeOut();
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_CHALLENGE);
}

// A challenge starts with the project's lives for the mode; the lives below the start count
// wrap at 32 bits, as the game's int arithmetic does.
TEST_F(ChallengeScene, AStartTakesTheLivesOfTheMode) {
  std::filesystem::create_directories("data/stg4");
  cStage stage;
  stage.m_PlacedCharas.resize(1);
  stage.m_PlacedCharas[0].m_nControl = 0;  // the hero
  stage.m_PlacedCharas[0].m_sGraphic = 1;
  // Only stage 1's file exists, so a start on the first row succeeds.
  ASSERT_EQ(stage.SaveFile("data\\stg4\\c01-1.stg4_001"), 1);
  g_SystemData.m_bChallengeAllOpen = 1;
  g_SystemData.m_nChallengeCount = 1;
  struct sCase {
    int unlimited, start, entryLives, lives;
  } cases[] = {{1, 3, 999999, 999999}, {0, 3, 3, 2}, {0, INT32_MIN, INT32_MIN, INT32_MAX}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.start);
    g_SystemData.m_bUnlimitedLives[PLAY_MODE_CHALLENGE] = c.unlimited;
    g_SystemData.m_nStartLives[PLAY_MODE_CHALLENGE] = c.start;
    cChallengeScene scene;
    scene.Init();
    scene.m_nPhase = CHALLENGE_MAIN;
    Press(KEY_BUTTON1);
    scene.Main();
    ASSERT_EQ(scene.m_nPhase, CHALLENGE_FADEOUT);
    EXPECT_EQ(g_PlayData.m_nEntryLives, c.entryLives);
    EXPECT_EQ(g_PlayData.m_nLives, c.lives);
  }
}

TEST_F(ChallengeScene, RankingButtonFollowsTheProjectSwitch) {
  for (int on : {1, 0}) {
    g_SystemData.m_RankingSets[PLAY_MODE_CHALLENGE].m_bRanking = on;
    g_PlayData.m_bShowRanking = 1;
    cChallengeScene scene;
    scene.m_nPhase = CHALLENGE_MAIN;
    Press(KEY_BUTTON3);
    scene.Main();
    // On, the button toggles the ranking off; off, it only hides it.
    EXPECT_EQ(g_PlayData.m_bShowRanking, 0);
    // A second Main restores the ranking only when the project switch is on.
    scene.Main();
    EXPECT_EQ(g_PlayData.m_bShowRanking, on);
  }
}

}  // namespace

namespace {

// The pixels of the band where the best-score heading stands, left of the ranking table.
std::vector<std::uint32_t> HeadingBand(DDSURFACEDATA& s) {
  // Rows 128 to 143 and columns 32 to 289: 16 rows of 258 pixels each.
  std::vector<std::uint32_t> out;
  for (int y = 128; y < 144; ++y)
    for (int x = 32; x < 290; ++x) out.push_back(s.Pixels()->Get(x, y));
  return out;
}

TEST_F(ChallengeScene, BestScoreHeadingOnlyWithoutTheRanking) {
  cScopedGlobal<PALETTEENTRY> ink{g_WorkPalette[255]};
  cScopedGlobal<PALETTEENTRY> inkToo{g_Palette[255]};
  // Palette entry 255 is the font's ink, set to white in both palettes; the scoped globals restore
  // both entries afterwards.
  g_WorkPalette[255] = g_Palette[255] = PALETTEENTRY{255, 255, 255, 0};
  DDSURFACEDATA box;
  // The font must not keep this test's box surface once the test is over.
  cScopedGlobal<DDSURFACEDATA*> boxPic{g_Font[2].m_pBoxPic};
  ASSERT_TRUE(DDCreateSurface(&box, 64, 64, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  box.Pixels()->Fill(0x203040);
  g_Font[2].Init("ＭＳ ゴシック", 0, 16, 16, 16, 255, &box, 1, 240, nullptr, 0);
  ASSERT_TRUE(g_Font[2].HasFace());
  g_SystemData.m_RankingSets[PLAY_MODE_CHALLENGE].m_bRanking = 1;
  struct sCase {
    int bestScores, rankingShown;
  } cases[] = {{1, 0}, {1, 1}, {0, 1}};
  std::vector<std::vector<std::uint32_t>> bands;
  for (const sCase& c : cases) {
    g_SystemData.m_bChallengeShowHiScore = c.bestScores;
    g_PlayData.m_bShowRanking = c.rankingShown;
    DDSURFACEDATA screen;
    ASSERT_TRUE(DDCreateSurface(&screen, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    cChallengeScene scene;
    scene.DrawScreen(&screen);
    bands.push_back(HeadingBand(screen));
    DDReleaseSurface(&screen);
  }
  // The font and box are released here, before the scoped global puts m_pBoxPic back.
  g_Font[2].Release();
  DDReleaseSurface(&box);
  EXPECT_NE(bands[0], bands[2]);  // the heading is drawn
  EXPECT_EQ(bands[1], bands[2]);  // with the ranking shown it is not
}

}  // namespace
