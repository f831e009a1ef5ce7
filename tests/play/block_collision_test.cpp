#include "play/block_collision.h"

#include <gtest/gtest.h>

#include "content/palette.h"
#include "objects/play_units.h"
#include "stage_fixture.h"

namespace {

// A 20 x 15 stage set up for real, without objects; blocks are put into it by each test, and
// a box of 16 x 16 pixels is moved over them. Map pixel 320 is the stage's column 0.
class BlockTest : public cStageFixture {
 protected:
  void Build(int speedLevel) { SetUpStage(speedLevel); }
  // A computer character (control 1) or a player-controlled one (0), walking (move kind 0)
  // or flying, with a 16 x 16 box at (x, y).
  static void Box(cCharaBase& o, double x, double y, int control, int moveKind) {
    o.m_nControl = control;
    o.m_Def.m_nScale = 1;
    o.m_nWidth = o.m_nBaseWidth = 16;
    o.m_nHeight = o.m_nBaseHeight = 16;
    o.SetMoveKind(moveKind);
    o.SetX(x);
    o.SetY(y);
    o.SetRight(x + 15);
    o.SetBottom(y + 15);
  }

};

TEST_F(BlockTest, EdgesArePushedOntoTheNextLineKeepingTheirFraction) {
  Build(1);
  Put(3, 3, BLOCK_HIT_SOLID);  // map pixels 416..447, 416..447
  struct sCase {
    double x;
    double vx;
    double want;
    int left, right;
  };
  const sCase cases[] = {
      {420.3, -1, 448.3, 1, 0},        // the left edge inside: to the cell's right line
      {416.0, -1, 448.0, 1, 0},        // exactly on the line
      {479.7 - 15 - 32, 1, 400.7, 0, 1},  // the right edge at 447.7: 32 to the left
  };
  for (const sCase& c : cases) {
    cChara o;
    Box(o, c.x, 420, 1, MOVE_GROUND);
    o.m_dVX = c.vx;
    EXPECT_EQ(HitBlockSides(o), 0) << c.x;
    EXPECT_DOUBLE_EQ(o.m_dX, c.want) << c.x;
    EXPECT_EQ(o.m_bContactLeft, c.left) << c.x;
    EXPECT_EQ(o.m_bContactRight, c.right) << c.x;
    EXPECT_EQ(o.m_nBlockSide, c.left ? 0 : 1);
  }
}

TEST_F(BlockTest, WhoIsPushedAndWhoDies) {
  Build(1);
  Put(3, 3, BLOCK_HIT_SOLID);
  Put(3, 5, BLOCK_HIT_DEADLY);
  struct sCase {
    int control, moveKind, row;
    int want;  // 2 dies, 1 pushed, 0 untouched
  };
  const sCase cases[] = {
      {0, MOVE_GROUND, 3, 1},      {1, MOVE_GROUND, 3, 1},      {0, MOVE_GROUND, 5, 2},
      {1, MOVE_GROUND, 5, 1},      {1, MOVE_FLY_THROUGH, 3, 0}, {0, MOVE_FLY_THROUGH, 5, 0},
      {1, MOVE_FLY, 3, 1},         {1, MOVE_FLY, 5, 1},         {0, MOVE_FLY, 5, 2},
      {1, MOVE_FLY_DIE, 3, 2},     {1, MOVE_FLY_DIE, 5, 2},
  };
  for (const sCase& c : cases) {
    cChara o;
    const double y = (c.row + 10) * 32 + 4;
    Box(o, 420.3, y, c.control, c.moveKind);
    o.m_dVX = -1;
    const int result = HitBlockSides(o);
    const int got = result == 2 ? 2 : (o.m_dX != 420.3 ? 1 : 0);
    EXPECT_EQ(got, c.want) << c.control << " " << c.moveKind << " " << c.row;
  }
}

TEST_F(BlockTest, ARisingObjectLandsOnlyInOlderProjects) {
  Build(1);
  Put(3, 3, BLOCK_HIT_SOLID);
  for (int older : {0, 1}) {
    g_SystemData.bCompatBlockPushOut = older;
    cChara o;
    Box(o, 420, 416 - 8, 1, MOVE_GROUND);  // feet 8 pixels into the block
    o.m_dVY = -2;
    EXPECT_EQ(HitBlockTopBottom(o), 0);
    EXPECT_EQ(o.m_bContactBottom, older) << older;
    EXPECT_DOUBLE_EQ(o.m_dBottom, older ? 415 : 423) << older;
  }
}

TEST_F(BlockTest, TheAirborneLockComesAfterEightFramesWithoutGround) {
  for (int level : {1, 10}) {
    Build(level);
    for (int control : {0, 1}) {
      cChara o;
      Box(o, 420, 420, control, MOVE_GROUND);
      for (int step = 1; step < 8 * level; ++step) HitBlockBottom(o);
      EXPECT_EQ(o.m_bAirLock, 0) << level;
      HitBlockBottom(o);
      EXPECT_EQ(o.m_bAirLock, 1) << level;
      // A riding player's object never gets it.
      cChara rider;
      Box(rider, 420, 420, 0, MOVE_GROUND);
      rider.m_bRiding = 1;
      for (int step = 0; step < 8 * level; ++step) HitBlockBottom(rider);
      EXPECT_EQ(rider.m_bAirLock, 0);
    }
  }
}

TEST_F(BlockTest, AHeroOverALedgeTakesTheCellUnderItsMiddle) {
  Build(1);
  Put(3, 4, BLOCK_HIT_SOLID);
  Put(4, 4, BLOCK_HIT_SOLID);
  cChara o;
  Box(o, 440, 448 - 8, 0, MOVE_GROUND);  // 440..455 over the line at 448
  o.m_nWidth = 16;
  const std::int64_t cell = FindFloorCell(o);
  EXPECT_EQ(&MapCellAt(cell), MapCellAtBlock(4, 4));
  // A size below 1 has no samples.
  o.m_Def.m_nScale = 0;
  EXPECT_EQ(FindFloorCell(o), 0);
  int mode = 0;
  o.m_Def.m_nScale = 0xFF;  // -1 as a signed byte
  EXPECT_EQ(FindCellOnEdge(o, 440, 448, 455, 448, mode), 0);
}

TEST_F(BlockTest, TheSampleNearestTheMiddleIsFoundIn32BitArithmetic) {
  // Far past the map every sample has the same mode, and the nearest to the middle wins. The
  // middle (left + right) >> 1 and each distance |x - middle| are 32-bit: here the sum wraps,
  // the middle is -348, and the sample farthest from the true middle counts as the nearest; a
  // distance of -2147483648 stays negative and is the nearest of all.
  Build(1);
  const std::int64_t row = 14 << 6;  // y 448 on a map whose rows are 64 cells apart
  const struct {
    bool floor;
    int width;  // the edge's unscaled width, or the floor's collision width
    int scale;
    std::int64_t want;
  } cases[] = {
      {false, 401, 1, 67108843 + row},  // samples 2147483000 and 2147483400
      {true, 800, 2, 67108843 + row},   // samples 2147483000, 2147483400, 2147483600
      {true, 600, 2, 67108853 + row},   // 2147483300 is -2147483648 from the middle
  };
  for (const auto& c : cases) {
    cChara o;
    Box(o, 2147483000, 448 - 15, 0, MOVE_GROUND);
    o.SetRight(2147483600);
    o.m_Def.m_nScale = static_cast<std::uint8_t>(c.scale);
    o.m_nWidth = o.m_nBaseWidth = c.width;
    int mode = -1;
    const std::int64_t cell =
        c.floor ? FindFloorCell(o) : FindCellOnEdge(o, 2147483000, 448, 2147483600, 448, mode);
    EXPECT_EQ(cell, c.want) << c.floor << " " << c.width;
  }
}

TEST_F(BlockTest, ACellIndexThatWrapsAt32BitsReadsTheCellItLandsOn) {
  // column + (row << 6) is a 32-bit int: row 2^26 + 13 and row -2^26 + 13 both land on grid row
  // 13, the stage's row 3, whose column 3 (grid column 13) holds a solid block.
  Build(1);
  Put(3, 3, BLOCK_HIT_SOLID);
  const std::int64_t solid = 13 + (13 << 6);
  for (const int row : {(1 << 26) + 13, -(1 << 26) + 13}) {
    cChara o;
    Box(o, 420, 420, 1, MOVE_GROUND);
    o.m_nLeftCell = o.m_nRightCell = 13;
    o.m_nTopCell = o.m_nBottomCell = row;
    EXPECT_EQ(o.HitBlockCorners(), 1) << row;
    int mode = 0;
    EXPECT_EQ(FindCornerCell(o, 13, row, 13, row, mode), solid) << row;
    EXPECT_EQ(mode, BLOCK_HIT_SOLID) << row;
  }
  // A pixel row of -2147483232 is grid row -2^26 + 13.
  cChara o;
  Box(o, 420, 420, 1, MOVE_GROUND);
  int mode = 0;
  EXPECT_EQ(FindCellOnEdge(o, 420, -2147483232, 420, -2147483217, mode), solid);
  EXPECT_EQ(mode, BLOCK_HIT_SOLID);
}

TEST_F(BlockTest, ASpeedBlockActsOnTheBlockAndForOneFrameAfter) {
  for (int level : {1, 10}) {
    Build(level);
    Put(3, 4, BLOCK_HIT_SOLID, BLOCK_EFFECT_SPEED, 50);
    cHero& hero = g_Heroes.front();
    Box(hero, 420, 448 - 16, 0, MOVE_GROUND);
    hero.m_pGroundBlock = MapCellAtBlock(3, 4);
    hero.m_dVX = 8;
    ApplyBlockEffect(hero);
    EXPECT_DOUBLE_EQ(hero.m_dVX, 4);
    hero.m_pGroundBlock = nullptr;  // off the block
    for (int step = 1; step < level; ++step) ApplyBlockEffect(hero);
    EXPECT_DOUBLE_EQ(hero.m_dVX, 8.0 / (1 << level)) << level;
    EXPECT_EQ(hero.m_nBlockEffectTime, 0);
    ApplyBlockEffect(hero);
    EXPECT_DOUBLE_EQ(hero.m_dVX, 8.0 / (1 << level)) << level;
  }
}

TEST_F(BlockTest, TheScreenBottomDefeatsAWalkingHeroAndHoldsAFlyingOne) {
  for (int flying : {0, 1}) {
    Build(1);
    cHero& hero = g_Heroes.front();
    scene.m_ScrollY.m_bAuto = 1;
    scene.m_ScrollY.m_dPos = 320;
    Box(hero, 420, 400, 0, flying ? MOVE_FLY : MOVE_GROUND);
    hero.m_Rect.m_nWidth = hero.m_Rect.m_nHeight = 16;  // its cell, the box's own size
    EXPECT_EQ(KeepInScreenY(hero), 0);  // on the screen
    EXPECT_EQ(hero.m_bContactBottom, 0);
    hero.SetY(320 + 470);
    hero.SetBottom(hero.m_dY + hero.m_nHeight - 1);
    EXPECT_EQ(KeepInScreenY(hero), flying ? 0 : 2);
    EXPECT_EQ(hero.m_bContactBottom, 1);
  }
}

// The hero is held inside the screen on either axis while that axis scrolls by itself or the
// hero flies: back to the camera at the near edge, to a screen's size less its own one pixel
// further from the camera at the far edge; pushed out at the bottom, a walking hero is lost.
TEST_F(BlockTest, TheHeroIsHeldInsideTheScreenAtEachEdgeOfBothAxes) {
  struct sCase {
    bool vertical, autoScroll;
    int moveKind;
    double place, want;
    int result, nearContact, farContact;
  };
  const sCase cases[] = {
      {false, true, MOVE_GROUND, 319, 320, 0, 1, 0},  {false, true, MOVE_GROUND, 945, 943, 0, 0, 1},
      {false, true, MOVE_GROUND, 500, 500, 0, 0, 0},  {false, false, MOVE_FLY, 319, 320, 0, 1, 0},
      {false, false, MOVE_FLY, 945, 943, 0, 0, 1},    {false, false, MOVE_GROUND, 319, 319, 0, 0, 0},
      {true, true, MOVE_GROUND, 319, 320, 0, 1, 0},   {true, true, MOVE_GROUND, 785, 783, 2, 0, 1},
      {true, true, MOVE_GROUND, 500, 500, 0, 0, 0},   {true, false, MOVE_FLY, 319, 320, 0, 1, 0},
      {true, false, MOVE_FLY, 785, 783, 0, 0, 1},     {true, false, MOVE_GROUND, 785, 785, 0, 0, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.vertical ? "y " : "x ") << c.place << " move "
                                    << c.moveKind << " auto " << c.autoScroll);
    Build(1);
    cHero& hero = g_Heroes.front();
    scene.m_ScrollX.m_dPos = scene.m_ScrollY.m_dPos = 320;
    (c.vertical ? scene.m_ScrollY : scene.m_ScrollX).m_bAuto = c.autoScroll;
    Box(hero, c.vertical ? 500 : c.place, c.vertical ? c.place : 500, 0, c.moveKind);
    hero.m_Rect.m_nWidth = hero.m_Rect.m_nHeight = 16;
    const int result = c.vertical ? KeepInScreenY(hero) : KeepInScreenX(hero);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(c.vertical ? hero.m_dY : hero.m_dX, c.want);
    EXPECT_EQ(c.vertical ? hero.m_dX : hero.m_dY, 500);
    EXPECT_EQ(c.vertical ? hero.m_bContactTop : hero.m_bContactLeft, c.nearContact);
    EXPECT_EQ(c.vertical ? hero.m_bContactBottom : hero.m_bContactRight, c.farContact);
    EXPECT_EQ(hero.m_bContactLeft + hero.m_bContactRight + hero.m_bContactTop +
                  hero.m_bContactBottom,
              c.nearContact + c.farContact);
  }
}

