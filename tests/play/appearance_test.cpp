/*
 * Checks how appearance conditions decide whether blocks, characters, items and flows are present
 * on a stage set up by the fixture. Conditions built by CommonVar read g_PlayData's common
 * variables, so each test writes those variables, calls the check and reads the latch flags.
 * Blocks sit in map cells and are checked through CheckBlockAppearance. The last test compares the
 * compact per-cell hit-mode probe with each cell's own answer after every kind of change.
 */
#include "play/appearance.h"

#include <gtest/gtest.h>

#include <climits>

#include "content/condition.h"
#include "content/palette.h"
#include "foundation/compare.h"
#include "objects/object_services.h"
#include "play/map_cells.h"
#include "play/spawn.h"
#include "stage_fixture.h"
#include "tests/objects/play_world.h"

namespace {

// Builds one condition that tests common variable index against constant with operator op; the
// casts narrow to the field widths, so index must fit 16 bits and op 8 bits.
cEdCond CommonVar(int index, int op, int constant) {
  cEdCond c;
  c.m_nKind = COND_COMMON_VAR;
  c.m_nIndex = static_cast<std::int16_t>(index);
  c.m_nOperator = static_cast<std::int8_t>(op);
  c.m_nConst = constant;
  return c;
}

class AppearanceTest : public cStageFixture {
 protected:
  // Installs the object services before setting up stage 1, then sizes the common variables to
  // 1001 zeros so every index used here reads 0 until a test sets it.
  void SetUp() override {
    cStageFixture::SetUp();
    InstallObjectServices();
    SetUpStage(1);
    g_PlayData.m_CommonVar.assign(1001, 0);
  }
  cScopedObjectServices m_Services;
};

TEST_F(AppearanceTest, ComparisonsAndCombinations) {
  struct Row {
    int op, value, constant, want;
  } rows[] = {
      {0, 5, 5, 1},  {1, 5, 5, 0},         {2, 5, 5, 1},          {3, 4, 5, 1},
      {4, 5, 5, 0},  {5, 4, 5, 1},         {6, 7, 0, 1},          {7, 7, 0, 0},
      {6, -6, 3, 1}, {7, -6, 3, 0},        {6, 7, 3, 0},          {7, 7, 3, 1},
      {6, INT_MIN, 2, 1}, {2, INT_MIN, INT_MAX, 0}, {8, 5, 5, 0}, {-1, 5, 5, 0},
  };
  // Each row sets variable 9 and tests one condition alone; ops 8 and -1 lie outside the operators
  // and fail, and the INT_MIN rows check the comparison at the ends of the int range.
  for (const Row& r : rows) {
    g_PlayData.m_CommonVar[9] = r.value;
    CondVector one{CommonVar(9, r.op, r.constant)};
    EXPECT_EQ(CheckConditions(one, COND_MODE_ALL, nullptr), r.want)
        << r.op << " " << r.value << " " << r.constant;
  }
  g_PlayData.m_CommonVar[1] = 1;
  CondVector mixed{CommonVar(1, COMPARE_EQUAL, 1), CommonVar(2, COMPARE_EQUAL, 1)};
  EXPECT_EQ(CheckConditions(mixed, COND_MODE_ALL, nullptr), 0);
  EXPECT_EQ(CheckConditions(mixed, COND_MODE_ANY, nullptr), 1);
  // A mode that is neither all nor any yields 0 here, even with one condition true.
  EXPECT_EQ(CheckConditions(mixed, 2, nullptr), 0);
  CondVector none;
  // An empty list passes under all and fails under any.
  EXPECT_EQ(CheckConditions(none, COND_MODE_ALL, nullptr), 1);
  EXPECT_EQ(CheckConditions(none, COND_MODE_ANY, nullptr), 0);
}

TEST_F(AppearanceTest, CheckOnceBlocksStayUntilReplaced) {
  cEdBlock block;
  block.m_sGraphic = 1;
  block.m_nHitMode = BLOCK_HIT_SOLID;
  block.m_Conds.push_back(CommonVar(5, COMPARE_AT_LEAST, 1));
  block.m_bCondOnce = 1;
  cMapCell& cell = *MapCellAtBlock(4, 4);
  SetMapCellBlock(cell, block);
  // m_bCondOnce latches the block once its list passes: until then the cell has no hit, and after
  // it the cell stays solid even when variable 5 drops back to 0.
  EXPECT_EQ(CheckBlockAppearance(cell), 0);
  EXPECT_EQ(cell.GetHitMode(1), BLOCK_HIT_NONE);
  g_PlayData.m_CommonVar[5] = 1;
  EXPECT_EQ(CheckBlockAppearance(cell), 1);
  g_PlayData.m_CommonVar[5] = 0;
  EXPECT_EQ(CheckBlockAppearance(cell), 1);  // the latch holds it
  EXPECT_EQ(cell.GetHitMode(1), BLOCK_HIT_SOLID);

  // A block put there anew is tested afresh.
  cEdShot change;
  change.m_nBlockSummonMode = BLOCKCHANGE_SUMMON;
  // Map pixel of stage cell (4, 4): stage cells start kMapMargin cells in, 32 pixels each.
  const double x = (4 + kMapMargin) * 32, y = (4 + kMapMargin) * 32;
  // Summoning the same block anew clears the latch, so with variable 5 at 1 it is still tested
  // again, and it fails once the variable is back at 0.
  ChangeBlock(x, y, change, block);
  EXPECT_EQ(CheckBlockAppearance(cell), 0);

  // Without the switch the list is tested every time.
  block.m_bCondOnce = 0;
  SetMapCellBlock(cell, block);
  g_PlayData.m_CommonVar[5] = 1;
  EXPECT_EQ(CheckBlockAppearance(cell), 1);
  g_PlayData.m_CommonVar[5] = 0;
  EXPECT_EQ(CheckBlockAppearance(cell), 0);
}

TEST_F(AppearanceTest, CharactersItemsAndFlows) {
  cChara chara;
  chara.Reset(nullptr, 0, 0, 0);
  EXPECT_EQ(CheckCharaAppearance(chara), 1);  // no conditions
  cEdCond own;
  own.m_nKind = COND_CHARA_VAR;
  own.m_nIndex = 2;
  own.m_nOperator = COMPARE_EQUAL;
  own.m_nConst = 4;
  cEdChara def;
  def.m_Conds.push_back(own);
  chara.Reset(&def, 0, 0, 0);
  EXPECT_EQ(CheckCharaAppearance(chara), 0);
  chara.m_Vars[2] = 4;  // the character's own variable
  EXPECT_EQ(CheckCharaAppearance(chara), 1);
  // A passing check sets m_bAppeared whatever m_bCondOnce is; only with m_bCondOnce set does that
  // flag skip later tests, as the mode 2 check below shows.
  EXPECT_EQ(chara.m_bAppeared, 1);  // latched, although the switch is off
  chara.m_Vars[2] = 0;
  EXPECT_EQ(CheckCharaAppearance(chara), 0);
  chara.m_Def.m_nCondMode = 2;
  chara.m_Def.m_bCondOnce = 1;
  EXPECT_EQ(CheckCharaAppearance(chara), 1);  // once passed, never tested again

  // An item's conditions are the hero's: its character variable 1.
  ASSERT_FALSE(g_Heroes.empty());
  g_Heroes.front().Reset(nullptr, 0, 0, 0);  // this stage has no placed hero to set it up
  cItem item;
  own.m_nIndex = 1;
  item.m_Def.m_Conds.push_back(own);
  // Index 1 is now read from the front hero's variables, not from the item's.
  EXPECT_EQ(CheckItemAppearance(item), 0);
  g_Heroes.front().m_Vars[1] = 4;
  EXPECT_EQ(CheckItemAppearance(item), 1);

  cEdFlow flow;
  cFlowRun run;
  // A run with no flow passes.
  EXPECT_EQ(CheckFlowConditions(chara, run), 1);  // no flow yet
  run.m_pFlow = &flow;
  flow.m_Conds.push_back(CommonVar(3, COMPARE_GREATER, 0));
  flow.m_bCondOnce = 1;
  EXPECT_EQ(CheckFlowConditions(chara, run), 0);
  g_PlayData.m_CommonVar[3] = 1;
  // The flow's m_bCondOnce latches like a block's, so the next check passes with variable 3 back
  // at 0.
  EXPECT_EQ(CheckFlowConditions(chara, run), 1);
  g_PlayData.m_CommonVar[3] = 0;
  EXPECT_EQ(CheckFlowConditions(chara, run), 1);
}

// The collision probes read a compact copy of each cell; whatever changes a cell (the stage's
// set-up, a block command, a refused summon put back, an emptied cell) must leave the probes
// answering as the cell does.
TEST_F(AppearanceTest, ProbesAnswerAsTheCellsWhateverChangesThem) {
  // Copies a block and gives it a stage cell position, for m_PlacedBlocks.
  const auto at = [](int column, int row, const cEdBlock& block) {
    cEdBlock placed = block;
    placed.m_sPosX = static_cast<std::int16_t>(column);
    placed.m_sPosY = static_cast<std::int16_t>(row);
    return placed;
  };
  cEdBlock solid;
  solid.m_sGraphic = 1;
  solid.m_nHitMode = BLOCK_HIT_SOLID;
  cEdBlock passed = solid;
  passed.m_nPassGroup = 2;
  cEdBlock deadly = solid;
  deadly.m_nHitMode = BLOCK_HIT_DEADLY;
  cEdBlock hidden = solid;
  hidden.m_Conds.push_back(CommonVar(5, COMPARE_AT_LEAST, 1));
  hidden.m_bCondOnce = 1;
  g_Stage.m_PlacedBlocks = {at(1, 3, passed), at(2, 3, deadly), at(3, 3, hidden)};
  // Sets the stage up again so the placed blocks are written into the cells and their probes.
  SetUpStage(1);

  // Reads the hit mode through the compact probe at a pixel 5 into the cell and checks it against
  // the cell itself; group is the pass group asked about, so group 2 passes the block whose
  // m_nPassGroup is 2.
  const auto probe = [](int column, int row, int group) {
    const std::int64_t index =
        MapCellIndex((column + kMapMargin) * 32 + 5, (row + kMapMargin) * 32 + 5);
    const int mode = MapCellHitMode(index, group);
    EXPECT_EQ(mode, MapCellAt(index).GetHitMode(group))
        << "cell " << column << "," << row << " group " << group;
    return mode;
  };
  EXPECT_EQ(probe(1, 3, 1), BLOCK_HIT_SOLID);
  EXPECT_EQ(probe(1, 3, 2), BLOCK_HIT_NONE);
  EXPECT_EQ(probe(2, 3, 1), BLOCK_HIT_DEADLY);
  EXPECT_EQ(probe(3, 3, 1), BLOCK_HIT_NONE);
  g_PlayData.m_CommonVar[5] = 1;
  EXPECT_EQ(probe(3, 3, 1), BLOCK_HIT_SOLID);
  g_PlayData.m_CommonVar[5] = 0;
  EXPECT_EQ(probe(3, 3, 1), BLOCK_HIT_SOLID);  // latched

  cEdShot summon;
  summon.m_nBlockSummonMode = BLOCKCHANGE_SUMMON;
  cEdShot erase;
  erase.m_nBlockSummonMode = BLOCKCHANGE_ERASE;
  const auto change = [](int column, int row, const cEdShot& params, const cEdBlock& block) {
    ChangeBlock((column + kMapMargin) * 32, (row + kMapMargin) * 32, params, block);
  };
  change(4, 4, summon, deadly);
  EXPECT_EQ(probe(4, 4, 1), BLOCK_HIT_DEADLY);
  // Summoning over the latched hidden block: group 2 passes the new block, while group 1 still
  // meets solid.
  change(3, 3, summon, passed);
  EXPECT_EQ(probe(3, 3, 2), BLOCK_HIT_NONE);
  EXPECT_EQ(probe(3, 3, 1), BLOCK_HIT_SOLID);
  // A once-only block whose condition is unmet (variable 5 is 0) summoned onto the deadly cell
  // leaves no hit.
  change(2, 3, summon, hidden);
  EXPECT_EQ(probe(2, 3, 1), BLOCK_HIT_NONE);
  change(4, 4, erase, solid);  // the common palette's first block takes the cell
  ASSERT_FALSE(g_CommonPalette.m_Blocks.empty());
  EXPECT_EQ(probe(4, 4, 1), g_CommonPalette.m_Blocks.front().m_nHitMode);
  // Emptying a cell directly must clear its probe too.
  MakeEmptyCell(*MapCellAtBlock(1, 3));
  EXPECT_EQ(probe(1, 3, 1), BLOCK_HIT_NONE);

  // A summon refused over the hero puts the cell back as it was.
  cHero& hero = g_Heroes.front();
  hero.m_bFinished = 0;
  // The hero's 16 x 16 box lies 4 pixels into stage cell (6, 6), so it overlaps the summon target.
  hero.SetX((6 + kMapMargin) * 32 + 4);
  hero.SetY((6 + kMapMargin) * 32 + 4);
  hero.SetRight(hero.m_dX + 15);
  hero.SetBottom(hero.m_dY + 15);
  cEdShot refused = summon;
  // With m_byReserved56 set, the summon over the hero is refused; the cell keeps graphic 0 and no
  // hit.
  refused.m_byReserved56 = 1;
  change(6, 6, refused, solid);
  EXPECT_EQ(MapCellAtBlock(6, 6)->m_sGraphic, 0);
  EXPECT_EQ(probe(6, 6, 1), BLOCK_HIT_NONE);
}

}  // namespace
