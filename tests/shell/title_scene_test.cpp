/*
 * Tests the title scene: which commands SetupEntries shows and where it puts the cursor, how
 * StartNewStory fills the play data, which save slots the new-story and continue lists accept, how
 * the menu handles a cancelled stage dialog and a challenge start, how Init sizes the menu window,
 * and a round trip through the scene manager to the options and back. Every test works on shared
 * globals (g_SystemData, g_PlayData, g_SceneManager, g_Cursor), so each case sets the ones it
 * reads before it builds a scene.
 */
#include "shell/title_scene.h"

#include "menu_scene_fixture.h"
#include "project/option_data.h"
#include "project/story_save.h"

namespace {

using TitleScene = cMenuSceneTest;

// Each case gives the enabled commands out of 7, the remembered game kind, the commands expected
// on screen and the expected cursor row. With {0, 3, 6}, free play lands on row 1, where command 3
// stands. With {0, 1, 2, 5, 6}, it still lands on row 3 although command 3 is hidden. With {0, 6},
// row 3 lies past the two shown rows, so the cursor falls back to row 0.
TEST_F(TitleScene, ShownCommandsAndTheCursorOnTheLastGameKind) {
  struct sCase {
    std::vector<int> enabled;
    eGameKind remembered;
    std::vector<int> shown;
    int row;
  } cases[] = {
      {{}, GAME_NEWSTORY, {0}, 0},                           // none enabled: command 0 alone
      {{6}, GAME_NEWSTORY, {6}, 0},                          // only quit
      {{0, 1, 2, 3, 4, 5, 6}, GAME_OPTION, {0, 1, 2, 3, 4, 5, 6}, 5},  // back from the options
      {{0, 3, 6}, GAME_FREEPLAY, {0, 3, 6}, 1},              // back from free play
      {{0, 1, 2, 5, 6}, GAME_FREEPLAY, {0, 1, 2, 5, 6}, 3},  // hidden, but inside the window
      {{0, 6}, GAME_FREEPLAY, {0, 6}, 0},                    // hidden beyond it: the first row
  };
  for (const sCase& c : cases) {
    SetMenu(g_SystemData.m_TitleMenu, c.enabled, 7);
    g_SceneManager.m_nGameKind = c.remembered;
    // The cursor is reset so that the row checked below comes from SetupEntries alone.
    g_Cursor.Reset();
    cTitleScene scene;
    scene.SetupEntries();
    ASSERT_EQ(scene.m_nCount, static_cast<int>(c.shown.size()));
    EXPECT_EQ(std::vector<int>(scene.m_Entries, scene.m_Entries + scene.m_nCount), c.shown);
    EXPECT_EQ(g_Cursor.m_pCur->row, c.row) << "remembered " << c.remembered;
  }
}

// With unlimited lives, both counts are 999999. Otherwise the entry lives take the start value and
// the lives are one fewer, so a start of 3 gives 3 and 2. The last case shows INT32_MIN minus one
// wrapping to INT32_MAX.
TEST_F(TitleScene, NewStoryLivesAndStart) {
  g_WorldMap.SetSize(8, 8);
  g_WorldMap.m_nStartX = 3;
  g_WorldMap.m_nStartY = 5;
  struct sCase {
    int unlimited, start, entryLives, lives;
  } cases[] = {{1, 3, 999999, 999999}, {0, 3, 3, 2}, {0, 1, 1, 0},
               {0, INT32_MIN, INT32_MIN, INT32_MAX}};  // wraps at 32 bits
  for (const sCase& c : cases) {
    g_SystemData.m_bUnlimitedLives[PLAY_MODE_STORY] = c.unlimited;
    g_SystemData.m_nStartLives[PLAY_MODE_STORY] = c.start;
    // A nonzero lap and slot let the test see StartNewStory reset them to 0 and -1.
    g_PlayData.m_nLap = 4;
    g_PlayData.m_nSaveSlot = 7;
    StartNewStory();
    EXPECT_EQ(g_PlayData.m_nEntryLives, c.entryLives);
    EXPECT_EQ(g_PlayData.m_nLives, c.lives);
    EXPECT_EQ(g_PlayData.m_nMapX, 3);
    EXPECT_EQ(g_PlayData.m_nMapY, 5);
    EXPECT_EQ(g_PlayData.m_nLap, 0);
    EXPECT_EQ(g_PlayData.m_nSaveSlot, -1);
  }
}

// Slot 1 saved, slot 2 a damaged file, the others empty.
TEST_F(TitleScene, SlotListsRefuseTheWrongSlots) {
  g_SystemData.m_bNewStorySlot = 1;
  g_PlayData.m_nLap = 9;
  // Index 0 is the saved slot and index 1 holds the damaged file. A new story therefore takes only
  // index 2, and continuing takes only index 0.
  ASSERT_EQ(g_PlayData.SaveSlot(0), 1);
  WriteBytes("user_data/story/Story02.dat", {1, 2, 3});
  // The reset clears the lap of 9, so the continue case proves it is read back from the save.
  g_PlayData.Reset();

  struct sCase {
    eTitlePhase phase;
    int slot;
    bool taken;
  } cases[] = {
      {TITLE_NEWSTORY, 0, false}, {TITLE_NEWSTORY, 1, false}, {TITLE_NEWSTORY, 2, true},
      {TITLE_CONTINUE, 2, false}, {TITLE_CONTINUE, 1, false}, {TITLE_CONTINUE, 0, true},
  };
  for (const sCase& c : cases) {
    cTitleScene scene;
    g_Cursor.Reset();
    g_Cursor.Push(0);
    scene.m_nPhase = c.phase;
    scene.m_nStep = 0;
    // The first run sees no button, so it only opens the list.
    Press(0);
    auto run = [&] { c.phase == TITLE_NEWSTORY ? scene.NewStory() : scene.ContinueStory(); };
    run();  // reads the headers and shows the list
    // This drops the sounds from showing the list, so only the choice's sound is compared: 1 when
    // accepted, 3 when refused.
    sounds.Take();
    g_Cursor.m_pCur->row = c.slot;
    Press(KEY_BUTTON1);
    run();
    EXPECT_EQ(sounds.Take(), std::vector<int>{c.taken ? 1 : 3}) << c.phase << " slot " << c.slot;
    EXPECT_EQ(scene.m_nPhase, c.taken ? TITLE_FADEOUT : c.phase);
    if (!c.taken) continue;
    EXPECT_EQ(scene.m_nNextScene, SCENE_WORLDMAP);
    if (c.phase == TITLE_NEWSTORY) {
      EXPECT_EQ(g_PlayData.m_nSaveSlot, 2);
      EXPECT_EQ(g_PlayData.m_bAutoSave, 1);
    } else {
      EXPECT_EQ(g_PlayData.m_nLap, 9);
    }
  }
}

// The remembered free-play row is chosen. The play mode becomes free, but the phase and the game
// kind stay as they were.
TEST_F(TitleScene, CancelledStageDialogKeepsTheMenu) {
  SetMenu(g_SystemData.m_TitleMenu, {0, 1, 2, 3, 4, 5, 6}, 7);
  g_SceneManager.m_nGameKind = GAME_FREEPLAY;
  cTitleScene scene;
  scene.SetupEntries();
  scene.m_nPhase = TITLE_MENU;
  Press(KEY_BUTTON1);
  scene.Menu();  // no main window answers: the dialog counts as cancelled
  EXPECT_EQ(scene.m_nPhase, TITLE_MENU);
  EXPECT_EQ(g_SceneManager.m_nPlayMode, PLAYMODE_FREE);
  EXPECT_EQ(g_SceneManager.m_nGameKind, GAME_FREEPLAY);
  // A frame without a button leaves the play mode as the cancelled dialog set it.
  Press(0);
  scene.Menu();
  EXPECT_EQ(g_SceneManager.m_nPlayMode, PLAYMODE_FREE);
}

// With no challenge file, the lap is reset and one clear flag is made for each of the 12
// challenges. FadeOut then makes the switch and records the title as the previous scene.
TEST_F(TitleScene, ChallengeWithoutItsFileStartsFresh) {
  SetMenu(g_SystemData.m_TitleMenu, {2}, 7);
  g_SystemData.m_nChallengeCount = 12;
  g_PlayData.m_nLap = 5;
  cTitleScene scene;
  scene.SetupEntries();
  scene.m_nPhase = TITLE_MENU;
  Press(KEY_BUTTON1);
  scene.Menu();
  EXPECT_EQ(scene.m_nPhase, TITLE_FADEOUT);
  EXPECT_EQ(scene.m_nNextScene, SCENE_CHALLENGE);
  EXPECT_EQ(g_SceneManager.m_nPlayMode, PLAYMODE_CHALLENGE);
  EXPECT_EQ(g_PlayData.m_nLap, 0);
  EXPECT_EQ(g_PlayData.m_ChallengeClear.size(), 12u);
  scene.FadeOut();
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_CHALLENGE);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_TITLE);
}

