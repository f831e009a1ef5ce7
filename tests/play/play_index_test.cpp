// The searches by place (solid characters, group boxes, shots against shots) against the plain
// walks of every object: random crowded stages played both ways give the same sub-steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "content/item.h"
#include "content/palette.h"
#include "foundation/random.h"
#include "objects/chara_flows.h"
#include "objects/play_units.h"
#include "play/hits.h"
#include "play/play_frame.h"
#include "play/solid_collision.h"
#include "stage_fixture.h"
#include "stages/index_stage.h"
#include "tests/support/sanitized_build.h"

namespace {

class PlayIndexTest : public cStageFixture {
 protected:
  void TearDown() override {
    UseSolidIndex(true);
    UseHitIndex(true);
    cStageFixture::TearDown();
  }
  cScopedGlobal<cPalette> palette{g_CommonPalette};

  using sPlay = index_stage::sPlay;
  sPlay Play(unsigned seed, bool indexed, int frames, int busy = index_stage::kCalm) {
    return index_stage::Play(scene, seed, indexed, frames, busy);
  }
  static cEdCmd WithParams(cEdCmd cmd, std::initializer_list<int> params) {
    return index_stage::WithParams(std::move(cmd), params);
  }

  // A flying solid character at block (column, row).
  static cEdChara FlyingSolid(int column, int row) {
    cEdChara c = Chara(1, column, row);
    c.m_bNoHitBox = 1;
    c.m_nFlyMode = 2;
    return c;
  }
  // Ten flying solid characters far to the right of the others, enough for the solid
  // characters to be searched by place.
  static void PlaceFarSolids(CharaVector& placed) {
    for (int i = 0; i < 10; ++i) placed.push_back(FlyingSolid(40 + i, 3));
  }
  // Sets up a stage 60 blocks wide with the placed characters (the hero first) and starts
  // play; the computer characters in list order.
  std::vector<cChara*> StartWideStage(const CharaVector& placed) {
    g_Stage.m_nWidth = 60;
    g_Stage.m_nScrollExtraX = 60 * 32;
    g_Stage.m_PlacedCharas = placed;
    SetUpStage(1);
    g_Heroes.front().SetUpFromDef(0, g_Stage.m_PlacedCharas[0], (2 + 10) * 32, (3 + 10) * 32, 0);
    scene.m_nPhase = PLAYPHASE_PLAY;
    std::vector<cChara*> charas;
    for (cChara& c : g_CharaList) charas.push_back(&c);
    return charas;
  }

  // The seeds first to last; in the sanitizer build every step-th one and those named, the
  // wide comparison being left to the optimised build and to tool_index_compare.
  static std::vector<unsigned> Seeds(unsigned first, unsigned last, unsigned sanitizedStep,
                                     std::initializer_list<unsigned> named = {}) {
    std::vector<unsigned> seeds;
    for (unsigned seed = first; seed <= last; ++seed)
      if (!kSanitizedBuild || (seed - first) % sanitizedStep == 0 ||
          std::find(named.begin(), named.end(), seed) != named.end())
        seeds.push_back(seed);
    return seeds;
  }