// A collision box offset at the bottom of the int range: the hero's place on the screen plus
// the offset wraps at 32 bits, as the game's int arithmetic does, and the edge is not met.
TEST_F(BlockTest, TheScreenEdgesWrapAHeroPlacePlusAnOffsetAtTheEndOfTheRange) {
  Build(1);
  cHero& hero = g_Heroes.front();
  scene.m_ScrollX.m_bAuto = scene.m_ScrollY.m_bAuto = 1;
  scene.m_ScrollX.m_dPos = 320;
  scene.m_ScrollY.m_dPos = 320;
  Box(hero, 320, 320, 0, MOVE_FLY);
  hero.m_Rect.m_nWidth = hero.m_Rect.m_nHeight = 16;
  hero.m_Rect.m_nOffsetX = hero.m_Rect.m_nOffsetY = INT32_MIN;  // left and top: INT32_MIN
  EXPECT_EQ(KeepInScreenX(hero), 0);
  EXPECT_EQ(KeepInScreenY(hero), 0);
  EXPECT_EQ(hero.m_bContactLeft, 0);
  EXPECT_EQ(hero.m_bContactTop, 0);
  EXPECT_EQ(hero.m_dX, 320);
  EXPECT_EQ(hero.m_dY, 320);
}

TEST_F(BlockTest, AnItemBlockWaitsSixtyFramesUnlessTheHeroJumpsOrChangesFloor) {
  cScopedGlobal<ItemVector> items(g_CommonPalette.m_Items);
  cEdItem item;
  item.m_sGraphic = 1;
  g_CommonPalette.m_Items = ItemVector({cEdItem(), item});
  for (int level : {1, 10}) {
    Build(level);
    cEdBlock block;
    block.m_sGraphic = 1;
    block.m_nHitMode = BLOCK_HIT_SOLID;
    block.m_nItemPalette = PALETTE_COMMON;
    block.m_sItemIndex = 1;
    SetMapCellBlock(*MapCellAtBlock(3, 4), block);
    cHero& hero = g_Heroes.front();
    Box(hero, 420, 448 - 16, 0, MOVE_GROUND);
    hero.m_HP.m_nValue = 10;
    hero.m_pGroundBlock = hero.m_pFloorKey = hero.m_pPrevFloorKey = MapCellAtBlock(3, 4);
    const int full = 60 * g_nHitLevel;
    // One sub-step; true when the block gave its item in it.
    auto step = [&] {
      EXPECT_EQ(GiveBlockItem(hero), 0);
      return hero.m_nItemBlockWait == full - 1;
    };
    std::vector<int> given;
    for (int s = 1; s <= 2 * full + 1; ++s)
      if (step()) given.push_back(s);
    EXPECT_EQ(given, (std::vector<int>{1, full + 1, 2 * full + 1})) << level;
    // A jump (the airborne lock) or another floor ends the wait at once.
    hero.m_bAirLock = 1;
    EXPECT_FALSE(step());
    hero.m_bAirLock = 0;
    EXPECT_TRUE(step());
    hero.m_pPrevFloorKey = nullptr;
    EXPECT_FALSE(step());
    EXPECT_EQ(hero.m_nItemBlockWait, 0);
    hero.m_pPrevFloorKey = hero.m_pFloorKey;
    EXPECT_TRUE(step());
  }
}

}  // namespace