TEST_F(TitleScene, InitBuildsTheWindowForTheShownCommands) {
  SetMenu(g_SystemData.m_TitleMenu, {0, 5, 6}, 7);
  g_SystemData.m_TitleMenu[5].m_strCaption = "おぷしょん";
  cTitleScene scene;
  scene.Init();
  ASSERT_EQ(g_MenuSurfaces.size(), 1u);
  // The surface layer may round a size down to its alignment.
  EXPECT_NEAR(g_MenuSurfaces[0].nWidth, 34 + 32 * 5, 3);
  // The height is 32 per row for three rows, plus 2.
  EXPECT_NEAR(g_MenuSurfaces[0].nHeight, 32 * 3 + 2, 3);
  EXPECT_FALSE(platform::IsCloseRequested());
  g_SystemData.m_bTitleMenuPictures = 1;
  scene.Init();
  // With pictures, the window is 160 wide around x 288, so its left edge is 288 - 80 = 208.
  EXPECT_EQ(scene.m_nWindowX, 288 - 160 / 2);
  EXPECT_NEAR(g_MenuSurfaces[0].nWidth, 160 + 32, 3);
}

}  // namespace

namespace {

// The creators installed for one test.
class cMenuSceneCreators {
 public:
  cMenuSceneCreators() { RegisterMenuScenes(); }
  // All scenes are deleted, and the creators for these five ids are cleared, so no later test
  // inherits them.
  ~cMenuSceneCreators() {
    g_SceneManager.DeleteAll();
    for (eSceneId id : {SCENE_TITLE, SCENE_WORLDMAP, SCENE_MAPMENU, SCENE_CHALLENGE, SCENE_OPTION})
      SetSceneCreator(id, nullptr);
  }
  cMenuSceneCreators(const cMenuSceneCreators&) = delete;
  cMenuSceneCreators& operator=(const cMenuSceneCreators&) = delete;
};

TEST_F(TitleScene, FromTheTitleToTheOptionsAndBackThroughTheManager) {
  SetMenu(g_SystemData.m_TitleMenu, {0, 5, 6}, 7);
  SetMenu(g_SystemData.m_OptionMenu, {5}, 6);
  cScopedGlobal<cOptionData> optionGuard{g_OptionData};
  g_OptionData.m_bBgm = 0;
  cMenuSceneCreators creators;
  // Each call is one frame: switch to the current scene id, fetch that scene, set button 0's input
  // and run it.
  auto frame = [](int buttons) {
    g_SceneManager.Switch(g_SceneManager.m_nScene);
    cScene* scene = g_SceneManager.Scene(g_SceneManager.m_nScene);
    ASSERT_NE(scene, nullptr);
    GetInput(0).m_wButton = static_cast<std::int16_t>(buttons);
    GetInput(0).m_wDirection = 0;
    scene->Run();
  };
  g_SceneManager.m_nScene = SCENE_TITLE;
  frame(0);  // Init and the fade-in
  ASSERT_EQ(g_SceneManager.m_pTitle->m_nPhase, TITLE_MENU);
  // With {0, 5, 6} shown, row 1 is command 5.
  g_Cursor.m_pCur->row = 1;  // the options
  frame(KEY_BUTTON1);
  frame(0);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_OPTION);
  frame(0);
  frame(0);
  frame(KEY_BUTTON1);  // "back to the title", the only row
  frame(0);
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_OPTION);
  frame(0);
  EXPECT_EQ(g_SceneManager.m_pOption, nullptr);
  EXPECT_EQ(g_Cursor.m_pCur->row, 1);  // back on the options command
  EXPECT_FALSE(platform::IsCloseRequested());
}

}  // namespace
