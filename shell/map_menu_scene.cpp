/*
 * Runs the world map's menu as a scene of phases. m_nPhase picks the handler run each frame, and
 * m_nStep tracks where a phase is within its own sub-steps. A handler that changes phase or step
 * usually returns before drawing; otherwise it draws the back buffer. The cursor stack carries
 * positions: Menu pushes a level before a sub-screen and BackToMenu pops it, so the menu cursor
 * returns where it was.
 */
#include "shell/map_menu_scene.h"

#include <algorithm>

#include "foundation/text_utils.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_routines.h"
#include "media/font.h"
#include "media/sound.h"
#include "project/number_format.h"
#include "project/story_save.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"

namespace {

// An index outside the system texts gives the empty string instead of reading past the vector.
const char* SysText(int n) {
  const auto& texts = g_SystemData.m_Texts;
  return n >= 0 && n < static_cast<int>(texts.size()) ? texts[n].c_str() : "";
}

void FillScreen() { DDBoxFill(&BackBuffer, 0, 0, 640, 480, 16); }

enum eButton { BUTTON_NONE, BUTTON_DECIDE, BUTTON_CANCEL };

// The menu button pressed this frame, decide before cancel, with its sound played.
eButton PressedButton() {
  // Decide is tested first, so a frame with both buttons counts as decide.
  if (MenuButton(1)) {
    PlaySystemSound(1);
    return BUTTON_DECIDE;
  }
  if (MenuButton(2)) {
    PlaySystemSound(2);
    return BUTTON_CANCEL;
  }
  return BUTTON_NONE;
}

// A question: system text `text` with its two answers under it, yes above no, at height y.
int QuestionX(int text) { return GetSysTextBlockX(320, text, 2, 1); }
// QuestionX is shared with TakeAnswer, so the cursor grid starts at the same x as the drawn
// answers.
void DrawQuestion(int text, int y) { DrawSysTextBlock(QuestionX(text), y, text, 2, 1); }

enum eAnswer { ANSWER_NONE, ANSWER_YES, ANSWER_NO, ANSWER_CANCEL };

// Moves the cursor between a question's answers and returns the answer taken this frame, with
// its sound played: yesSound for yes, the decide sound for no, the cancel sound for a cancel.
eAnswer TakeAnswer(int text, int y, int yesSound) {
  cInputState& input = MenuInput();
  g_Cursor.MoveGrid(input.m_wDirection, QuestionX(text), y, 0, 16, 1, 2);
  PlayCursorSound(input.m_wDirection, 2, 0);
  if (MenuButton(1)) {
    const bool yes = g_Cursor.m_pCur->row == 0;
    PlaySystemSound(yes ? yesSound : 1);
    return yes ? ANSWER_YES : ANSWER_NO;
  }
  if (MenuButton(2)) {
    PlaySystemSound(2);
    return ANSWER_CANCEL;
  }
  return ANSWER_NONE;
}

}  // namespace

cMapMenuScene::cMapMenuScene() {
  SetPhases<cMapMenuScene>({&cMapMenuScene::FadeIn, &cMapMenuScene::Menu,
                            &cMapMenuScene::SaveSlotSelect, &cMapMenuScene::AutoSaveSelect,
                            &cMapMenuScene::Back, &cMapMenuScene::ToTitle,
                            &cMapMenuScene::FadeOut});
}

// Releases the same three system surfaces Init loads.
cMapMenuScene::~cMapMenuScene() { ReleaseSystemSurfaces({kSurfWindow, kSurfSymbol, kSurfAccessory}); }

void cMapMenuScene::Init() {
  RequestSlotBgm(SCENE_BGM_WORLDMAP);
  LoadSystemSurfaces({kSurfWindow, kSurfSymbol, kSurfAccessory});
  // Only the four commands the menu knows are shown.
  const std::vector<int> entries = EnabledEntries(g_SystemData.m_MapMenu, 4);
  m_nCount = static_cast<int>(entries.size());
  // Slots past m_nCount are zeroed, so no entry from an earlier Init stays behind.
  std::fill(std::begin(m_Entries), std::end(m_Entries), 0);
  std::copy(entries.begin(), entries.end(), m_Entries);
  g_Cursor.Reset();
  g_Cursor.m_pCur->x = kMapMenuX;
  g_Cursor.m_pCur->y = kMapMenuY;
}

