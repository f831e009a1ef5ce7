#include "shell/map_menu_scene.h"

#include <filesystem>

#include "menu_scene_fixture.h"

namespace {

class MapMenuScene : public cMenuSceneTest {
 protected:
  void SetUp() override {
    cMenuSceneTest::SetUp();
    SetMenu(g_SystemData.m_MapMenu, {0, 1, 2, 3}, 4);
    scene.Init();
    scene.m_nPhase = MAPMENU_MENU;
  }
  // Chooses the command on row row of the menu.
  void Choose(int row) {
    g_Cursor.m_pCur->row = row;
    Press(KEY_BUTTON1);
    scene.Menu();
    Press(0);
  }
  void RunPhase() {
    switch (scene.m_nPhase) {
      case MAPMENU_SAVE: scene.SaveSlotSelect(); break;
      case MAPMENU_AUTOSAVE: scene.AutoSaveSelect(); break;
      case MAPMENU_BACK: scene.Back(); break;
      case MAPMENU_TOTITLE: scene.ToTitle(); break;
      default: scene.Menu(); break;
    }
  }
  cMapMenuScene scene;
};

TEST_F(MapMenuScene, ShownCommands) {
  struct sCase {
    std::vector<int> enabled;
    int size;
    std::vector<int> shown;
  } cases[] = {
      {{}, 4, {0}},                       // none enabled: "save" alone
      {{1, 3}, 4, {1, 3}},
      {{0, 1, 2, 3, 4}, 5, {0, 1, 2, 3}},  // a fifth command is never shown
  };
  for (const sCase& c : cases) {
    SetMenu(g_SystemData.m_MapMenu, c.enabled, c.size);
    cMapMenuScene menu;
    menu.Init();
    EXPECT_EQ(std::vector<int>(menu.m_Entries, menu.m_Entries + menu.m_nCount), c.shown);
  }
}

TEST_F(MapMenuScene, ConfirmationsOpenOnNo) {
  g_PlayData.m_nSaveSlot = -1;
  Choose(0);
  ASSERT_EQ(scene.m_nPhase, MAPMENU_SAVE);
  RunPhase();
  // A story never saved opens the list at slot 0.
  EXPECT_EQ(g_Cursor.m_pCur->row, 0);
  EXPECT_EQ(scene.m_nListTop, 0);
  EXPECT_EQ(scene.m_nListRows, 10);
  Press(KEY_BUTTON1);
  RunPhase();
  EXPECT_EQ(g_Cursor.m_pCur->row, 1);
  Press(KEY_BUTTON1);
  RunPhase();  // "no": nothing written, back in the list
  EXPECT_FALSE(std::filesystem::exists("user_data/story/Story01.dat"));
  EXPECT_EQ(scene.m_nStep, 1);
  Press(KEY_BUTTON2);
  RunPhase();
  EXPECT_EQ(scene.m_nPhase, MAPMENU_MENU);
  EXPECT_EQ(g_Cursor.Depth(), 1);

  Choose(3);
  ASSERT_EQ(scene.m_nPhase, MAPMENU_TOTITLE);
  RunPhase();
  EXPECT_EQ(g_Cursor.m_pCur->row, 1);
  Press(KEY_BUTTON1);
  RunPhase();
  EXPECT_EQ(scene.m_nPhase, MAPMENU_MENU);
  Choose(3);
  RunPhase();
  g_Cursor.m_pCur->row = 0;
  Press(KEY_BUTTON1);
  RunPhase();
  EXPECT_EQ(scene.m_nPhase, MAPMENU_FADEOUT);
  EXPECT_EQ(scene.m_nNextScene, SCENE_TITLE);
}

TEST_F(MapMenuScene, SavingIntoAChosenSlot) {
  g_PlayData.m_nSaveSlot = 4;
  Choose(0);
  RunPhase();
  EXPECT_EQ(g_Cursor.m_pCur->row, 4);
  g_Cursor.m_pCur->row = 6;
  Press(KEY_BUTTON1);
  RunPhase();
  g_Cursor.m_pCur->row = 0;
  sounds.Take();
  Press(KEY_BUTTON1);
  RunPhase();
  EXPECT_EQ(sounds.Take(), std::vector<int>{5});
  EXPECT_EQ(g_PlayData.m_nSaveSlot, 6);
  EXPECT_TRUE(std::filesystem::exists("user_data/story/Story07.dat"));
  EXPECT_EQ(scene.m_nPhase, MAPMENU_SAVE);
  EXPECT_EQ(scene.m_nStep, 1);
}

TEST_F(MapMenuScene, AutosaveChoice) {
  struct sCase {
    int slot, autosave, row;
    int after;
    bool written;
  } cases[] = {
      {2, 0, 0, 1, true},   // on: saved at once
      {2, 1, 1, 0, false},  // off: nothing written
      {-1, 0, 0, 0, false}, // never saved: the notice, nothing changes
  };
  for (const sCase& c : cases) {
    std::filesystem::remove("user_data/story/Story03.dat");
    g_PlayData.m_nSaveSlot = c.slot;
    g_PlayData.m_bAutoSave = c.autosave;
    scene.m_nPhase = MAPMENU_MENU;
    scene.m_nStep = 0;
    g_Cursor.Reset();
    Choose(1);
    RunPhase();  // entry: opens on the current setting
    EXPECT_EQ(scene.m_nStep, c.slot == -1 ? 2 : 1);
    if (c.slot != -1) {
      EXPECT_EQ(g_Cursor.m_pCur->row, c.autosave ? 0 : 1);
    }
    g_Cursor.m_pCur->row = c.row;
    Press(KEY_BUTTON1);
    RunPhase();
    EXPECT_EQ(scene.m_nPhase, MAPMENU_MENU);
    EXPECT_EQ(g_PlayData.m_bAutoSave, c.after);
    EXPECT_EQ(std::filesystem::exists("user_data/story/Story03.dat"), c.written);
  }
}

TEST_F(MapMenuScene, CancelGoesBackToTheMap) {
  Press(KEY_BUTTON2);
  scene.Menu();
  ASSERT_EQ(scene.m_nPhase, MAPMENU_BACK);
  scene.Back();
  EXPECT_EQ(scene.m_nPhase, MAPMENU_FADEOUT);
  scene.FadeOut();
  EXPECT_EQ(g_SceneManager.m_nScene, SCENE_WORLDMAP);
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_MAPMENU);
}

