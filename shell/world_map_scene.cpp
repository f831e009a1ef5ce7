/*
 * Runs the world map scene. The hero walks cell by cell over a tiled map and stands on points
 * whose active link names a stage. Some links are entered as soon as the hero steps on them; the
 * others wait for a button and a yes/no question. The scene's phases are FadeIn, Map, EnterStage
 * and FadeOut, and setting m_nPhase switches between them. The view's background, tiles and point
 * icons are cached on the kSurfMapWork surface, which is redrawn only when the view origin moves
 * or the surface is lost. Draw copies that surface every frame and adds the hero, lives, ranking
 * and caption on top. LookUp refreshes m_pPoint and m_pLink after each move, and StartMapStage
 * fills g_PlayData before the switch to SCENE_PLAY.
 */
#include "shell/world_map_scene.h"

#include <algorithm>
#include <string>

#include "foundation/message_box.h"
#include "foundation/play_math.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sprite_batch.h"
#include "project/number_format.h"
#include "project/ranking.h"
#include "project/stage.h"
#include "project/stage_loader.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"

// Shared across scene instances: the hero's animation counter and the view origin last drawn onto
// the map surface.
sWorldMapDrawState g_WorldMapDraw;

namespace {

// The view is 20 x 15 cells of 32 pixels, which fills 640 x 480.
constexpr int kViewColumns = 20;
constexpr int kViewRows = 15;
constexpr int kHeroCycle = 80;
// Error format shown when a link's stage file fails to load; %s takes the file name.
constexpr const char* kStageUnreadable = "ステージファイル %s が読み込めません！";

// Returns false when there are no ranking sets; otherwise uses the story mode entry.
bool StoryRankingOn() {
  const auto& sets = g_SystemData.m_RankingSets;
  return !sets.empty() && sets[PLAY_MODE_STORY].m_bRanking != 0;
}

// An index outside the text table gives an empty string instead of failing.
const char* SysText(int n) {
  const auto& texts = g_SystemData.m_Texts;
  return n >= 0 && n < static_cast<int>(texts.size()) ? texts[n].c_str() : "";
}

// Two cursor levels count as the same cell only when both the grid cell and the pixel position
// match.
bool SameCell(const sCursorLevel& a, const sCursorLevel& b) {
  return a.column == b.column && a.row == b.row && a.x == b.x && a.y == b.y;
}

}  // namespace

// The counter runs 1..80. From 40 it becomes 41, which is over 40, so the sprite offset is 32.
// From 80 it becomes 1, so the offset is 0. Frames 41..80 therefore show the second pose.
int NextHeroFrame() {
  g_WorldMapDraw.nHeroCount = g_WorldMapDraw.nHeroCount % kHeroCycle + 1;
  return g_WorldMapDraw.nHeroCount > kHeroCycle / 2 ? 32 : 0;
}

// One 16-pixel slot holds the icon and one slot holds each digit; unlimited lives take a single
// slot. Example: 12 lives gives (2 + 1) * 16 = 48.
int MapLivesBoxWidth(int lives) {
  const int digits = lives == kUnlimitedLives ? 1 : GetDigitCount(lives);
  return (digits + 1) * 16;
}

// Keeps the box's right end fixed: 12 lives gives 605 - 32 = 573, and a single digit gives 605.
int MapLivesBoxX(int lives) { return 605 - (MapLivesBoxWidth(lives) - 16); }

cWorldMapScene::cWorldMapScene() {
  // The phases run from this list; the WORLDMAP_ values written to m_nPhase pick among them.
  SetPhases<cWorldMapScene>({&cWorldMapScene::FadeIn, &cWorldMapScene::Map,
                             &cWorldMapScene::EnterStage, &cWorldMapScene::FadeOut});
}

cWorldMapScene::~cWorldMapScene() {
  // Releases the same surfaces that Init loads.
  ReleaseSystemSurfaces({kSurfWorldBack, kSurfMapChip, kSurfWorldEvent, kSurfAccessory,
                         kSurfWindow, kSurfMapWork});
  ReleaseMenuSurfaces();
}

