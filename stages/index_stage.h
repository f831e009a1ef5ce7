#pragma once
// Random crowded stages that put the searches by place to work (the solid characters, the
// hits' group boxes, shots against shots), played sub-step by sub-step with the searches or
// with the plain walks of every object; the two plays of a seed must be the same. Shared by
// the tests and by the comparison program that runs many seeds.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "content/block.h"
#include "content/item.h"
#include "content/palette.h"
#include "foundation/random.h"
#include "objects/chara.h"
#include "objects/chara_flows.h"
#include "objects/hero.h"
#include "objects/play_units.h"
#include "objects/shot.h"
#include "play/hits.h"
#include "play/map_cells.h"
#include "play/play_frame.h"
#include "play/play_scene.h"
#include "play/solid_collision.h"
#include "play/stage_setup.h"
#include "project/stage.h"
#include "project/system_data.h"
#include "stages/heavy_stage.h"
#include "stages/plain_stage.h"

namespace index_stage {

// How much acts on other objects in the middle of the passes.
enum eBusy {
  kCalm = 0,
  // Characters resize, harm or change the hero's flying through target slots, summon, and
  // their defeats do the same; some shots carry an item.
  kBusy = 1,
  // Besides: every character's flow before the stage starts aims and warps onto its target,
  // and some start their target's such flow (refused warps among them); items warp the hero
  // and resize its target; kills and take-outs through target slots; the hero's own flows act
  // on others; random compatibility switches and keeping of defeated characters.
  kWide = 2,
};

inline cEdCmd WithParams(cEdCmd cmd, std::initializer_list<int> params) {
  int k = 0;
  for (const int p : params) cmd.m_Params[k++] = p;
  return cmd;
}
inline cEdCmd ItemCommand(int kind, std::initializer_list<int> params) {
  cEdCmd cmd;
  cmd.m_nKind = static_cast<std::int8_t>(kind);
  cmd.m_Params.assign(static_cast<std::size_t>(CmdParamCount(CMDSET_ITEM, kind)), 0);
  return WithParams(cmd, params);
}
inline cEdCmd Parallel(cEdCmd cmd) {
  cmd.m_bParallel = 1;
  return cmd;
}
inline cEdCmd Summon() {
  cEdCmd summon = Command(CMD_SUMMON_CHARA, 0);
  NewShot(summon.m_pShot);
  summon.m_pShot->m_nCount = 1;
  summon.m_pShot->m_nDirection = 3;
  summon.m_pShot->m_sSummonIndex = 1;
  return summon;
}
// A warp of halfBlocks half blocks in a direction, from the runner (mode 0) or from the
// character of a target slot (modes 1 to 4).
inline cEdCmd Warp(int kind, int mode, int direction, int halfBlocks) {
  cEdCmd warp = kind == CMD_WARP ? Command(CMD_WARP, 0) : ItemCommand(kind, {});
  NewMove(warp.m_pMove);
  warp.m_pMove->m_nMode = static_cast<std::int8_t>(mode);
  warp.m_pMove->m_nDirection = static_cast<std::int8_t>(direction);
  warp.m_pMove->m_sDistance = static_cast<std::int16_t>(halfBlocks);
  return warp;
}

// The flow before the stage starts that every character of a wide stage has, and that a flow
// operation starts by this id.
inline constexpr int kWarpFlowId = 5;

// Harmful shots that last and pass through what they meet; one in five carries the item.
template <class Pick>
void SetBusyShot(cEdShot& shot, Pick& pick) {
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

// Slot 1 takes the nearest character of a group; slot 0 holds the hero from the start.
template <class Pick>
cEdCmd Aim(Pick& pick) {
  return WithParams(Command(CMD_SET_TARGET, 0), {1, 2, pick(1, 3), 0, 1, 1});
}

template <class Pick>
void AddBusyFlows(cEdChara& c, Pick& pick) {
  c.m_nMaxHP = pick(1, 6);  // defeats come often
  const cEdCmd aim = Aim(pick);
  const cEdCmd resize = WithParams(Command(CMD_STATUS_OP2, 0), {2, 5, pick(1, 3)});
  const cEdCmd heroFlies = WithParams(Command(CMD_STATUS_OP2, 0), {1, 3, pick(0, 1) * 2});
  cEdCmd harm = Command(CMD_CODE, 0);
  harm.m_strText = "tg2.hp = tg2.hp - 4";
  const cEdCmd vanishGroup = WithParams(Command(CMD_VANISH, 0), {0, pick(1, 3), 1});
  switch (pick(0, 4)) {
    case 0:
      c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), aim, resize}));
      break;
    case 1:
      c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), aim, harm}));
      break;
    case 2:
      c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 5)), heroFlies}));
      break;
    case 3:
      c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(3, 8)), Summon()}));
      break;
    default:
      break;
  }
  // A defeat grows its nearest group mate, which a shot under way may then meet. A defeat
  // runs its flow for one step: the aims there are parallel, so the next command runs too.
  const cEdCmd aimMate =
      Parallel(WithParams(Command(CMD_SET_TARGET, 0), {1, 2, c.m_nGroup, 0, 1, 1}));
  const cEdCmd aimNow = Parallel(aim);
  const cEdCmd grow = WithParams(Command(CMD_STATUS_OP2, 0), {2, 5, pick(2, 4)});
  cEdFlow defeat;
  defeat.m_nTrigger = TRIGGER_DEAD;
  switch (pick(0, 6)) {
    case 6:
    case 0:
      defeat.m_Cmds.push_back(aimMate), defeat.m_Cmds.push_back(grow);
      break;
    case 1:
      defeat.m_Cmds.push_back(resize);
      break;
    case 2:
      defeat.m_Cmds.push_back(aimNow), defeat.m_Cmds.push_back(harm);
      break;
    case 3:
      defeat.m_Cmds.push_back(heroFlies);
      break;
    case 4:
      defeat.m_Cmds.push_back(Summon());
      break;
    case 5:
      if (pick(0, 9) == 0) defeat.m_Cmds.push_back(vanishGroup);
      break;
    default:
      break;
  }
  if (!defeat.m_Cmds.empty()) c.m_Flows.push_back(defeat);
}