void cMapMenuScene::DrawMenuScreen() {
  const cSystemData& sys = g_SystemData;
  FillScreen();
  const std::vector<int> entries(m_Entries, m_Entries + m_nCount);
  // The frame is one character wider than the widest caption, as captions start 16 pixels in: a
  // widest caption of 6 characters gives 112 pixels.
  const int w = 16 * (WidestCaption(sys.m_MapMenu, entries) + 1);
  DrawFramedBlt(&BackBuffer, kMapMenuX, kMapMenuY, w, 16 * m_nCount, &g_SystemSurface[kSurfWindow],
                1, 240);
  for (int i = 0; i < m_nCount; ++i)
    g_Font[1].Draw(&BackBuffer, kMapMenuX + 16, kMapMenuY + 16 * i,
                   MenuCaption(sys.m_MapMenu, m_Entries[i]));
  const int total = g_PlayData.m_nResultTotal;
  // Shown only when the system data asks and the total is above zero. The box is 16 pixels for
  // each character StrCountChars counts in text 4 and each digit, centred on 320: 4 characters and
  // 123 give 112 pixels from x 264.
  if (sys.m_bSlotShowTotal && total > 0) {
    const int tw = 16 * (StrCountChars(SysText(4)) + GetDigitCount(total));
    const int x = 320 - tw / 2;
    g_Font[1].DrawBox(&BackBuffer, x, 260, tw, 16);
    g_Font[1].DrawF(&BackBuffer, x, 260, "%s%d", SysText(4), total);
  }
  AnimateMenuColours();
}

void cMapMenuScene::FadeIn() {
  DrawMenuScreen();
  DrawAccessory(kMapMenuX, kMapMenuY, 16, 16, 64, 0);
  // The menu phase starts only on the frame the fade-in completes; until then the menu is drawn
  // with the accessory but no cursor.
  if (StepFadeIn()) m_nPhase = MAPMENU_MENU;
}

void cMapMenuScene::Menu() {
  cInputState& input = MenuInput();
  g_Cursor.MoveGrid(input.m_wDirection, kMapMenuX, kMapMenuY, 0, 16, 1, m_nCount);
  PlayCursorSound(input.m_wDirection, 2, 0);
  switch (PressedButton()) {
    case BUTTON_DECIDE:
      // The chosen entry's number is added to MAPMENU_SAVE, so entry 0 gives MAPMENU_SAVE and each
      // higher entry the phase that many places after it. The clamp keeps a stray row on a listed
      // entry.
      m_nPhase = m_Entries[std::clamp(g_Cursor.m_pCur->row, 0, m_nCount - 1)] + MAPMENU_SAVE;
      g_Cursor.Push(0);
      return;
    case BUTTON_CANCEL:
      m_nPhase = MAPMENU_BACK;
      return;
    case BUTTON_NONE:
      break;
  }
  DrawMenuScreen();
  DrawCursorSmall();
}

void cMapMenuScene::BackToMenu() {
  g_Cursor.Pop(1);
  // Step 0 makes the next entry into any sub-screen set itself up again.
  m_nStep = 0;
  m_nPhase = MAPMENU_MENU;
}

void cMapMenuScene::DrawSlotScreen() {
  FillScreen();
  DrawSlotList(&BackBuffer, kMapMenuSlotX, kMapMenuSlotY, g_SlotInfo, m_nListTop, m_nListRows);
}

