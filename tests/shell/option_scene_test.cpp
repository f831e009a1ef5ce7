/*
 * Tests the option scene, which edits g_OptionData through the menu cursor. Each test drives the
 * scene the way a frame loop would: it sets one frame's buttons with Press, then calls Main or
 * FadeOut. Values wrap at both ends of their range. Cancel restores the value from before editing
 * began, and the option file is written only at the fade-out.
 */
#include "shell/option_scene.h"

#include <filesystem>

#include "media/bgm.h"
#include "platform/message_box.h"
#include "menu_scene_fixture.h"
#include "project/option_data.h"
#include "tests/support/needs.h"

namespace {

class OptionScene : public cMenuSceneTest {
 protected:
  void SetUp() override {
    cMenuSceneTest::SetUp();
    // All six commands are enabled, so the cursor row equals the option item.
    SetMenu(g_SystemData.m_OptionMenu, {0, 1, 2, 3, 4, 5}, 6);
  }
  // Opens the item on row row and moves its value once in direction keys.
  void Change(cOptionScene& scene, int row, int keys) {
    // Step 1 is the command list and step 2 is the value being edited: the first Main opens the
    // item, the second applies the direction keys.
    scene.m_nPhase = OPTION_MAIN;
    scene.m_nStep = 1;
    g_Cursor.m_pCur->row = row;
    Press(KEY_BUTTON1);
    scene.Main();
    ASSERT_EQ(scene.m_nStep, 2);
    Press(0, keys);
    scene.Main();
  }
  cScopedGlobal<cOptionData> optionGuard{g_OptionData};
};

TEST_F(OptionScene, ValuesWrapAtBothEnds) {
  struct sCase {
    int row, from, keys, to;
    // A pointer to member lets one loop check each option field.
    std::int32_t cOptionData::*field;
  } cases[] = {
      {0, 23, KEY_UP, 0, &cOptionData::m_nPalette},   {0, 0, KEY_DOWN, 23, &cOptionData::m_nPalette},
      {2, 10, KEY_UP, 0, &cOptionData::m_nSeVolume},  {2, 0, KEY_DOWN, 10, &cOptionData::m_nSeVolume},
      {1, 1, KEY_UP, 0, &cOptionData::m_bBgm},        {3, 3, KEY_UP, 0, &cOptionData::m_nRankMode},
      {3, 1, KEY_DOWN, 0, &cOptionData::m_nRankMode},
  };
  for (const sCase& c : cases) {
    g_OptionData.*c.field = c.from;
    // A new scene is made for each case, so that Init reads the value just set.
    cOptionScene scene;
    scene.Init();
    Change(scene, c.row, c.keys);
    EXPECT_EQ(g_OptionData.*c.field, c.to) << "row " << c.row << " from " << c.from;
  }
}

TEST_F(OptionScene, CancelRestoresAndDecideKeeps) {
  g_OptionData.m_nSeVolume = 4;
  cOptionScene scene;
  scene.Init();
  Change(scene, 2, KEY_UP);
  // A second KEY_UP takes the volume from 4 to 5 to 6; cancel then puts back the 4 held from
  // before editing.
  Press(0, KEY_UP);
  scene.Main();
  EXPECT_EQ(g_OptionData.m_nSeVolume, 6);
  Press(KEY_BUTTON2);
  scene.Main();
  EXPECT_EQ(g_OptionData.m_nSeVolume, 4);
  EXPECT_EQ(scene.m_nStep, 1);
  EXPECT_EQ(g_Cursor.Depth(), 1);
  // The volume goes down from 4 to 3, and decide keeps it.
  Change(scene, 2, KEY_DOWN);
  Press(KEY_BUTTON1);
  scene.Main();
  EXPECT_EQ(g_OptionData.m_nSeVolume, 3);
  EXPECT_EQ(scene.m_nStep, 1);
}

TEST_F(OptionScene, OnlyBackShownAndTheFileWrittenOnLeaving) {
  SetMenu(g_SystemData.m_OptionMenu, {5}, 6);
  g_OptionData.m_bBgm = 0;  // the music manager is not running and stays off
  g_OptionData.m_nPalette = 7;
  cOptionScene scene;
  scene.Init();
  ASSERT_EQ(scene.m_nCount, 1);
  EXPECT_EQ(scene.m_Entries[0], OPTION_BACK);
  scene.m_nPhase = OPTION_MAIN;
  Press(KEY_BUTTON1);
  scene.Main();
  EXPECT_EQ(scene.m_nPhase, OPTION_FADEOUT);
  EXPECT_FALSE(std::filesystem::exists("user_data/Option.dat"));
  // The value is changed after decide but before FadeOut, so reading back 0 shows the file takes
  // the values current at FadeOut.
  g_OptionData.m_nPalette = 0;
  scene.FadeOut();
  ASSERT_TRUE(std::filesystem::exists("user_data/Option.dat"));
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_OPTION);
  // Setting 9 first means Load must overwrite it.
  g_OptionData.m_nPalette = 9;
  ASSERT_EQ(g_OptionData.Load(), 1);
  EXPECT_EQ(g_OptionData.m_nPalette, 0);
}

// The write fails: the old file is kept and no box is shown.
TEST_F(OptionScene, UnwritableOptionFileIsOnlyLogged) {
  ASSERT_TRUE(std::filesystem::remove_all("user_data") > 0);
  WriteBytes("user_data", {1});  // a file where the folder should be
  // Static, so the captureless lambda can count; reset because a static keeps its count between
  // runs in one process.
  static int boxes = 0;
  boxes = 0;
  platform::SetMessageBoxHandler([](const std::string&, const std::string&, int) {
    ++boxes;
    return 1;
  });
  SaveOptionFile();
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(ReadBytes("user_data"), std::vector<std::uint8_t>{1});
}

TEST_F(OptionScene, MusicSwitchStartsOrReleasesTheManager) {
  g_SceneManager.m_nBgm = 5;
  g_OptionData.m_bBgm = 0;
  ApplyMusicOption();  // not running and off: nothing
  EXPECT_EQ(g_SceneManager.m_nBgm, 5);
  g_OptionData.m_bBgm = 1;
  ApplyMusicOption();
  // Without an audio device the rest is skipped.
  TW_NEEDS(g_Bgm.IsInit(), "an audio device (SDL's dummy one will do)");
  // Starting the manager resets m_nBgm to 0.
  EXPECT_EQ(g_SceneManager.m_nBgm, 0);
  g_SceneManager.m_nBgm = 5;
  g_OptionData.m_bBgm = 0;
  ApplyMusicOption();
  EXPECT_FALSE(g_Bgm.IsInit());
  EXPECT_EQ(g_SceneManager.m_nBgm, 0);
}

}  // namespace
