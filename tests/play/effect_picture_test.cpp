/*
 * Checks effect animations and pictures in play: effect entries are turned into frame tables,
 * stepped and drawn at map positions, hit effects are centred on the overlap of two rectangles,
 * and pictures are sized, anchored to the screen, the map or a hero, and removed with their
 * surfaces when their time is up. The fixture puts the test's own effect database, sequences,
 * surfaces, picture info, camera axes, heroes and scene in place of the shared ones. Each effect
 * test fills g_DataBase.m_Effect and calls BuildEffectFrameTable before making a cEffectAnim.
 * Drawing is checked by the box where the ink colour lands on the back buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/random.h"
#include "media/blit.h"
#include "media/surface_create.h"
#include "media/surface_list.h"
#include "objects/hero.h"
#include "play/effect_anim.h"
#include "play/picture.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"
#include "ink_box.h"
#include "play_fixture.h"
#include "project/database.h"
#include "tests/objects/play_world.h"

namespace {

// Moves a surface collection out for the test and puts it back afterwards.
template <class C>
class cSurfacesAside {
 public:
  // m_Ref is declared before m_Saved, so it is bound before the move. The moved-from collection is
  // cleared because its state after a move is valid but unspecified, and the test must start from
  // empty.
  explicit cSurfacesAside(C& surfaces) : m_Ref(surfaces), m_Saved(std::move(surfaces)) { m_Ref.clear(); }
  ~cSurfacesAside() {
    // Surfaces the test added are released before the saved ones are moved back; the move
    // assignment would otherwise drop them without DDReleaseSurface.
    for (auto& s : m_Ref) DDReleaseSurface(&s);
    m_Ref = std::move(m_Saved);
  }
  // Two copies would both release and restore the same collection.
  cSurfacesAside(const cSurfacesAside&) = delete;
  cSurfacesAside& operator=(const cSurfacesAside&) = delete;

 private:
  C& m_Ref;
  C m_Saved;
};

using sBox = sInkBox;

// Frame i shows cell i for tenths[i] tenths of a second. An empty list gives an entry with no
// frames at all.
cDbEffect Effect(std::vector<int> tenths, int cellW = 32, int cellH = 32, int scalable = 0) {
  cDbEffect e;
  e.m_nCellWidth = cellW;
  e.m_nCellHeight = cellH;
  e.m_bScalable = scalable;
  e.m_Frames.clear();
  for (std::size_t i = 0; i < tenths.size(); ++i) {
    cDbEffectFrame f;
    f.m_nCell = static_cast<int>(i);
    f.m_nTime = tenths[i];
    e.m_Frames.push_back(f);
  }
  return e;
}

class EffectsAndPictures : public cPlayDevice {
 protected:
  static constexpr int kInk = 20;
  void SetUp() override {
    Init(0, 32);
    g_Palette[kInk] = {0x20, 0xC0, 0x20, 0};
    // A 1 x 1 surface filled with kInk, so At(m_Ref, 0, 0) gives the pixel value the ink takes at
    // this depth; Inked searches the back buffer for that value.
    DDCreateSurface(&m_Ref, 1, 1, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
    DDBoxFill(&m_Ref, 0, 0, 1, 1, kInk);
    // With the camera at the origin, map positions equal screen positions until a test moves it.
    m_Axes.x.m_dPos = 0;
    m_Axes.y.m_dPos = 0;
  }
  void TearDown() override {
    DDReleaseSurface(&m_Ref);
    cPlayDevice::TearDown();
  }
  // Index 16 fills the background so that it differs from the ink.
  void ClearScreen() { DDBoxFill(&BackBuffer, 0, 0, 640, 480, 16); }
  // Where the ink landed on the back buffer.
  sBox Inked() { return InkBox(BackBuffer, At(m_Ref, 0, 0)); }
  // A surface of w x h in the ink colour.
  static void MakeInked(DDSURFACEDATA& s, int w, int h) {
    ASSERT_TRUE(DDCreateSurface(&s, w, h, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDBoxFill(&s, 0, 0, w, h, kInk);
  }

  cScopedGlobal<cVector<cDbEffect>> m_Effects{g_DataBase.m_Effect};
  cScopedGlobal<cVector<AnimeRun>> m_Sequences{g_EffectSequences};
  cSurfacesAside<cVector<DDSURFACEDATA>> m_EffectSurfaces{g_EffectSurfaces};
  cSurfacesAside<cList<DDSURFACEDATA>> m_PictureSurfaces{g_PictureSurfaces};
  cScopedGlobal<cList<cBmpInfo>> m_PictureInfo{g_PictureBmpInfo, {}};
  cScopedAxes m_Axes;
  cScopedHeroes m_Heroes;
  cPlayScene m_Scene;
  // Declared after m_Scene, so it is destroyed first and g_pPlayScene never outlives the scene it
  // points to.
  cScopedGlobal<cPlayScene*> m_ScenePtr{g_pPlayScene, &m_Scene};
  DDSURFACEDATA m_Ref;
};

TEST_F(EffectsAndPictures, FrameTablesPlayEachCellForItsTimeAndEnd) {
  g_DataBase.m_Effect = {Effect({1, 1}), Effect({1, 2, 1}), Effect({})};
  BuildEffectFrameTable(g_EffectSequences);
  ASSERT_EQ(g_EffectSequences.size(), 3u);
  auto triples = [](const AnimeRun& run) {
    std::vector<std::vector<int>> out;
    for (const sAnimeFrame& f : run) out.push_back({f.nFrame, f.nDuration, f.bLock});
    return out;
  };
  using T = std::vector<std::vector<int>>;
  // Entry 0's table has zero durations, the lock set and a -2 closer; it is the entry shown below
  // never to end. The other entries get 6 frames per tenth and a -4 closer, and an entry without
  // frames is only that closer.
  EXPECT_EQ(triples(g_EffectSequences[0]), (T{{0, 0, 1}, {1, 0, 1}, {-2, 0, 1}}));
  EXPECT_EQ(triples(g_EffectSequences[1]), (T{{0, 6, 0}, {1, 12, 0}, {2, 6, 0}, {-4, 0, 0}}));
  EXPECT_EQ(triples(g_EffectSequences[2]), (T{{-4, 0, 0}}));

  // 1, 2 and 1 tenths: 6, 12 and 6 frames, then the end on the next step.
  cEffectAnim anim(sEffectRecord{1, 0, 0, 32, 32, 0});
  std::vector<int> cells;
  int steps = 0;
  // The cap of 100 makes an animation that never ends fail the test instead of hanging it. Here 6
  // + 12 + 6 = 24 steps are recorded before Step reports the end.
  while (steps < 100 && !anim.Step(nullptr, 0)) {
    ++steps;
    cells.push_back(anim.m_Anime.GetFrame());
  }
  std::vector<int> expected(6, 0);
  expected.insert(expected.end(), 12, 1);
  expected.insert(expected.end(), 6, 2);
  EXPECT_EQ(cells, expected);

  // An entry without frames ends at once; the looping entry 0 never ends nor spins.
  EXPECT_EQ(cEffectAnim(sEffectRecord{2, 0, 0, 32, 32, 0}).Step(nullptr, 0), 1);
  cEffectAnim none(sEffectRecord{0, 0, 0, 32, 32, 0});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(none.Step(&BackBuffer, 0), 0);
  // A made but never started animation has nothing to show.
  EXPECT_EQ(cEffectAnim().Step(nullptr, 0), 1);
}

TEST_F(EffectsAndPictures, WhileStoppedOnlyARunWhileStoppedEffectAdvances) {
  g_DataBase.m_Effect = {Effect({1}), Effect({1, 1})};
  BuildEffectFrameTable(g_EffectSequences);
  for (int runWhileStopped : {0, 1}) {
    cEffectAnim anim(sEffectRecord{1, 0, 0, 32, 32, runWhileStopped});
    // Every step is passed as stopped. With run-while-stopped set, 7 steps pass cell 0's 6 frames
    // and reach cell 1 at tick 0. Without it the animation stays on cell 0 with its tick at -1.
    for (int i = 0; i < 7; ++i) anim.Step(nullptr, 1);
    EXPECT_EQ(anim.m_Anime.GetFrame(), runWhileStopped) << runWhileStopped;
    EXPECT_EQ(anim.m_Anime.GetTick(), runWhileStopped ? 0 : -1) << runWhileStopped;
  }
}

TEST_F(EffectsAndPictures, AnEffectDrawsItsCellAtTheMapPositionOnScreen) {
  g_DataBase.m_Effect = {Effect({1}), Effect({1, 1}, 8, 4)};
  BuildEffectFrameTable(g_EffectSequences);
  // Entry 1's sheet: cell 0 empty, cell 1 inked; surface 1 is the stretching copy.
  g_EffectSurfaces.resize(2);
  // Each sheet is 16 x 4 and inked, then its left 8 x 4 is cleared, so cell 0 is blank and cell 1
  // is inked.
  for (DDSURFACEDATA& s : g_EffectSurfaces) {
    MakeInked(s, 16, 4);
    DDBoxFill(&s, 0, 0, 8, 4, 0);
  }
  m_Axes.x.m_dPos = 100.5;
  m_Axes.y.m_dPos = 10;
  cEffectAnim plain(sEffectRecord{1, 150, 20, 8, 4, 0});
  cEffectAnim scaled(sEffectRecord{1, 150, 20, 24, 12, 0});
  EXPECT_EQ(scaled.m_bScaled, 1);
  // Six steps use up cell 0's 6 frames, so the next, drawing, step shows cell 1. The comma steps
  // both animations.
  for (int i = 0; i < 6; ++i) plain.Step(nullptr, 0), scaled.Step(nullptr, 0);
  ClearScreen();
  plain.Step(&BackBuffer, 0);
  // Map x 150 under a camera at 100.5 gives 49.5 on screen, which is drawn at 49; map y 20 minus
  // 10 gives 10.
  EXPECT_EQ(Inked(), (sBox{49, 10, 8, 4}));
  ClearScreen();
  scaled.Step(&BackBuffer, 0);
  // A record size of 24 x 12 differs from the 8 x 4 cell, so the cell is stretched to fill it.
  EXPECT_EQ(Inked(), (sBox{49, 10, 24, 12}));
}

TEST_F(EffectsAndPictures, HitEffectsCentreOnTheOverlapScaledAndJittered) {
  g_DataBase.m_Effect = {Effect({1}), Effect({1}, 32, 16, 1), Effect({1}, 32, 16, 0)};
  BuildEffectFrameTable(g_EffectSequences);
  const sDRect a{100, 200, 139, 231}, b{120, 210, 179, 259}, apart{500, 500, 510, 510};
  struct {
    const char* name;
    int effect, scale;
    sDRect other;
    int w, h, cx, cy, jitter;
  } const cases[] = {
      // overlap (120, 210) - (139, 231): 20 x 22, centre (130, 221)
      {"scalable x3", 1, 3, b, 96, 48, 130, 221, 12},
      {"fixed size x3", 2, 3, b, 32, 16, 130, 221, 4},
      {"scale byte 0x80 is negative", 1, 0x80, b, 32, 16, 130, 221, 4},
      {"no overlap: map origin", 1, 1, apart, 32, 16, 0, 0, 4},
  };
  for (const auto& c : cases) {
    // Reseeding before both the expected draws and the constructor gives the constructor the same
    // two random numbers, x first and then y.
    RandSeed(77);
    const int jx = RandRange(-c.jitter, c.jitter), jy = RandRange(-c.jitter, c.jitter);
    RandSeed(77);
    cEffectAnim hit(c.effect, a, c.other, c.scale);
    EXPECT_EQ(hit.m_nWidth, c.w) << c.name;
    EXPECT_EQ(hit.m_nHeight, c.h) << c.name;
    // For example, scalable x3: 130 - (96 >> 1) + jx = 82 + jx. The size and the jitter of 12 are
    // the scalable 32 x 16 cell and 4 taken three times; a fixed-size entry or a scale byte read
    // as negative keeps 32 x 16 and a jitter of 4.
    EXPECT_EQ(hit.m_dX, c.cx - (c.w >> 1) + jx) << c.name;
    EXPECT_EQ(hit.m_dY, c.cy - (c.h >> 1) + jy) << c.name;
    EXPECT_EQ(hit.m_bRunWhileStopped, 0) << c.name;
  }
  // The damage code's entry point appends to the scene's list.
  AddHitEffect(1, a, b, 1);
  EXPECT_EQ(m_Scene.m_EffectList.size(), 1u);
}

TEST_F(EffectsAndPictures, PictureSizeRoundsHalfAwayFromZero) {
  DDSURFACEDATA bitmap;
  MakeInked(bitmap, 33, 33);
  cPicture half;
  half.Init(1, 0, 0, 0, 0, 0, 33, 33, 1, 0, 50, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(half.m_bScaled, 1);
  ClearScreen();
  // 33 at 50 % is 16.5 and becomes 17. The box starts at 320 - (17 >> 1) = 312 across and 240 - 8
  // = 232 down.
  EXPECT_EQ(half.Step(&BackBuffer, &bitmap, 0), 0);
  EXPECT_EQ(Inked(), (sBox{312, 232, 17, 17}));
  cPicture whole;
  whole.Init(1, 0, 0, 0, 0, 0, 33, 33, 1, 0, 100, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(whole.m_bScaled, 0);
  ClearScreen();
  whole.Step(&BackBuffer, &bitmap, 0);
  EXPECT_EQ(Inked(), (sBox{304, 224, 33, 33}));
  DDReleaseSurface(&bitmap);
}

// The size times the percent is an int product that wraps at 32 bits before it is scaled by
// 0.01: a 640-pixel picture at 6,710,887 % is 4 pixels wide. Values of the 32-bit x86 program.
TEST_F(EffectsAndPictures, PictureSizeTakesTheWrappedProductOfThePercent) {
  struct {
    int width, height, percent, w, h;
  } cases[] = {
      {640, 480, 6710887, 4, -10737415},        {32, 32, 134217728, 0, 0},
      {640, 480, 3355444, -21474831, 16106131}, {1, 3, INT32_MIN, -21474836, -21474836},
      {7, 5, -613566757, 0, 12271335},
  };
  // 640 x 6,710,887 = 4,294,967,680 wraps to 384, and 384 x 0.01 = 3.84 gives 4. For the height,
  // 480 x 6,710,887 wraps to -1,073,741,536, which gives -10,737,415.
  for (const auto& c : cases) {
    cPicture p;
    p.Init(1, 0, 0, 0, 0, 0, c.width, c.height, 1, 0, c.percent, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(p.m_nWidth, c.w) << c.width << " at " << c.percent << " %";
    EXPECT_EQ(p.m_nHeight, c.h) << c.height << " at " << c.percent << " %";
  }
}

TEST_F(EffectsAndPictures, PicturesHoldToTheScreenOrToTheMapByAnchor) {
  DDSURFACEDATA bitmap;
  MakeInked(bitmap, 10, 10);
  struct {
    const char* name;
    int anchor, fixed;
    sBox first, afterScroll;  // the camera moves by (+30, +20)
  } const cases[] = {
      {"centre, pinned to the map", 0, 0, {317, 237, 10, 10}, {287, 217, 10, 10}},
      {"centre, fixed", 0, 1, {317, 237, 10, 10}, {317, 237, 10, 10}},
      {"screen block, pinned", 3, 0, {66, 98, 10, 10}, {36, 78, 10, 10}},
      {"screen block, fixed", 3, 1, {66, 98, 10, 10}, {66, 98, 10, 10}},
      {"map block, follows the map", 4, 0, {66, 98, 10, 10}, {36, 78, 10, 10}},
      {"map block, fixed", 4, 1, {66, 98, 10, 10}, {66, 98, 10, 10}},
      {"anchor outside the table: centre", 9, 1, {317, 237, 10, 10}, {317, 237, 10, 10}},
      {"negative anchor: centre", -1, 1, {317, 237, 10, 10}, {317, 237, 10, 10}},
  };
  // The camera moves by (+30, +20) between the two draws. A picture pinned to the map, or
  // following a map block, moves by (-30, -20) on screen, while a fixed one stays put. Anchors 9
  // and -1 fall back to the centre.
  for (const auto& c : cases) {
    m_Axes.x.m_dPos = 320;
    m_Axes.y.m_dPos = 320;
    cPicture p;
    p.Init(1, c.anchor, 2, 3, 2, 2, 10, 10, c.fixed, 0, 100, 1, 0, 0, 0, 0, 0);
    ClearScreen();
    p.Step(&BackBuffer, &bitmap, 0);
    EXPECT_EQ(Inked(), c.first) << c.name;
    m_Axes.x.m_dPos = 350;
    m_Axes.y.m_dPos = 340;
    ClearScreen();
    p.Step(&BackBuffer, &bitmap, 0);
    EXPECT_EQ(Inked(), c.afterScroll) << c.name;
  }
  DDReleaseSurface(&bitmap);
}

// A picture pinned to the map is drawn where it was computed on its first frame; later
// frames come from its map anchor, one pixel further on under a camera at half a pixel.
TEST_F(EffectsAndPictures, APinnedPictureShowsItsFirstFrameWhereItWasComputed) {
  DDSURFACEDATA bitmap;
  MakeInked(bitmap, 10, 10);
  struct {
    const char* name;
    int anchor;
    sBox first, second;
  } const cases[] = {
      {"centre", 0, {317, 237, 10, 10}, {318, 238, 10, 10}},
      {"screen block", 3, {66, 98, 10, 10}, {67, 99, 10, 10}},
  };
  for (const auto& c : cases) {
    m_Axes.x.m_dPos = 320.5;
    m_Axes.y.m_dPos = 320.5;
    cPicture p;
    p.Init(1, c.anchor, 2, 3, 2, 2, 10, 10, 0, 0, 100, 1, 0, 0, 0, 0, 0);
    ClearScreen();
    p.Step(&BackBuffer, &bitmap, 0);
    EXPECT_EQ(Inked(), c.first) << c.name;
    ClearScreen();
    p.Step(&BackBuffer, &bitmap, 0);
    EXPECT_EQ(Inked(), c.second) << c.name;
  }
  DDReleaseSurface(&bitmap);
}

TEST_F(EffectsAndPictures, AFollowedObjectsRemovalLeavesThePictureAtItsLastCentre) {
  DDSURFACEDATA bitmap;
  MakeInked(bitmap, 10, 10);
  cHero& hero = m_Heroes.Add();
  hero.m_nNumber = 7;
  hero.SetX(100);
  hero.SetY(50);
  hero.m_nWidth = 20;
  hero.m_nHeight = 31;
  cPicture p;
  p.Init(1, PICTURE_ON_HERO, 0, 0, 1, 0, 10, 10, 0, 0, 100, 1, 0, 0, 7, 0, 0);
  ClearScreen();
  // The hero's box (100, 50, 20 x 31) has its centre at (100 + 10, 50 + (31 >> 1)) = (110, 65).
  p.Step(&BackBuffer, &bitmap, 0);
  EXPECT_EQ(Inked(), (sBox{106, 60, 10, 10}));  // centre (110, 65)
  g_Heroes.clear();
  m_Axes.x.m_dPos = 6;
  ClearScreen();
  // With no hero numbered 7 left, the picture keeps its last centre on the map, so moving the
  // camera 6 to the right moves the box from 106 to 100.
  p.Step(&BackBuffer, &bitmap, 0);
  EXPECT_EQ(Inked(), (sBox{100, 60, 10, 10}));
  DDReleaseSurface(&bitmap);
}

TEST_F(EffectsAndPictures, PictureLayersEndTimedPicturesWithTheirSurfaces) {
  // Three pictures in step with their surfaces: layers 0, 1, 0; the second shows for 2 frames.
  const int layers[] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    // Surfaces of widths 4, 5 and 6 are added to the list in step with the pictures, so a
    // surface's width tells which picture it belongs to.
    ASSERT_TRUE(DDAddSurfaceToList(g_PictureSurfaces, g_PictureBmpInfo, 4 + i, 4, 1, 1, 1, 0));
    m_Scene.m_PictureList.emplace_back().Init(i + 1, 3, i, 0, 0, 0, 4 + i, 4, 1, layers[i], 100,
                                              i == 1 ? 2 : 1, 2, 0, 0, 0, 0);
  }
  // Here the second argument is the layer drawn and the third the stopped flag. A stopped frame
  // does not count toward the second picture's 2 frames.
  DrawPictures(&BackBuffer, 1, 1);  // stopped: the count waits
  for (int frame = 0; frame < 2; ++frame) DrawPictures(&BackBuffer, 1, 0);
  EXPECT_EQ(m_Scene.m_PictureList.size(), 3u);
  DrawPictures(&BackBuffer, 0, 0);  // the other layer does not count it
  EXPECT_EQ(m_Scene.m_PictureList.size(), 3u);
  DrawPictures(&BackBuffer, 1, 0);
  // The third counted frame on layer 1 ends the second picture. Its surface and its bitmap info go
  // with it, and the third picture keeps the surface 6 wide.
  ASSERT_EQ(m_Scene.m_PictureList.size(), 2u);
  ASSERT_EQ(g_PictureSurfaces.size(), 2u);
  EXPECT_EQ(g_PictureBmpInfo.size(), 2u);
  EXPECT_EQ(m_Scene.m_PictureList.back().m_nPicture, 3);
  EXPECT_EQ(g_PictureSurfaces.back().nWidth, 6);  // the third picture keeps its own surface
}

}  // namespace