// Every page of the menu answers its buttons: decide and cancel on the command list and the
// slot list; yes, no and cancel on the questions (saving into a slot, autosave, back to the
// title); decide and cancel on the notice that no slot is known yet. Each with its sound.
enum ePage { PAGE_COMMANDS, PAGE_SLOTS, PAGE_SAVE, PAGE_AUTOSAVE, PAGE_NO_SLOT, PAGE_TITLE };
struct sButtonCase {
  const char* name;
  ePage page;
  int row;     // the cursor's row when the button is pressed
  int button;  // KEY_BUTTON1 or KEY_BUTTON2
  std::vector<int> sounds;
  int phase, step, depth;  // after the button: the menu's phase and step, the cursor's depth
  int autosave;            // the autosave setting after it (1 before)
  bool written;            // whether slot 2 was saved
};
class MapMenuButtons : public MapMenuScene, public ::testing::WithParamInterface<sButtonCase> {
 protected:
  // Opens the page by the menu, as the player does.
  void Open(ePage page) {
    g_PlayData.m_nSaveSlot = page == PAGE_NO_SLOT ? -1 : 2;
    g_PlayData.m_bAutoSave = 1;
    if (page == PAGE_COMMANDS) return;
    Choose(page == PAGE_TITLE ? 3 : page == PAGE_AUTOSAVE || page == PAGE_NO_SLOT ? 1 : 0);
    RunPhase();
    if (page != PAGE_SAVE) return;
    Press(KEY_BUTTON1);  // the slot the story was saved in last
    RunPhase();
    Press(0);
  }
};