// The commands of a wide stage that act on the character of target slot 1, after an aim.
template <class Pick>
cEdCmd ActOnTarget(Pick& pick) {
  switch (pick(0, 5)) {
    case 0:  // its flow before the stage starts: a warp onto its own target
      return WithParams(Command(CMD_FLOW_OP, 0), {FLOWOP_START, FLOWSEL_BY_ID, kWarpFlowId, 2});
    case 1: {
      cEdCmd kill = Command(CMD_CODE, 0);
      kill.m_strText = "tg2.hp = 0";
      return kill;
    }
    case 2:
      return WithParams(Command(CMD_STATUS_OP2, 0), {2, 0, 1});  // taken out of play
    case 3:
      return WithParams(Command(CMD_STATUS_OP2, 0), {2, 5, pick(1, 3)});
    case 4:
      return WithParams(Command(CMD_GET_ITEM, 0), {0, 2});  // the warping item
    default:
      return Warp(CMD_WARP, 2, pick(0, 9), pick(0, 4));  // onto the target
  }
}

template <class Pick>
void AddWideFlows(cEdChara& c, Pick& pick) {
  cEdFlow before;
  before.m_nTrigger = TRIGGER_BEFORE_STAGE_START;
  before.m_nID = kWarpFlowId;
  before.m_Cmds.push_back(Parallel(Aim(pick)));
  before.m_Cmds.push_back(Parallel(Warp(CMD_WARP, 2, pick(0, 9), pick(0, 2))));
  c.m_Flows.push_back(before);
  const cEdCmd start =
      WithParams(Command(CMD_FLOW_OP, 0), {FLOWOP_START, FLOWSEL_BY_ID, kWarpFlowId, 2});
  if (pick(0, 2) == 0)
    c.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), Parallel(Aim(pick)), start}));
  if (pick(0, 2) == 0)
    c.m_Flows.push_back(
        AlwaysFlow({Command(CMD_WAIT, pick(1, 4)), Parallel(Aim(pick)), ActOnTarget(pick)}));
  if (pick(0, 3) == 0) {  // a defeat that acts on its target at once
    cEdFlow defeat;
    defeat.m_nTrigger = TRIGGER_DEAD;
    defeat.m_Cmds.push_back(Parallel(Aim(pick)));
    defeat.m_Cmds.push_back(ActOnTarget(pick));
    c.m_Flows.push_back(defeat);
  }
}