// A null point gives no link; otherwise the point chooses its link from g_PlayData.
const cWorldMapLink* cWorldMapScene::FindActiveLink(const cWorldMapPoint* point) const {
  return point ? point->FindActiveLink(g_PlayData) : nullptr;
}

bool cWorldMapScene::IsCleared(const cWorldMapLink& link) {
  return g_PlayData.IsFlagSet(link.m_nClearFlag);
}

// A link that is passable or already cleared waits for a button. Any other link is entered as soon
// as the hero stands on it (see Map).
bool cWorldMapScene::WaitsForButton(const cWorldMapLink& link) {
  return link.m_bPassable != 0 || IsCleared(link);
}

void cWorldMapScene::LookUp() {
  m_pPoint = g_WorldMap.FindPointAt(g_Cursor.m_pCur->column, g_Cursor.m_pCur->row);
  m_pLink = FindActiveLink(m_pPoint);
}

// Puts the hero on a cell and sets the view so that cell is view column 9, row 7. Example: x = 3
// gives view x -6; DrawMapSurface handles the negative origin.
void cWorldMapScene::PlaceHero(int x, int y) {
  sCursorLevel& cur = *g_Cursor.m_pCur;
  cur.column = x;
  cur.row = y;
  cur.x = kHeroX;
  cur.y = kHeroY;
  // A place from the file wraps at 32 bits, as everything computed from it does.
  m_nViewX = SubWrap32(x, 9);
  m_nViewY = SubWrap32(y, 7);
}

void cWorldMapScene::Init() {
  RequestSlotBgm(SCENE_BGM_WORLDMAP);
  // The background file name must be set before LoadSystemSurfaces reads it.
  g_SystemBmpInfo[kSurfWorldBack].szFile = g_WorldMap.m_strBackPicture;
  LoadSystemSurfaces(
      {kSurfWorldBack, kSurfMapChip, kSurfWorldEvent, kSurfAccessory, kSurfWindow, kSurfMapWork});
  g_Cursor.Reset();
  g_PlayData.RecountStageResults();
  PlaceHero(g_PlayData.m_nMapX, g_PlayData.m_nMapY);
  m_nFacing = g_PlayData.m_nMapDir;
  LookUp();
  // m_SavedCursor is the spot that MoveCursor and BackToMap restore when a move or an entry is
  // undone.
  m_SavedCursor = *g_Cursor.m_pCur;
  if (MakeMenuSurface(272, 352, kMenuSurfaceKeyed)) DrawRankingSurface();
  if (OnStageLink()) ShowLinkInfo();
  // Autosave happens only when returning from play.
  if (g_PlayData.m_bAutoSave && g_SceneManager.m_nPrevScene == SCENE_PLAY)
    g_PlayData.SaveSlot(g_PlayData.m_nSaveSlot);
  DrawMapSurface();
  m_nStep = 0;
}

// Renders the ranking table onto the menu surface and clears bLost, so Draw does not render it
// again.
void cWorldMapScene::DrawRankingSurface() {
  DDSURFACEDATA* surface = MenuSurface();
  if (!surface) return;
  DDClear(surface, 0);
  g_Ranking.DrawTable(surface, 0, 0, g_PlayData.m_nRankGenre, -1);
  surface->bLost = 0;
}

// Sets the stage name from the link, reads the stored result for the stage key, and loads the
// ranking when rankings are on.
void cWorldMapScene::ShowLinkInfo() {
  if (!m_pLink) return;
  cPlayData& play = g_PlayData;
  play.SetStageName(m_pLink->m_strStage.c_str(), m_pLink->m_bVariant, m_pLink->m_nVariantA,
                    m_pLink->m_nVariantB);
  m_nResult = play.GetStageResult(play.m_strStageKey);
  if (g_SceneManager.m_bRanking) {
    LoadRanking(g_Ranking, g_SceneManager.m_nPlayMode, play.m_strStageName, play.m_bVariant,
                play.m_nVariantVar, play.m_nVariantValue);
    play.CycleRankingGenre(g_SceneManager.m_nPlayMode, 0);
  }
  DrawRankingSurface();
}