  // Plays 40 frames of the stage with the plain walks and with the searches, expects the same
  // sub-steps, and gives the plain play.
  sPlay PlayBothWays(unsigned seed, int busy) {
    sPlay plain = Play(seed, false, 40, busy);
    const sPlay indexed = Play(seed, true, 40, busy);
    EXPECT_EQ(plain.lines.size(), indexed.lines.size()) << seed;
    for (std::size_t i = 0; i < plain.lines.size() && i < indexed.lines.size(); ++i) {
      EXPECT_EQ(plain.lines[i], indexed.lines[i]) << "seed " << seed << ", sub-step " << i;
      if (plain.lines[i] != indexed.lines[i]) break;
    }
    return plain;
  }
};

TEST_F(PlayIndexTest, SearchesByPlaceGiveThePlainWalksSubStepForSubStep) {
  for (const unsigned seed : Seeds(1, 5, 2)) {
    const sPlay plain = PlayBothWays(seed, index_stage::kCalm);
    // The stages put the searches to work: pushes, rides and shots in flight.
    EXPECT_GT(plain.touches, 100) << seed;
    EXPECT_GT(plain.rides, 20) << seed;
    EXPECT_GT(plain.shots, 1000) << seed;
  }
}

// Among these stages are defeats during the hits whose flow moves a later member of the group
// into the piercing shot that made them (seeds 32 and 37), and commands that resize a solid
// character beside others in the middle of the pass.
TEST_F(PlayIndexTest, CommandsActingOnOtherObjectsMidPassLeaveTheSearchesExact) {
  for (const unsigned seed : Seeds(30, 39, 5, {32, 37})) {
    const sPlay plain = PlayBothWays(seed, index_stage::kBusy);
    EXPECT_GT(plain.touches, 100) << seed;
    EXPECT_GT(plain.shots, 300) << seed;
  }
}

// A character that is not solid doubles the size of a solid one through its target slot while
// the others take their steps: the flyer beside it is pushed out as by the plain walk.
// Besides, flows before the stage starts that aim and warp onto the target, started by others
// in the middle of the passes (refused warps among them), items that warp the hero and resize
// its target, kills and take-outs through target slots, the hero's own flows acting on others,
// and random switches of older editors with the keeping of defeated characters.
TEST_F(PlayIndexTest, WarpsFlowsStartedOnOthersItemsAndKillsMidPassLeaveTheSearchesExact) {
  for (const unsigned seed : Seeds(100, 139, 5)) {
    const sPlay plain = PlayBothWays(seed, index_stage::kWide);
    // Kills and take-outs thin these stages out early: fewer pushes and shots remain.
    EXPECT_GT(plain.touches, 20) << seed;
    EXPECT_GT(plain.shots, 100) << seed;
  }
}

TEST_F(PlayIndexTest, ACommandResizingAnotherSolidCharacterIsSeenByTheNextPush) {
  auto play = [this](bool indexed) {
    UseSolidIndex(indexed);
    CharaVector placed;
    placed.push_back(Chara(0, 2, 3));
    PlaceFarSolids(placed);
    cEdChara solid = FlyingSolid(10, 8);
    placed.push_back(solid);
    cEdChara resizer = Chara(1, 5, 12);
    resizer.m_nFlyMode = 2;
    cEdCmd grow = Command(CMD_STATUS_OP2, 0);
    grow.m_Params[0] = 2;  // target slot 1
    grow.m_Params[1] = 5;  // size
    grow.m_Params[2] = 2;
    resizer.m_Flows.push_back(AlwaysFlow({grow}));
    placed.push_back(resizer);
    cEdChara flyer = Chara(1, 11, 8);
    flyer.m_nFlyMode = 2;
    placed.push_back(flyer);
    const std::vector<cChara*> charas = StartWideStage(placed);
    EXPECT_EQ(charas.size(), 13u);
    cChara& s = *charas[10];
    SetTarget(*charas[11], 1, &s, 1);
    for (cChara* c : charas) ResetFlowTriggers(*c);
    RunSubStep(scene, 1);
    const cChara& w = *charas[12];
    char line[160];
    std::snprintf(line, sizeof line, "size %d, flyer %a,%a contacts %d%d%d%d", s.m_Def.m_nScale,
                  double(w.m_dX), double(w.m_dY), w.m_bContactLeft, w.m_bContactRight,
                  w.m_bContactTop, w.m_bContactBottom);
    return std::string(line);
  };
  const std::string plain = play(false);
  EXPECT_NE(plain.find("size 2,"), std::string::npos) << plain;
  EXPECT_NE(plain.find("contacts 1000"), std::string::npos) << plain;  // pushed from the left
  EXPECT_EQ(play(true), plain);
}

// A solid character's flow before the stage starts, started by another's flow operation while
// the others take their steps, warps it onto another solid character: the warp is refused and
// the box put back. The flyer beside it is pushed out and squeezed as by the plain walk, whether
// a character or the hero runs the flow operation.
TEST_F(PlayIndexTest, ARefusedWarpInAFlowStartedMidPassLeavesTheSearchExact) {
  auto play = [this](bool indexed, bool byHero) {
    UseSolidIndex(indexed);
    cEdCmd start = Command(CMD_FLOW_OP, 0);
    start = WithParams(start, {FLOWOP_START, FLOWSEL_BY_ID, 5, 2});  // by target slot 1
    CharaVector placed;
    cEdChara heroDef = Chara(0, 2, 3);
    if (byHero) heroDef.m_Flows.push_back(AlwaysFlow({start}));
    placed.push_back(heroDef);
    PlaceFarSolids(placed);
    cEdChara solid = FlyingSolid(10, 8);
    cEdCmd warp = Command(CMD_WARP, 0);
    NewMove(warp.m_pMove);
    warp.m_pMove->m_nMode = 5;  // a point relative to the character
    warp.m_pMove->m_sTargetBlockX = 5;
    warp.m_bParallel = 1;
    cEdFlow before;
    before.m_nTrigger = TRIGGER_BEFORE_STAGE_START;
    before.m_nID = 5;
    before.m_Cmds.push_back(warp);
    solid.m_Flows.push_back(before);
    placed.push_back(solid);
    placed.push_back(FlyingSolid(15, 8));
    cEdChara starter = Chara(1, 5, 12);
    starter.m_nFlyMode = 2;
    if (!byHero) starter.m_Flows.push_back(AlwaysFlow({start}));
    placed.push_back(starter);
    cEdChara flyer = Chara(1, 10, 8);
    flyer.m_nFlyMode = 2;
    placed.push_back(flyer);
    const std::vector<cChara*> charas = StartWideStage(placed);
    cHero& hero = g_Heroes.front();
    EXPECT_EQ(charas.size(), 14u);
    cChara& s = *charas[10];
    SetTarget(byHero ? static_cast<cCharaBase&>(hero) : *charas[12], 1, &s, 1);
    for (cChara* c : charas) ResetFlowTriggers(*c);
    ResetFlowTriggers(hero);
    RunSubStep(scene, 1);
    const cChara& w = *charas[13];
    char line[160];
    std::snprintf(line, sizeof line, "solid %a, flyer %a,%a contacts %d%d%d%d", double(s.m_dX),
                  double(w.m_dX), double(w.m_dY), w.m_bContactLeft, w.m_bContactRight,
                  w.m_bContactTop, w.m_bContactBottom);
    return std::string(line);
  };
  for (const bool byHero : {false, true}) {
    const std::string plain = play(false, byHero);
    EXPECT_NE(plain.find("flyer 0x1.384p+9,"), std::string::npos) << plain;  // 624.5
    EXPECT_NE(plain.find("contacts 11"), std::string::npos) << plain;        // squeezed
    EXPECT_EQ(play(true, byHero), plain) << (byHero ? "the hero" : "a character");
  }
}

}  // namespace
