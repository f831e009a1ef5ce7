// The searches by place (solid characters, group boxes, shots against shots) against the plain
// walks of every object: random crowded stages played both ways give the same sub-steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/heavy_stage.h"
#include "content/item.h"
#include "content/palette.h"
#include "foundation/random.h"
#include "objects/chara_flows.h"
#include "objects/play_units.h"
#include "play/hits.h"
#include "play/play_frame.h"
#include "play/solid_collision.h"
#include "stage_fixture.h"

namespace {

class PlayIndexTest : public cStageFixture {
 protected:
  void TearDown() override {
    UseSolidIndex(true);
    UseHitIndex(true);
    cStageFixture::TearDown();
  }
  cRestore<cPalette> palette{g_CommonPalette};

  // A stage of 60 x 15 cells from the seed: a floor, scattered blocks, and characters packed
  // close (a third of them solid, moving along lines or the ground, jumping, shooting shots
  // that break on each other) in three groups that harm each other. A busy stage adds commands
  // that act on other objects in the middle of the passes and the hits: characters that resize
  // their nearest neighbour through a target slot, change the hero's flying, take another's HP
  // by code or summon characters, and defeats that do the same or take a group out of play;
  // some shots carry an item that resizes the hero or changes its flying where they hit.
  static void BuildStage(unsigned seed, bool busy = false) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    g_Stage.m_nWidth = 60;
    g_Stage.m_nScrollExtraX = 60 * 32;
    CharaVector placed;
    cEdChara hero = Chara(0, 2, 3);
    placed.push_back(hero);
    for (int i = 0; i < 90; ++i) {
      cEdChara c = Chara(1, pick(0, 59), pick(1, 12));
      c.m_nGroup = static_cast<std::uint8_t>(pick(1, 3));
      c.m_bNoHitBox = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 1 : 0);
      c.m_nFlyMode = static_cast<std::uint8_t>(pick(0, 1) * 2);
      c.m_nActiveRange = 3;
      c.m_nMaxHP = pick(1, 30);
      c.m_nPower = pick(0, 2);
      cEdCmd move = Command(c.m_nFlyMode != 0 ? CMD_MOVE_LINE : CMD_MOVE_GROUND, pick(3, 20));
      NewMove(move.m_pMove);
      move.m_pMove->m_sSpeed = static_cast<std::int16_t>(pick(2, 30));
      move.m_pMove->m_nDirection = static_cast<std::int8_t>(pick(0, 9));
      cEdCmd turn = Command(CMD_TURN, 1);
      cEdCmd jump = Command(CMD_JUMP, 1);
      cEdCmd shoot = Command(CMD_SHOT, 1);
      NewShot(shoot.m_pShot);
      shoot.m_pShot->m_nCount = 1;
      shoot.m_pShot->m_sSpeed = static_cast<std::int16_t>(pick(5, 40));
      shoot.m_pShot->m_sGraphic = 1;
      shoot.m_pShot->m_bLifetime = 1;
      shoot.m_pShot->m_sLifetime = 30;
      shoot.m_pShot->m_nPower = pick(0, 1);
      shoot.m_pShot->m_byReserved47 = static_cast<std::int8_t>(pick(0, 1));
      shoot.m_pShot->m_nVanishValue = static_cast<std::int8_t>(pick(0, 3));
      // The flow keeps a copy of the shot: a busy stage sets its shots before.
      if (busy) SetBusyShot(*shoot.m_pShot, pick);
      c.m_Flows.push_back(AlwaysFlow({move, turn}));
      c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 10)), shoot}));
      if (c.m_nFlyMode == 0) c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(5, 20)), jump}));
      if (busy) AddBusyFlows(c, pick);
      placed.push_back(c);
    }
    g_Stage.m_PlacedCharas = placed;
    if (busy) {
      // Every character takes part in the hits, and is open to the next hit at once.
      g_Stage.m_bHitOnlyActive = 0;
      g_Stage.m_nCharaInvincible = 0;
      // What the summons make, and the item some shots carry.
      cEdChara summoned = Chara(1, 0, 0);
      summoned.m_nGroup = 2;
      summoned.m_bNoHitBox = 1;
      summoned.m_nFlyMode = 2;
      summoned.m_nMaxHP = 5;
      summoned.m_nActiveRange = 3;
      g_CommonPalette.m_Charas = CharaVector{cEdChara(), summoned};
      cEdItem item;
      item.m_sGraphic = 1;
      item.m_Cmds.push_back(ItemCommand(8, {0, 5, pick(1, 2)}));
      item.m_Cmds.push_back(ItemCommand(8, {0, 3, pick(0, 1) * 2}));
      g_CommonPalette.m_Items = ItemVector{cEdItem(), item};
    }
  }

  static cEdCmd WithParams(cEdCmd cmd, std::initializer_list<int> params) {
    int k = 0;
    for (const int p : params) cmd.m_Params[k++] = p;
    return cmd;
  }
  static cEdCmd ItemCommand(int kind, std::initializer_list<int> params) {
    cEdCmd cmd;
    cmd.m_nKind = static_cast<std::int8_t>(kind);
    cmd.m_Params.assign(static_cast<std::size_t>(CmdParamCount(CMDSET_ITEM, kind)), 0);
    return WithParams(cmd, params);
  }
  static cEdCmd Summon() {
    cEdCmd summon = Command(CMD_SUMMON_CHARA, 0);
    NewShot(summon.m_pShot);
    summon.m_pShot->m_nCount = 1;
    summon.m_pShot->m_nDirection = 3;
    summon.m_pShot->m_sSummonIndex = 1;
    return summon;
  }
  // Harmful shots that last and pass through what they meet; one in five carries the item.
  template <class Pick>
  static void SetBusyShot(cEdShot& shot, Pick& pick) {
    shot.m_nPower = pick(1, 2);
    shot.m_sLifetime = 90;
    shot.m_nCount = static_cast<std::int8_t>(pick(1, 3));
    shot.m_nDirection = static_cast<std::int8_t>(pick(0, 9));
    shot.m_nSizeFactor = static_cast<std::int8_t>(pick(2, 4));
    if (pick(0, 4) == 0) {
      shot.m_nItemPalette = PALETTE_COMMON;
      shot.m_sItemIndex = 1;
    }
  }
  template <class Pick>
  static void AddBusyFlows(cEdChara& c, Pick& pick) {
    c.m_nMaxHP = pick(1, 6);  // defeats come often
    // Slot 1 takes the nearest character of a group; slot 0 holds the hero from the start.
    const cEdCmd aim = WithParams(Command(CMD_SET_TARGET, 0), {1, 2, pick(1, 3), 0, 1, 1});
    const cEdCmd resize = WithParams(Command(CMD_STATUS_OP2, 0), {2, 5, pick(1, 3)});
    const cEdCmd heroFlies = WithParams(Command(CMD_STATUS_OP2, 0), {1, 3, pick(0, 1) * 2});
    cEdCmd harm = Command(CMD_CODE, 0);
    harm.m_strText = "tg2.hp = tg2.hp - 4";
    const cEdCmd vanishGroup = WithParams(Command(CMD_VANISH, 0), {0, pick(1, 3), 1});
    switch (pick(0, 4)) {
      case 0: c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), aim, resize})); break;
      case 1: c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), aim, harm})); break;
      case 2: c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 5)), heroFlies})); break;
      case 3: c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(3, 8)), Summon()})); break;
      default: break;
    }
    // A defeat grows its nearest group mate, which a shot under way may then meet. A defeat
    // runs its flow for one step: the aims there are parallel, so the next command runs too.
    cEdCmd aimMate = WithParams(Command(CMD_SET_TARGET, 0), {1, 2, c.m_nGroup, 0, 1, 1});
    aimMate.m_bParallel = 1;
    cEdCmd aimNow = aim;
    aimNow.m_bParallel = 1;
    const cEdCmd grow = WithParams(Command(CMD_STATUS_OP2, 0), {2, 5, pick(2, 4)});
    cEdFlow defeat;
    defeat.m_nTrigger = TRIGGER_DEAD;
    switch (pick(0, 6)) {
      case 6:
      case 0: defeat.m_Cmds.push_back(aimMate), defeat.m_Cmds.push_back(grow); break;
      case 1: defeat.m_Cmds.push_back(resize); break;
      case 2: defeat.m_Cmds.push_back(aimNow), defeat.m_Cmds.push_back(harm); break;
      case 3: defeat.m_Cmds.push_back(heroFlies); break;
      case 4: defeat.m_Cmds.push_back(Summon()); break;
      case 5: if (pick(0, 9) == 0) defeat.m_Cmds.push_back(vanishGroup); break;
      default: break;
    }
    if (!defeat.m_Cmds.empty()) c.m_Flows.push_back(defeat);
  }

  void Floor(unsigned seed) {
    std::mt19937 rng(seed + 1000);
    for (int column = 0; column < 60; ++column) {
      Put(column, 14, BLOCK_HIT_SOLID);
      if (rng() % 6 == 0) Put(column, static_cast<int>(4 + rng() % 9), BLOCK_HIT_SOLID);
    }
  }

  // Every object after every sub-step of the frames played, and how often objects touched
  // solid characters and rode them.
  struct sPlay {
    std::vector<std::string> lines;
    int touches = 0, rides = 0, shots = 0, charas = 0;
  };
  sPlay Play(unsigned seed, bool indexed, int frames, bool busy = false) {
    UseSolidIndex(indexed);
    UseHitIndex(indexed);
    RandSeed(seed);
    BuildStage(seed, busy);
    SetUpStage(10);
    Floor(seed);
    cHero& hero = g_Heroes.front();
    hero.SetUpFromDef(0, g_Stage.m_PlacedCharas[0], (2 + 10) * 32, (3 + 10) * 32, 0);
    scene.m_nPhase = PLAYPHASE_PLAY;
    sPlay play;
    char buffer[256];
    for (int frame = 0; frame < frames; ++frame) {
      hero.m_bFinished = 0;
      hero.m_HP.m_nValue = 10;
      for (cChara& chara : g_CharaList)
        if (!chara.m_bFinished) ResetFlowTriggers(chara);
      for (int c = 1; c <= g_nHitLevel; ++c) {
        const int ends = RunSubStep(scene, c);
        std::string line = std::to_string(frame) + "." + std::to_string(c) + ":" +
                           std::to_string(ends);
        for (const cChara& o : g_CharaList) {
          std::snprintf(buffer, sizeof buffer, " %d(%a,%a,%a,%a)%d%d%d%d r%d/%d hp%d f%d",
                        o.m_nNumber, double(o.m_dX), double(o.m_dY), o.m_dVX, o.m_dVY, o.m_bContactLeft,
                        o.m_bContactRight, o.m_bContactTop, o.m_bContactBottom, o.m_bRiding,
                        o.m_nRiddenNumber, o.m_HP.m_nValue, o.m_bFinished);
          line += buffer;
          play.touches += o.m_bContactLeft + o.m_bContactRight + o.m_bContactTop +
                          o.m_bContactBottom;
          play.rides += o.m_bRiding != 0;
        }
        std::snprintf(buffer, sizeof buffer, " h(%a,%a)%d,%d", double(hero.m_dX), double(hero.m_dY),
                      hero.m_Def.m_nScale, hero.m_Def.m_nFlyMode);
        line += buffer;
        for (const cShot& s : scene.m_ShotList) {
          std::snprintf(buffer, sizeof buffer, " s%d(%a,%a)", s.m_nNumber, double(s.m_dX), double(s.m_dY));
          line += buffer;
        }
        play.shots += static_cast<int>(scene.m_ShotList.size());
        play.charas += static_cast<int>(g_CharaList.size());
        play.lines.push_back(line);
        if (ends) break;
      }
    }
    return play;
  }

  // Plays 40 frames of the stage with the plain walks and with the searches, expects the same
  // sub-steps, and gives the plain play.
  sPlay PlayBothWays(unsigned seed, bool busy) {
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
  for (unsigned seed = 1; seed <= 5; ++seed) {
    const sPlay plain = PlayBothWays(seed, false);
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
  for (unsigned seed = 30; seed <= 39; ++seed) {
    const sPlay plain = PlayBothWays(seed, true);
    EXPECT_GT(plain.touches, 100) << seed;
    EXPECT_GT(plain.shots, 300) << seed;
  }
}

// A character that is not solid doubles the size of a solid one through its target slot while
// the others take their steps: the flyer beside it is pushed out as by the plain walk.
TEST_F(PlayIndexTest, ACommandResizingAnotherSolidCharacterIsSeenByTheNextPush) {
  auto play = [this](bool indexed) {
    UseSolidIndex(indexed);
    CharaVector placed;
    placed.push_back(Chara(0, 2, 3));
    for (int i = 0; i < 10; ++i) {  // far away, enough to be searched by place
      cEdChara far = Chara(1, 40 + i, 3);
      far.m_bNoHitBox = 1;
      far.m_nFlyMode = 2;
      placed.push_back(far);
    }
    cEdChara solid = Chara(1, 10, 8);
    solid.m_bNoHitBox = 1;
    solid.m_nFlyMode = 2;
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
    g_Stage.m_nWidth = 60;
    g_Stage.m_nScrollExtraX = 60 * 32;
    g_Stage.m_PlacedCharas = placed;
    SetUpStage(1);
    cHero& hero = g_Heroes.front();
    hero.SetUpFromDef(0, g_Stage.m_PlacedCharas[0], (2 + 10) * 32, (3 + 10) * 32, 0);
    scene.m_nPhase = PLAYPHASE_PLAY;
    std::vector<cChara*> charas;
    for (cChara& c : g_CharaList) charas.push_back(&c);
    EXPECT_EQ(charas.size(), 13u);
    cChara& s = *charas[10];
    SetTarget(*charas[11], 1, &s, 1);
    for (cChara* c : charas) ResetFlowTriggers(*c);
    RunSubStep(scene, 1);
    const cChara& w = *charas[12];
    char line[160];
    std::snprintf(line, sizeof line, "size %d, flyer %a,%a contacts %d%d%d%d", s.m_Def.m_nScale,
                  double(w.m_dX), double(w.m_dY), w.m_bContactLeft, w.m_bContactRight, w.m_bContactTop,
                  w.m_bContactBottom);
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
    for (int i = 0; i < 10; ++i) {  // far away, enough to be searched by place
      cEdChara far = Chara(1, 40 + i, 3);
      far.m_bNoHitBox = 1;
      far.m_nFlyMode = 2;
      placed.push_back(far);
    }
    cEdChara solid = Chara(1, 10, 8);
    solid.m_bNoHitBox = 1;
    solid.m_nFlyMode = 2;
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
    cEdChara other = Chara(1, 15, 8);
    other.m_bNoHitBox = 1;
    other.m_nFlyMode = 2;
    placed.push_back(other);
    cEdChara starter = Chara(1, 5, 12);
    starter.m_nFlyMode = 2;
    if (!byHero) starter.m_Flows.push_back(AlwaysFlow({start}));
    placed.push_back(starter);
    cEdChara flyer = Chara(1, 10, 8);
    flyer.m_nFlyMode = 2;
    placed.push_back(flyer);
    g_Stage.m_nWidth = 60;
    g_Stage.m_nScrollExtraX = 60 * 32;
    g_Stage.m_PlacedCharas = placed;
    SetUpStage(1);
    cHero& hero = g_Heroes.front();
    hero.SetUpFromDef(0, g_Stage.m_PlacedCharas[0], (2 + 10) * 32, (3 + 10) * 32, 0);
    scene.m_nPhase = PLAYPHASE_PLAY;
    std::vector<cChara*> charas;
    for (cChara& c : g_CharaList) charas.push_back(&c);
    EXPECT_EQ(charas.size(), 14u);
    cChara& s = *charas[10];
    SetTarget(byHero ? static_cast<cCharaBase&>(hero) : *charas[12], 1, &s, 1);
    for (cChara* c : charas) ResetFlowTriggers(*c);
    ResetFlowTriggers(hero);
    RunSubStep(scene, 1);
    const cChara& w = *charas[13];
    char line[160];
    std::snprintf(line, sizeof line, "solid %a, flyer %a,%a contacts %d%d%d%d",
                  double(s.m_dX), double(w.m_dX), double(w.m_dY), w.m_bContactLeft, w.m_bContactRight, w.m_bContactTop,
                  w.m_bContactBottom);
    return std::string(line);
  };
  for (const bool byHero : {false, true}) {
    const std::string plain = play(false, byHero);
    EXPECT_NE(plain.find("flyer 0x1.384p+9,"), std::string::npos) << plain;  // 624.5
    EXPECT_NE(plain.find("contacts 11"), std::string::npos) << plain;      // squeezed
    EXPECT_EQ(play(true, byHero), plain) << (byHero ? "the hero" : "a character");
  }
}

}  // namespace