void cWorldMapScene::FadeIn() {
  if (g_nBpp == 8) DrawRankingSurface();
  // Texts are hidden while fading in after leaving a stage.
  Draw(!g_PlayData.m_bFromStage);
  if (!StepFadeIn()) return;
  m_nPhase = WORLDMAP_MAP;
  if (!OnStageLink()) return;
  cPlayData& play = g_PlayData;
  if (play.m_bFromStage) {
    // The stage was left: uncleared, the hero steps back to where he came from.
    play.m_bFromStage = 0;
    if (!IsCleared(*m_pLink)) {
      PlaceHero(play.m_nMapReturnX, play.m_nMapReturnY);
      LookUp();
      DrawMapSurface();
    }
    return;
  }
  // Coming from the map menu, standing on a cleared link, or standing on a link that waits for a
  // button never auto-enters.
  if (g_SceneManager.m_nPrevScene == SCENE_MAPMENU || IsCleared(*m_pLink) ||
      WaitsForButton(*m_pLink))
    return;
  // A load failure shows the error and closes the main window; the phase stays on the map.
  if (!LoadStageFile(m_pLink->m_strStage, 1, &g_StageCopy)) {
    ErrBoxF(kStageUnreadable, m_pLink->m_strStage.c_str());
    PostErrorCloseToMainWindow();
    return;
  }
  StartMapStage();
  play.m_nMapReturnX = g_Cursor.m_pCur->column;
  play.m_nMapReturnY = g_Cursor.m_pCur->row;
  m_nStep = 0;
  m_nNextScene = SCENE_PLAY;
  m_nPhase = WORLDMAP_FADEOUT;
}

// Handles one direction per frame, checked in the order left, right, up, down. Before moving, the
// return spot and the cursor are saved. A step off the map edge or onto a cell the map refuses
// restores the saved cursor, while m_nFacing still turns.
void cWorldMapScene::MoveCursor(cCursor& cursor, const cInputState& input) {
  sCursorLevel& cur = *cursor.m_pCur;
  const int keys = input.m_wDirection & KEY_DIRECTIONS;
  if (keys) {
    g_PlayData.m_nMapReturnX = cur.column;
    g_PlayData.m_nMapReturnY = cur.row;
    m_SavedCursor = cur;
    int x = cur.column;
    int y = cur.row;
    bool moved = false;
    if (keys & KEY_LEFT) {
      m_nFacing = 2;
      if (SubWrap32(x, 1) >= 0) x = SubWrap32(x, 1), moved = true;
    } else if (keys & KEY_RIGHT) {
      m_nFacing = 3;
      if (AddWrap32(x, 1) < g_WorldMap.m_nWidth) x = AddWrap32(x, 1), moved = true;
    } else if (keys & KEY_UP) {
      m_nFacing = 1;
      if (SubWrap32(y, 1) >= 0) y = SubWrap32(y, 1), moved = true;
    } else {
      m_nFacing = 0;
      if (AddWrap32(y, 1) < g_WorldMap.m_nHeight) y = AddWrap32(y, 1), moved = true;
    }
    if (moved && g_WorldMap.CanStandAt(x, y, g_PlayData)) {
      cur.column = x;
      cur.row = y;
      m_nViewX = SubWrap32(x, 9);
      m_nViewY = SubWrap32(y, 7);
      g_PlayData.m_nMapDir = m_nFacing;
      // The map surface is redrawn only when the view origin differs from the one last drawn.
      if (m_nViewX != g_WorldMapDraw.nLastViewX || m_nViewY != g_WorldMapDraw.nLastViewY)
        DrawMapSurface();
    } else {
      cur = m_SavedCursor;
    }
  }
  // The hero's pixel position is reset every frame, whether or not he moved.
  cur.x = kHeroX;
  cur.y = kHeroY;
}