void cMapMenuScene::SaveSlotSelect() {
  cInputState& input = MenuInput();
  if (m_nStep == 0) {
    *g_Cursor.m_pCur = sCursorLevel();
    // A story never saved opens the list at its first slot.
    g_Cursor.m_pCur->row = std::max(0, g_PlayData.m_nSaveSlot);
    m_nStep = 1;
    LoadSlotHeaders(g_SlotInfo);
    // At most 10 slots are visible, and m_nListTop starts on the cursor's slot.
    m_nListRows = std::min(static_cast<int>(g_SlotInfo.size()), 10);
    m_nListTop = g_Cursor.m_pCur->row;
  }
  const int total = static_cast<int>(g_SlotInfo.size());
  if (m_nStep == 1) {
    g_Cursor.MoveList(input.m_wDirection, 1, &m_nListTop, kMapMenuSlotY, 16, kMapMenuSlotX,
                      m_nListRows, total, 1);
    PlayCursorSound(input.m_wDirection, 3, 0);
    switch (PressedButton()) {
      case BUTTON_DECIDE:
        // The list's level becomes m_pPrev, which the question reads for the slot; the new level
        // starts on no.
        g_Cursor.Push(0);
        g_Cursor.m_pCur->row = 1;
        m_nStep = 2;
        return;
      case BUTTON_CANCEL:
        BackToMenu();
        return;
      case BUTTON_NONE:
        break;
    }
    DrawSlotScreen();
    DrawCursorSmall();
    return;
  }
  const eAnswer answer = TakeAnswer(12, 400, 5);
  if (answer == ANSWER_YES) {
    g_PlayData.m_nSaveSlot = g_Cursor.m_pPrev->row;
    g_PlayData.SaveSlot(g_PlayData.m_nSaveSlot);
    // Headers are read again so the list shows the slot just written; any answer then pops back to
    // the list at step 1.
    LoadSlotHeaders(g_SlotInfo);
  }
  if (answer != ANSWER_NONE) {
    g_Cursor.Pop(1);
    m_nStep = 1;
    return;
  }
  DrawSlotScreen();
  DrawQuestion(12, 400);
  // The accessory marks the slot being asked about, at the list level's position.
  DrawAccessory(g_Cursor.m_pPrev->x, g_Cursor.m_pPrev->y, 16, 16, 80, 0);
  DrawCursorSmall();
}

void cMapMenuScene::AutoSaveSelect() {
  if (m_nStep == 0) {
    *g_Cursor.m_pCur = sCursorLevel();
    // The cursor starts on the current setting. A save slot of -1 leads to the notice of step 2
    // instead of the question, and step 0 draws nothing.
    g_Cursor.m_pCur->row = g_PlayData.m_bAutoSave ? 0 : 1;
    m_nStep = g_PlayData.m_nSaveSlot == -1 ? 2 : 1;
    return;
  }
  if (m_nStep == 1) {
    const eAnswer answer = TakeAnswer(14, 224, 1);
    if (answer == ANSWER_YES) {
      // Yes writes the current slot at once, then turns auto-save on; no only turns it off.
      g_PlayData.SaveSlot(g_PlayData.m_nSaveSlot);
      g_PlayData.m_bAutoSave = 1;
    } else if (answer == ANSWER_NO) {
      g_PlayData.m_bAutoSave = 0;
    }
    if (answer != ANSWER_NONE) {
      BackToMenu();
      return;
    }
    FillScreen();
    DrawQuestion(14, 224);
    DrawCursorSmall();
    return;
  }
  // No slot known yet.
  if (PressedButton() != BUTTON_NONE) {
    BackToMenu();
    return;
  }
  FillScreen();
  // System text 16 alone, without answers; any button leaves it.
  DrawSysTextBlock(GetSysTextBlockX(320, 16, 1, 0), 232, 16, 1, 0);
}

void cMapMenuScene::Back() {
  // Back draws nothing: it only sets the world map as the next scene and starts the fade-out.
  m_nStep = 0;
  m_nNextScene = SCENE_WORLDMAP;
  m_nPhase = MAPMENU_FADEOUT;
}

void cMapMenuScene::ToTitle() {
  if (m_nStep == 0) {
    *g_Cursor.m_pCur = sCursorLevel();
    g_Cursor.m_pCur->row = 1;
    m_nStep = 1;
  }
  // Unlike the save question, yes here plays the decide sound.
  const eAnswer answer = TakeAnswer(17, 224, 1);
  if (answer == ANSWER_YES) {
    m_nNextScene = SCENE_TITLE;
    m_nPhase = MAPMENU_FADEOUT;
    return;
  }
  if (answer != ANSWER_NONE) {
    BackToMenu();
    return;
  }
  FillScreen();
  DrawQuestion(17, 224);
  DrawCursorSmall();
}

void cMapMenuScene::FadeOut() {
  // The scene is left only once the fade-out has completed, for m_nNextScene.
  if (!StepFadeOut()) return;
  LeaveTo(SCENE_MAPMENU, static_cast<eSceneId>(m_nNextScene));
}