TEST_P(MapMenuButtons, AnswerWithTheirSounds) {
  const sButtonCase& c = GetParam();
  Open(c.page);
  sounds.Take();
  g_Cursor.m_pCur->row = c.row;
  Press(c.button);
  RunPhase();
  EXPECT_EQ(sounds.Take(), c.sounds);
  EXPECT_EQ(scene.m_nPhase, c.phase);
  EXPECT_EQ(scene.m_nStep, c.step);
  EXPECT_EQ(g_Cursor.Depth(), c.depth);
  EXPECT_EQ(g_PlayData.m_bAutoSave, c.autosave);
  EXPECT_EQ(std::filesystem::exists("user_data/story/Story03.dat"), c.written);
  EXPECT_EQ(scene.m_nNextScene, c.phase == MAPMENU_FADEOUT ? SCENE_TITLE : SCENE_WORLDMAP);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MapMenuButtons,
    ::testing::Values(
        sButtonCase{
            "CommandsDecide", PAGE_COMMANDS, 0, KEY_BUTTON1, {1}, MAPMENU_SAVE, 0, 2, 1, false},
        sButtonCase{
            "CommandsCancel", PAGE_COMMANDS, 0, KEY_BUTTON2, {2}, MAPMENU_BACK, 0, 1, 1, false},
        sButtonCase{"SlotsDecide", PAGE_SLOTS, 2, KEY_BUTTON1, {1}, MAPMENU_SAVE, 2, 3, 1, false},
        sButtonCase{"SlotsCancel", PAGE_SLOTS, 2, KEY_BUTTON2, {2}, MAPMENU_MENU, 0, 1, 1, false},
        sButtonCase{"SaveYes", PAGE_SAVE, 0, KEY_BUTTON1, {5}, MAPMENU_SAVE, 1, 2, 1, true},
        sButtonCase{"SaveNo", PAGE_SAVE, 1, KEY_BUTTON1, {1}, MAPMENU_SAVE, 1, 2, 1, false},
        sButtonCase{"SaveCancel", PAGE_SAVE, 0, KEY_BUTTON2, {2}, MAPMENU_SAVE, 1, 2, 1, false},
        sButtonCase{"AutosaveYes", PAGE_AUTOSAVE, 0, KEY_BUTTON1, {1}, MAPMENU_MENU, 0, 1, 1, true},
        sButtonCase{"AutosaveNo", PAGE_AUTOSAVE, 1, KEY_BUTTON1, {1}, MAPMENU_MENU, 0, 1, 0, false},
        sButtonCase{
            "AutosaveCancel", PAGE_AUTOSAVE, 1, KEY_BUTTON2, {2}, MAPMENU_MENU, 0, 1, 1, false},
        sButtonCase{
            "NoSlotDecide", PAGE_NO_SLOT, 1, KEY_BUTTON1, {1}, MAPMENU_MENU, 0, 1, 1, false},
        sButtonCase{
            "NoSlotCancel", PAGE_NO_SLOT, 1, KEY_BUTTON2, {2}, MAPMENU_MENU, 0, 1, 1, false},
        sButtonCase{"TitleYes", PAGE_TITLE, 0, KEY_BUTTON1, {1}, MAPMENU_FADEOUT, 1, 2, 1, false},
        sButtonCase{"TitleNo", PAGE_TITLE, 1, KEY_BUTTON1, {1}, MAPMENU_MENU, 0, 1, 1, false},
        sButtonCase{"TitleCancel", PAGE_TITLE, 0, KEY_BUTTON2, {2}, MAPMENU_MENU, 0, 1, 1, false}),
    [](const ::testing::TestParamInfo<sButtonCase>& info) { return std::string(info.param.name); });

}  // namespace