// Button 3 toggles the ranking display, or forces it off when story ranking is disabled. Button 4
// cycles the genre only when at least two genres exist. Both buttons re-render the ranking
// surface.
void cWorldMapScene::RankingButtons() {
  cPlayData& play = g_PlayData;
  if (MenuButton(3)) {
    if (StoryRankingOn()) {
      PlaySystemSound(6);
      play.m_bShowRanking = !play.m_bShowRanking;
    } else if (play.m_bShowRanking) {
      play.m_bShowRanking = 0;
    }
    DrawRankingSurface();
  } else if (MenuButton(4) && StoryRankingOn()) {
    if (CountRankingGenres(g_SystemData, g_SceneManager.m_nPlayMode) >= 2) {
      PlaySystemSound(6);
      play.CycleRankingGenre(g_SceneManager.m_nPlayMode, 1);
    }
    DrawRankingSurface();
  }
}

// Stepping onto a link that does not wait for a button enters at once. A waiting link enters on
// button 1 only if it allows replay or is not yet cleared. Push(0) opens the cursor level that
// EnterStage's question uses.
void cWorldMapScene::Map() {
  cInputState& input = MenuInput();
  MoveCursor(g_Cursor, input);
  PlayCursorSound(input.m_wDirection, 3, 0);
  LookUp();
  sCursorLevel& cur = *g_Cursor.m_pCur;
  if (OnStageLink()) {
    // m_LastCell keeps the stage info and ranking from reloading on every frame spent on the same
    // cell.
    if (!SameCell(cur, m_LastCell)) {
      ShowLinkInfo();
      m_LastCell = cur;
    }
    if (!WaitsForButton(*m_pLink) ||
        (MenuButton(1) && (m_pLink->m_bReplay || !IsCleared(*m_pLink)))) {
      g_PlayData.m_nMapX = cur.column;
      g_PlayData.m_nMapY = cur.row;
      g_Cursor.Push(0);
      m_nStep = 0;
      m_nPhase = WORLDMAP_ENTER;
      return;
    }
    RankingButtons();
  }
  if (MenuButton(2)) {
    PlaySystemSound(4);
    g_PlayData.m_nMapX = cur.column;
    g_PlayData.m_nMapY = cur.row;
    m_nStep = 0;
    m_nNextScene = SCENE_MAPMENU;
    m_nPhase = WORLDMAP_FADEOUT;
    return;
  }
  Draw(true);
}

void cWorldMapScene::BackToMap() {
  // The question's cursor level is closed in both cases; a hero pulled onto the stage steps
  // back off it.
  g_Cursor.Pop(1);
  // Without this step back, Map would see the non-waiting link again on the next frame and
  // re-enter it at once.
  if (!m_pLink || !WaitsForButton(*m_pLink)) {
    PlaceHero(m_SavedCursor.column, m_SavedCursor.row);
    *g_Cursor.m_pCur = m_SavedCursor;
    LookUp();
    if (m_nViewX != g_WorldMapDraw.nLastViewX || m_nViewY != g_WorldMapDraw.nLastViewY)
      DrawMapSurface();
  }
  m_nStep = 0;
  m_nPhase = WORLDMAP_MAP;
}

void cWorldMapScene::EnterStage() {
  if (!m_pLink) {
    BackToMap();
    return;
  }
  if (m_nStep == 0) {
    PlaySystemSound(1);
    // The file is loaded once, on step 0. The cursor starts on row 1, so the default choice does
    // not start the stage.
    m_bLoaded = LoadStageFile(m_pLink->m_strStage, 1, &g_StageCopy) != 0;
    if (!m_bLoaded) ErrBoxF(kStageUnreadable, m_pLink->m_strStage.c_str());
    g_Cursor.m_pCur->row = 1;
    m_nStep = 1;
  }
  cInputState& input = MenuInput();
  const int x = GetSysTextBlockX(304, 10, 2, 1);
  g_Cursor.MoveGrid(input.m_wDirection, x, kMapQuestionY, 0, 16, 1, 2);
  PlayCursorSound(input.m_wDirection, 2, 0);
  if (MenuButton(1)) {
    PlaySystemSound(1);
    // Row 0 starts the stage, but only if the file loaded; any other choice returns to the map.
    if (g_Cursor.m_pCur->row == 0 && m_bLoaded) {
      g_PlayData.m_nMapDir = m_nFacing;
      StartMapStage();
      m_nNextScene = SCENE_PLAY;
      m_nStep = 0;
      m_nPhase = WORLDMAP_FADEOUT;
      return;
    }
    BackToMap();
    return;
  }
  if (MenuButton(2)) {
    PlaySystemSound(2);
    BackToMap();
    return;
  }
  RankingButtons();
  Draw(true);
  DrawSysTextBlock(x, kMapQuestionY, 10, 2, 1);
  DrawCursorSmall();
}