// A stage of 60 x 15 cells from the seed: a floor, scattered blocks, and characters packed
// close (a third of them solid, moving along lines or the ground, jumping, shooting shots that
// break on each other) in three groups that harm each other, with what busy adds.
inline void BuildStage(unsigned seed, int busy) {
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
    if (busy >= kWide) AddWideFlows(c, pick);
    placed.push_back(c);
  }
  if (busy >= kWide) {
    // The hero's own flows act on others; some switches of older editors, and the keeping of
    // defeated characters, at random.
    placed[0].m_Flows.push_back(
        AlwaysFlow({Command(CMD_WAIT, pick(1, 3)), Parallel(Aim(pick)), ActOnTarget(pick)}));
    for (std::int32_t* flag : {&g_SystemData.bCompatWarp, &g_SystemData.bCompatSolidPush,
                               &g_SystemData.bCompatSolidPush2, &g_SystemData.bCompatFlyMode,
                               &g_SystemData.bCompatTriggerStart, &g_SystemData.bCompatCharaFlows,
                               &g_SystemData.m_bClearEndsFrame})
      *flag = pick(0, 1);
  }
  g_Stage.m_PlacedCharas = placed;
  if (busy) {
    // Every character takes part in the hits, and is open to the next hit at once.
    g_Stage.m_bHitOnlyActive = 0;
    g_Stage.m_nCharaInvincible = 0;
    // What the summons make, and the items the shots carry and the characters take.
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
    // The hero warps, then resizes the character it aims at.
    cEdItem warping;
    warping.m_sGraphic = 1;
    warping.m_Cmds.push_back(Warp(5, 0, pick(0, 9), pick(1, 6)));
    warping.m_Cmds.push_back(ItemCommand(8, {2, 5, pick(1, 3)}));
    g_CommonPalette.m_Items = ItemVector{cEdItem(), item, warping};
  }
}

// A floor, and a block now and then above it.
inline void Floor(unsigned seed) {
  std::mt19937 rng(seed + 1000);
  auto put = [](int column, int row) {
    cEdBlock block;
    block.m_sGraphic = 1;
    block.m_nHitMode = static_cast<std::uint8_t>(BLOCK_HIT_SOLID);
    SetMapCellBlock(*MapCellAtBlock(column, row), block);
  };
  for (int column = 0; column < 60; ++column) {
    put(column, 14);
    if (rng() % 6 == 0) put(column, static_cast<int>(4 + rng() % 9));
  }
}

// Every object after every sub-step of the frames played, and how often objects touched
// solid characters and rode them.
struct sPlay {
  std::vector<std::string> lines;
  int touches = 0, rides = 0, shots = 0, charas = 0;
};

// Plays the stage of the seed in the scene (set up at speed level 10 from g_Stage as it is
// besides what the stage sets) with the searches or the plain walks.
inline sPlay Play(cPlayScene& scene, unsigned seed, bool indexed, int frames, int busy) {
  UseSolidIndex(indexed);
  UseHitIndex(indexed);
  RandSeed(seed);
  BuildStage(seed, busy);
  g_Stage.m_nSpeedLevel = 10;
  g_StageCopy.TakePlayData(g_Stage);
  SetStage(0, 1);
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
      std::string line =
          std::to_string(frame) + "." + std::to_string(c) + ":" + std::to_string(ends);
      for (const cChara& o : g_CharaList) {
        std::snprintf(buffer, sizeof buffer, " %d(%a,%a,%a,%a)%d%d%d%d r%d/%d hp%d f%d",
                      o.m_nNumber, double(o.m_dX), double(o.m_dY), o.m_dVX, o.m_dVY,
                      o.m_bContactLeft, o.m_bContactRight, o.m_bContactTop, o.m_bContactBottom,
                      o.m_bRiding, o.m_nRiddenNumber, o.m_HP.m_nValue, o.m_bFinished);
        line += buffer;
        play.touches += o.m_bContactLeft + o.m_bContactRight + o.m_bContactTop + o.m_bContactBottom;
        play.rides += o.m_bRiding != 0;
      }
      std::snprintf(buffer, sizeof buffer, " h(%a,%a)%d,%d", double(hero.m_dX), double(hero.m_dY),
                    hero.m_Def.m_nScale, hero.m_Def.m_nFlyMode);
      line += buffer;
      for (const cShot& s : scene.m_ShotList) {
        std::snprintf(buffer, sizeof buffer, " s%d(%a,%a)", s.m_nNumber, double(s.m_dX),
                      double(s.m_dY));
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

}  // namespace index_stage