// Finds the point's index by address, which stays -1 if m_pPoint is not in the list. The stage
// name comes from the loaded g_Stage path. With story lives carried over, entry lives are
// unlimited or lives + 1; otherwise they are the story start count, or 0 when there is none.
void cWorldMapScene::StartMapStage() {
  cPlayData& play = g_PlayData;
  const cWorldMapLink* link = m_pLink;
  if (!link) return;
  int point = -1;
  for (int i = 0; i < static_cast<int>(g_WorldMap.m_Points.size()); ++i)
    if (&g_WorldMap.m_Points[i] == m_pPoint) point = i;
  play.m_nMapPoint = point;
  play.SetStageName(g_Stage.m_strPath.c_str(), link->m_bVariant, link->m_nVariantA,
                    link->m_nVariantB);
  play.m_nStageNo = link->m_nClearFlag;
  play.m_nPartNo = 1;
  const auto& unlimited = g_SystemData.m_bUnlimitedLives;
  const auto& start = g_SystemData.m_nStartLives;
  if (g_SystemData.m_bStoryLivesCarry)
    play.m_nEntryLives = (!unlimited.empty() && unlimited[PLAY_MODE_STORY]) ? kUnlimitedLives
                                                                             : AddWrap32(play.m_nLives, 1);
  else
    play.m_nEntryLives = start.empty() ? 0 : start[PLAY_MODE_STORY];
}

void cWorldMapScene::FadeOut() {
  Draw(true);
  if (!StepFadeOut()) return;
  // Leaves only once the fade has finished, going to the scene chosen by the phase that started
  // the fade.
  LeaveTo(SCENE_WORLDMAP, static_cast<eSceneId>(m_nNextScene));
}

// Clears the surface to the background colour and copies the part of the back picture that the
// view covers. It then draws the visible tiles and the icons of every point with an active link,
// and records the view origin.
void cWorldMapScene::DrawMapSurface() {
  DDSURFACEDATA* map = &g_SystemSurface[kSurfMapWork];
  const cWorldMapData& world = g_WorldMap;
  DDClear(map, static_cast<std::uint32_t>(world.m_nBackColor));
  if (world.m_bBackPicture) {
    // Only the part of the picture that exists is drawn; the rest keeps the colour.
    DDSURFACEDATA* back = &g_SystemSurface[kSurfWorldBack];
    const int sx = MulWrap32(std::max(0, m_nViewX), 32);
    const int sy = MulWrap32(std::max(0, m_nViewY), 32);
    // With a negative view the picture moves right and down. Example: view x -6 gives sx 0, dx
    // 192, and w = min(448, picture width).
    const int dx = MulWrap32(std::max(0, NegWrap32(m_nViewX)), 32);
    const int dy = MulWrap32(std::max(0, NegWrap32(m_nViewY)), 32);
    // A view far off the map wraps these too.
    const int w = std::min(SubWrap32(640, dx), SubWrap32(back->nWidth, sx));
    const int h = std::min(SubWrap32(480, dy), SubWrap32(back->nHeight, sy));
    if (w > 0 && h > 0) DDBlt(map, dx, dy, w, h, back, sx, sy, DDBLT_NOKEY);
  }
  DDSpriteBatchBegin(0);
  DDSURFACEDATA* chips = &g_SystemSurface[kSurfMapChip];
  for (int row = 0; row < kViewRows; ++row) {
    for (int column = 0; column < kViewColumns; ++column) {
      const cWorldMapTile* tile = world.GetTile(AddWrap32(m_nViewX, column), AddWrap32(m_nViewY, row));
      if (!tile) continue;
      const int chip = tile->m_nChip;
      // The chip sheet holds 5 chips per row. Example: chip 7 comes from (64, 32).
      DDBlt(map, column * 32, row * 32, 32, 32, chips, (chip % 5) * 32, MulWrap32(chip / 5, 32),
            DDBLT_KEY);
    }
  }
  DDSURFACEDATA* icons = &g_SystemSurface[kSurfWorldEvent];
  for (const cWorldMapPoint& point : world.m_Points) {
    const cWorldMapLink* link = FindActiveLink(&point);
    if (!link) continue;
    // A point's place and icon from the file wrap at 32 bits.
    DDBlt(map, MulWrap32(SubWrap32(point.m_nX, m_nViewX), 32),
          MulWrap32(SubWrap32(point.m_nY, m_nViewY), 32), 32, 32, icons, IsCleared(*link) ? 32 : 0,
          MulWrap32(link->m_nIcon, 32), DDBLT_KEY);
  }
  DDSpriteBatchFlush();
  map->bLost = 0;
  g_WorldMapDraw.nLastViewX = m_nViewX;
  g_WorldMapDraw.nLastViewY = m_nViewY;
}

void cWorldMapScene::DrawLives() {
  const int lives = g_PlayData.m_nLives;
  const int x = MapLivesBoxX(lives);
  g_Font[1].DrawBox(&BackBuffer, x, 17, MapLivesBoxWidth(lives), 20);
  DrawAccessory(x, 19, 16, 16, 0, 48);
  if (lives == kUnlimitedLives)
    g_Font[1].Draw(&BackBuffer, x + 16, 19, "∞");
  else
    g_Font[1].DrawF(&BackBuffer, x + 16, 19, "%d", lives);
}

void cWorldMapScene::Draw(bool withTexts) {
  DDSURFACEDATA* map = &g_SystemSurface[kSurfMapWork];
  if (map->bLost) DrawMapSurface();
  DDBlt(&BackBuffer, 0, 0, 640, 480, map, 0, 0, DDBLT_NOKEY);
  static const int kHeroCell[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  // Facing is 0 down, 1 up, 2 left, 3 right, as MoveCursor sets it; the clamp keeps a stored
  // direction inside the table.
  const int facing = std::clamp(m_nFacing, 0, 3);
  const int frame = NextHeroFrame();
  DrawAccessory(kHeroX, kHeroY, 32, 32, kHeroCell[facing][0] + frame, kHeroCell[facing][1]);
  if (g_SystemData.m_bMapShowLives) DrawLives();
  if (!withTexts || !OnStageLink()) return;
  if (StoryRankingOn() && g_PlayData.m_bShowRanking) {
    DDSURFACEDATA* ranking = MenuSurface();
    if (ranking) {
      if (ranking->bLost) DrawRankingSurface();
      DDBlt(&BackBuffer, kMapRankingX, kMapRankingY, ranking->nWidth, ranking->nHeight, ranking, 0,
            0, DDBLT_KEY);
    }
  }
  const bool showResult = g_SystemData.m_bMapShowScore && m_nResult > 0;
  // The caption is centred on x = 304 at 16 pixels per character. Example: 5 characters start at
  // 264 with a width of 80. When a result line is shown 20 pixels below, the caption moves 20
  // pixels up.
  const int y = showResult ? 184 : 204;
  const int n = StrCountChars(m_pLink->m_strCaption.c_str());
  if (n > 0) {
    g_Font[1].DrawBox(&BackBuffer, 304 - 8 * n, y, 16 * n, 16);
    g_Font[1].Draw(&BackBuffer, 304 - 8 * n, y, m_pLink->m_strCaption.c_str(), 1);
  }
  if (showResult) {
    const char* label = SysText(2);
    // The result box is sized for the label plus the digits of the result and centred on the same
    // x.
    const int w = 16 * (StrCountChars(label) + GetDigitCount(m_nResult));
    g_Font[1].DrawBoxF(&BackBuffer, 304 - w / 2, y + 20, w, 16, "%s%d", label, m_nResult);
  }
}
