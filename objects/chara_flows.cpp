/*
 * Prepares and runs a character's flows. Loop commands in each flow definition are expanded first,
 * then each flow gets a run that holds per-command durations, speeds and animation lead-ins, and
 * RebindFlowRuns keeps each run's index equal to its flow's position in chara.m_Def.m_Flows.
 * FireTriggerEx filters runs by trigger, state, group and id, then checks conditions and key
 * conditions before starting a run. Key conditions are matched from the newest step back through
 * per-test input histories, using cursors moved by frame counts. A cached trigger mask and
 * animation flag must be refreshed after any change to the runs; FireTriggerEx and
 * UpdateFlowAnimes assert this.
 */
#include "objects/chara_flows.h"

#include <algorithm>
#include <cassert>

#include "content/chara.h"
#include "content/flow.h"
#include "content/key_condition.h"
#include "flows/flow_run.h"
#include "foundation/message_box.h"
#include "foundation/play_math.h"
#include "foundation/shell_services.h"
#include "objects/chara_base.h"
#include "objects/hero.h"
#include "objects/play_units.h"
#include "play/appearance.h"
#include "play/input.h"
#include "play/play_scene.h"
#include "project/database.h"
#include "project/system_data.h"

// Set elsewhere; while nonzero, a failed loop expansion shows an error box and closes the main
// window instead of calling OutOfMemory.
std::int32_t g_bInStageSetup = 0;

namespace {

bool IsLoopCmd(const cEdCmd& cmd) {
  // ExpandLoops searches with this test. Item commands are matched by kind 24 and every other
  // command set by CMD_LOOP.
  return cmd.m_nCmdSet == CMDSET_ITEM ? cmd.m_nKind == 24 : cmd.m_nKind == CMD_LOOP;
}

// (base + per copy x copy index) in 32-bit arithmetic.
std::int32_t PerCopy(std::int32_t base, std::int32_t perCopy, std::int32_t copyIndex) {
  // The wrapping helpers keep overflow defined. Example: base 10, per copy 3, copy index 2 gives
  // 16.
  return AddWrap32(base, MulWrap32(perCopy, copyIndex));
}

// Reached through ExpandLoopsOrReport when an expansion would exceed kMaxExpandedCmds.
void ReportFlowMemoryFailure() {
  if (g_bInStageSetup) {
    ErrBoxF("メモリ不足により、ステージの初期設定に失敗しました！");
    PostErrorCloseToMainWindow();
  } else {
    OutOfMemory();
  }
}

// The circle: radius, start and end angle scaled by N, the sense turned for a character
// placed facing right, then the speed or the duration from the angle to travel.
void PrepareCircle(cCmdRun& run, const cEdMove& move, const cCharaBase& chara, int copy) {
  const std::int32_t n = g_nHitLevel;
  std::int32_t added = 0;
  if (chara.m_Def.m_nFacing == 1) {
    if (move.m_bMirrorTargetX) {
      // Only direction values 0 and 1 swap with each other; larger values are left as they are.
      if (run.m_cDir <= 1) run.m_cDir ^= 1;
      added = 180;
    }
    if (move.m_bMirrorTargetY && run.m_cDir <= 1) run.m_cDir ^= 1;
  }
  // Example: lag 5, lag per copy 4, copy 6 gives 29, which is clamped to 20, so m_nMoveArg1
  // becomes 20 * 16 * n.
  const std::int32_t radius =
      std::clamp(PerCopy(move.m_sHomingLag, move.m_sHomingLagClone, copy), 0, 20);
  run.m_nMoveArg1 = radius * 16 * n;
  run.m_nMoveArg2 =
      MulWrap32(AddWrap32(added, PerCopy(move.m_sAngle, move.m_sAngleClone, copy)), n);
  run.m_nMoveArg3 =
      MulWrap32(AddWrap32(added, PerCopy(move.m_sDistance, move.m_sDistanceClone, copy)), n);
  // The sign is chosen from the base angle and base distance, not from the per-copy values.
  // Example: angle 0, distance 90, n 2 gives a span of 180 - 0 = 180.
  const std::int32_t span = move.m_sDistance > move.m_sAngle
                                ? SubWrap32(run.m_nMoveArg3, run.m_nMoveArg2)
                                : SubWrap32(run.m_nMoveArg2, run.m_nMoveArg3);
  // Mode 0 keeps the duration and derives the speed, mode 1 keeps the speed and derives a
  // non-negative duration, and other modes change neither.
  if (move.m_nTimeMode == 0) {
    run.m_dSpeed = static_cast<double>(span) / static_cast<double>(run.m_nDuration) / g_dHitLevel;
  } else if (move.m_nTimeMode == 1) {
    const std::int32_t duration =
        TruncToInt32(static_cast<double>(span) / run.m_dSpeed / g_dHitLevel);
    run.m_nDuration = duration < 0 ? NegWrap32(duration) : duration;
  }
}

// Durations, speeds and the preparation of the command's kind.
void PrepareCmdRun(cCmdRun& run, cEdCmd& cmd, cCharaBase& chara) {
  const std::int32_t copy = chara.m_sCopyIndex;
  const std::int32_t n = g_nHitLevel;
  run.m_pCmd = &cmd;
  // Example: time 10, time per copy 0, n 2 gives 10 * 2 * 6 = 120.
  run.m_nDuration = MulWrap32(MulWrap32(PerCopy(cmd.m_sTime, cmd.m_sTimeClone, copy), n), 6);
  const cEdMove* move = cmd.m_pMove.get();
  if (move) {
    // Example: speed 30 gives 3.0 / g_dHitLevel, and the limit is scaled the same way.
    run.m_dSpeed = PerCopy(move->m_sSpeed, move->m_sSpeedClone, copy) * 0.1 / g_dHitLevel;
    if (move->m_bSpeedLimit) run.m_dMaxSpeed = move->m_sSpeedLimit * 0.1 / g_dHitLevel;
    run.m_cDir = static_cast<std::uint8_t>(move->m_nDirection);
  }
  switch (cmd.m_nKind) {
    case CMD_MOVE_LINE:
    case CMD_MOVE_GROUND:
    case CMD_MOVE_RUSH:
    case CMD_MOVE_AVOID_OFFSCREEN:
      // These kinds keep the duration from m_sTime unless the time mode asks CalcMoveTime to
      // derive it.
      if (move && move->m_nTimeMode != 0) run.CalcMoveTime(cmd, copy);
      break;
    case CMD_MOVE_CIRCLE:
      if (move) PrepareCircle(run, *move, chara, copy);
      break;
    case CMD_MOVE_HOMING:
      if (move) {
        // The homing lag is only multiplied by n, not by 16 as the circle's radius is.
        run.m_nMoveArg1 = MulWrap32(PerCopy(move->m_sHomingLag, move->m_sHomingLagClone, copy), n);
        if (move->m_nTimeMode != 0) run.CalcMoveTime(cmd, copy);
      }
      break;
    case CMD_JUMP: {
      // Parameter 2 is read as a signed 8-bit height in half blocks.
      const auto height = static_cast<std::int8_t>(CmdParam(cmd, 2));
      run.m_dSpeed = chara.JumpSpeedFromHalfBlocks(height);
      // The jump's time is written into the character's own copy of the command, where the
      // animation lead-in reads it.
      cmd.m_sTime = static_cast<std::int16_t>(chara.JumpTimeTenths(height));
      // The duration is rebuilt from the time just written, with the same formula as above.
      run.m_nDuration = MulWrap32(MulWrap32(cmd.m_sTime, n), 6);
      break;
    }
    default:
      break;
  }
}

// The lead-in of each command's animation: it starts early enough for its stop frame to
// meet the command's start, or with the flow, skipping what it cannot show.
void BuildFlowAnimes(cFlowRun& run) {
  const std::int32_t n = g_nHitLevel;
  std::int32_t waited = 0;  // T: the waiting commands' durations before command k
  for (std::size_t k = 0; k < run.m_Cmds.size(); ++k) {
    const cCmdRun& cmdRun = run.m_Cmds.data()[k];
    const cEdCmd& cmd = *cmdRun.m_pCmd;
    const int anime = cmd.m_sAnime;
    // An animation plays only when its index is positive and inside the database, and the command
    // either has no move or lets its animation play with the move.
    const bool playsAnime = anime != 0 && (!cmd.m_pMove || cmd.m_pMove->m_bAnimeWithMove) &&
                            anime > 0 && anime < static_cast<int>(g_DataBase.m_Anime.size());
    if (playsAnime) {
      std::int32_t tenths = 0;
      // Frame times are summed up to, but not including, the first locked frame. Example: times 3
      // and 4 followed by a lock give 7 tenths, a play of 42 and a lead of 42 * n.
      for (const cDbAnimeFrame& frame : g_DataBase.m_Anime.data()[anime].m_Frames) {
        if (frame.m_bLock) break;
        tenths = AddWrap32(tenths, frame.m_nTime);
      }
      const std::int32_t play = MulWrap32(tenths, 6);
      const std::int32_t lead = MulWrap32(play, n);  // G, in sub-steps
      // The hold is the command's own time times 6, truncated to 16 bits.
      const auto hold = static_cast<std::int16_t>(cmd.m_sTime * 6);
      // Jump and sword commands never stretch their stop frame.
      const std::int32_t holdFlag = cmd.m_nKind != CMD_JUMP && cmd.m_nKind != CMD_SWORD;
      std::int32_t remain = lead;
      bool full = false;
      // Walks back over the earlier non-parallel commands until their durations cover the lead.
      // Example: lead 84 with earlier durations 40 then 60 gives a remain of 44 and then -16, so
      // the animation plays in full.
      for (std::size_t j = k; j-- > 0;) {
        const cCmdRun& before = run.m_Cmds.data()[j];
        if (before.m_pCmd->m_bParallel == 1) continue;
        remain = SubWrap32(remain, before.m_nDuration);
        if (remain <= 0) {
          full = true;
          break;
        }
      }
      sFlowAnime entry;
      entry.sAnime = static_cast<std::int16_t>(anime);
      entry.sHold = hold;
      entry.bHold = holdFlag;
      if (full) {
        // Example: waited 100 and lead 84 give a start at step 16.
        entry.nStart = entry.nStart2 = SubWrap32(waited, lead);
        entry.sPlay = static_cast<std::int16_t>(play);
      } else {
        // Not enough time before the command: the part that cannot be shown is skipped. Example: n
        // 2, play 42, lead 84 and only 30 waited give a remain of 54, a skip of 27 and a play of
        // 15.
        const std::int32_t skip = std::min(remain / n, play);
        entry.sSkip = static_cast<std::int16_t>(skip);
        entry.sPlay = static_cast<std::int16_t>(play - skip);
      }
      run.m_Animes.push_back(entry);
    }
    // Parallel commands neither delay later animations nor count toward their lead.
    if (cmd.m_bParallel != 1) waited = AddWrap32(waited, cmdRun.m_nDuration);
  }
}

// The history of input test t (0 to 9 directions, 10 to 18 buttons).
const cVector<sInputRun>* History(const cInputState& input, int t) {
  const auto& group = t < kDirectionTests ? input.m_DirHistories : input.m_ButtonHistories;
  const int index = t < kDirectionTests ? t : t - kDirectionTests;
  // Returns null for a test outside its group.
  if (index < 0 || index >= static_cast<int>(group.size())) return nullptr;
  return &group.data()[index];
}

int RunCount(const cVector<sInputRun>* history) {
  // The count is capped at kHistoryLength and is 0 when there is no history.
  return history ? std::min(static_cast<int>(history->size()), kHistoryLength) : 0;
}

// Relative-to-facing conditions read left as right while the character faces left.
int SwapFacing(int test) {
  // Swaps the pairs 1 and 2, 5 and 7, and 6 and 8; every other test maps to itself.
  switch (test) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 5:
      return 7;
    case 7:
      return 5;
    case 6:
      return 8;
    case 8:
      return 6;
    default:
      return test;
  }
}

// Key conditions read the first hero's input, or input 0 when there are no heroes.
cInputState& KeyInput() { return GetInput(g_Heroes.empty() ? 0 : g_Heroes.front().m_nInput); }

}  // namespace

// ---- loops and set-up --------------------------------------------------------------------

bool ExpandLoops(CmdVector& cmds) {
  // Each pass expands only the first loop found and drops the loop command itself, so loops copied
  // inside a block are expanded in later passes.
  for (;;) {
    const auto loop = std::find_if(cmds.begin(), cmds.end(), IsLoopCmd);
    if (loop == cmds.end()) return true;
    const std::int64_t at = loop - cmds.begin();
    const std::int64_t size = static_cast<std::int64_t>(cmds.size());
    const std::int64_t count = CmdParam(*loop, 0);
    std::int64_t length = CmdParam(*loop, 1);
    // Parameter 0 is the repeat count and parameter 1 is the block length, cut to the commands
    // after the loop.
    length = std::min(length, size - at - 1);
    // The block stays once in place, so count - 1 extra copies are inserted. Example: 5 commands
    // with a loop at 1, count 3 and length 2 become c0 c2 c3 c2 c3 c2 c3 c4, which is 4 + 2 * 2 =
    // 8 commands.
    const std::int64_t copies = length > 0 ? std::max<std::int64_t>(count - 1, 0) : 0;
    // On overflow the vector keeps the passes already done and the remaining loops stay
    // unexpanded.
    if (size - 1 + copies * length > kMaxExpandedCmds) return false;
    CmdVector expanded;
    expanded.reserve(static_cast<std::size_t>(size - 1 + copies * length));
    expanded.insert(expanded.end(), std::make_move_iterator(cmds.begin()),
                    std::make_move_iterator(cmds.begin() + at));
    const auto blockBegin = cmds.begin() + at + 1;
    const auto blockEnd = blockBegin + std::max<std::int64_t>(length, 0);
    // The copies are made before the originals are moved in behind them, so they still read intact
    // commands.
    for (std::int64_t c = 0; c < copies; ++c) expanded.insert(expanded.end(), blockBegin, blockEnd);
    expanded.insert(expanded.end(), std::make_move_iterator(blockBegin),
                    std::make_move_iterator(cmds.end()));
    cmds.swap(expanded);
  }
}

bool ExpandLoopsOrReport(CmdVector& cmds) {
  if (ExpandLoops(cmds)) return true;
  ReportFlowMemoryFailure();
  return false;
}

// Without insert, loops are expanded in flows and the runs are rebuilt to the definition's size
// from position 0. With insert, copies go into the definition at index, or are appended when index
// is out of range. Either way count, the size of flows, is returned.
int SetupFlows(cCharaBase& chara, FlowVector& flows, int insert, int index) {
  FlowVector& own = chara.m_Def.m_Flows;
  const int count = static_cast<int>(flows.size());
  int first = 0;
  if (!insert) {
    for (cEdFlow& flow : flows) ExpandLoopsOrReport(flow.m_Cmds);
    chara.m_FlowRuns.clear();
    chara.m_FlowRuns.resize(own.size());
  } else {
    // The definition copy receives copies; the item's own flows are left as they are.
    FlowVector added = flows;
    for (cEdFlow& flow : added) ExpandLoopsOrReport(flow.m_Cmds);
    if (index >= 0 && index < static_cast<int>(own.size())) {
      first = index;
    } else {
      first = static_cast<int>(chara.m_FlowRuns.size());
      index = static_cast<int>(own.size());
    }
    // Inserting into own can move its flows, so the pointers held by the other runs are renewed by
    // RebindFlowRuns at the end.
    own.insert(own.begin() + index, std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
    // The new runs are placed at first, clamped to the current number of runs.
    chara.m_FlowRuns.insert(
        chara.m_FlowRuns.begin() + std::min<std::size_t>(first, chara.m_FlowRuns.size()),
        static_cast<std::size_t>(count), cFlowRun());
  }
  for (int j = 0; j < count; ++j) {
    const int at = first + j;
    // The preparation stops where either the runs or the definition's flows end.
    if (at >= static_cast<int>(chara.m_FlowRuns.size()) || at >= static_cast<int>(own.size()))
      break;
    cFlowRun& run = chara.m_FlowRuns.data()[at];
    cEdFlow& flow = own.data()[at];
    run.m_nIndex = at;
    run.PointAt(&flow);
    // The serial keys this run's one-shot animations for RemoveOneShotAnime.
    run.m_nSerial = chara.m_nFlowSerial;
    chara.m_nFlowSerial = AddWrap32(chara.m_nFlowSerial, 1);
    run.m_KeyConds.clear();
    // The run keeps pointers to the key conditions in the definition's flow, not copies of them.
    for (cEdKeyCond& cond : flow.m_KeyConds) run.m_KeyConds.push_back(&cond);
    run.m_Cmds.assign(flow.m_Cmds.size(), cCmdRun());
    for (std::size_t k = 0; k < flow.m_Cmds.size(); ++k)
      PrepareCmdRun(run.m_Cmds.data()[k], flow.m_Cmds.data()[k], chara);
    // An inserted non-repeating flow starts as if its keys were already held, so CheckKeyConds
    // needs a release before it can start.
    if (insert) run.m_nKeyEdge = flow.m_bKeyRepeat == 0 ? 1 : 0;
  }
  // Lead-ins need every command's duration, so they are built after all runs are prepared.
  for (int j = 0; j < count && first + j < static_cast<int>(chara.m_FlowRuns.size()); ++j)
    BuildFlowAnimes(chara.m_FlowRuns.data()[first + j]);
  if (insert) RebindFlowRuns(chara);
  else RefreshFlowSummary(chara);
  return count;
}

void RebindFlowRuns(cCharaBase& chara) {
  for (std::size_t i = 0; i < chara.m_FlowRuns.size(); ++i) {
    cFlowRun& run = chara.m_FlowRuns.data()[i];
    // The index follows the position, which RemoveFlow later uses to erase the matching
    // definition.
    run.m_nIndex = static_cast<std::int32_t>(i);
    run.Repoint(chara.m_Def);
  }
  RefreshFlowSummary(chara);
}

namespace {

// One bit for each trigger from 0 to 31; runs without a flow and triggers outside that range add
// nothing.
std::uint32_t TriggerMaskOf(const cCharaBase& chara) {
  std::uint32_t mask = 0;
  for (const cFlowRun& run : chara.m_FlowRuns) {
    if (!run.m_pFlow) continue;
    const int trigger = run.m_pFlow->m_nTrigger;
    if (trigger >= 0 && trigger < 32) mask |= std::uint32_t{1} << trigger;
  }
  return mask;
}

std::uint8_t HasFlowAnimes(const cCharaBase& chara) {
  for (const cFlowRun& run : chara.m_FlowRuns)
    if (!run.m_Animes.empty()) return 1;
  return 0;
}

}  // namespace

void RefreshFlowSummary(cCharaBase& chara) {
  chara.m_nFlowTriggerMask = TriggerMaskOf(chara);
  chara.m_bFlowAnimes = HasFlowAnimes(chara);
}

// Used in asserts to catch a run or the mask left stale after the flows changed.
bool FlowSummaryCurrent(const cCharaBase& chara) {
  for (const cFlowRun& run : chara.m_FlowRuns)
    if (!run.TriggerCurrent()) return false;
  return chara.m_nFlowTriggerMask == TriggerMaskOf(chara) &&
         chara.m_bFlowAnimes == HasFlowAnimes(chara);
}

void AssignFlowRuns(cCharaBase& chara, const FlowRunVector& other) {
  // The copied runs are rebound so they refer to this character's own definition.
  chara.m_FlowRuns = other;
  RebindFlowRuns(chara);
}

void RemoveFlow(cCharaBase& chara, int index) {
  if (chara.m_FlowRuns.empty()) return;
  cFlowRun& run = chara.m_FlowRuns[index];
  // The run is stopped and its one-shot animations dropped by serial before the run and its flow
  // are erased.
  run.Stop(&chara);
  chara.RemoveOneShotAnime(run.m_nSerial);
  const int at = run.m_nIndex;
  if (at >= 0 && at < static_cast<int>(chara.m_Def.m_Flows.size()))
    chara.m_Def.m_Flows.erase(chara.m_Def.m_Flows.begin() + at);
  if (at >= 0 && at < static_cast<int>(chara.m_FlowRuns.size()))
    chara.m_FlowRuns.erase(chara.m_FlowRuns.begin() + at);
  RebindFlowRuns(chara);
}

// An id of 0 removes every flow and returns 0. Otherwise only flows with that nonzero id are
// removed, and the index of the first one removed is returned, or -1 when none match.
int RemoveFlowsById(cCharaBase& chara, int id) {
  auto& runs = chara.m_FlowRuns;
  auto& flows = chara.m_Def.m_Flows;
  int first = -1;
  if (id != 0) {
    for (std::size_t i = 0; i < runs.size();) {
      cFlowRun& run = runs.data()[i];
      // Flows with id 0 never match a nonzero id.
      if (!run.m_pFlow || run.m_pFlow->m_nID == 0 || run.m_pFlow->m_nID != id) {
        ++i;
        continue;
      }
      run.Stop(&chara);
      chara.RemoveOneShotAnime(run.m_nSerial);
      if (first < 0) first = static_cast<int>(i);
      if (i < flows.size()) flows.erase(flows.begin() + static_cast<std::ptrdiff_t>(i));
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
      // The flows after it moved: the runs follow them before the walk goes on.
      RebindFlowRuns(chara);
    }
  } else {
    // Every run is stopped before the lists are cleared, and all one-shot animations go with them.
    for (cFlowRun& run : runs) run.Stop(&chara);
    runs.clear();
    flows.clear();
    chara.m_OneShotAnime.clear();
    first = 0;
  }
  RebindFlowRuns(chara);
  return first;
}

void ResetFlowTriggers(cCharaBase& chara) {
  for (cFlowRun& run : chara.m_FlowRuns) {
    // Clears each run's latch and started flag and every group's started mark, so the flows may
    // fire again.
    run.m_bTriggered = 0;
    run.m_bStarted = 0;
  }
  std::fill(chara.m_StartedGroups.begin(), chara.m_StartedGroups.end(), 0);
}

// ---- triggers ---------------------------------------------------------------------------

void cCharaBase::FireTrigger(int trigger) { FireTriggerEx(trigger, nullptr, 0); }

void cCharaBase::FireTriggerEx(int trigger, cCharaBase* partner, int id) {
  assert(FlowSummaryCurrent(*this) && "a run or the trigger mask missed a change of flows");
  // No flow waits for this trigger: nothing would happen.
  if (trigger >= 0 && trigger < 32 && (m_nFlowTriggerMask & (std::uint32_t{1} << trigger)) == 0)
    return;
  // A trigger fired from inside a command gives that command its context back.
  cFlowContextGuard keep;
  CurChara() = this;
  // The once-a-frame latch: tested first by projects from 525 to before 744, after the
  // other tests from 744 on, and not at all before 525.
  const bool latchFirst = g_SystemData.bCompatTriggerStart2 && !g_SystemData.bCompatTriggerStart;
  // When both compatibility flags are set, neither latch applies.
  const bool latchLast = !g_SystemData.bCompatTriggerStart2;
  for (std::size_t i = 0; i < m_FlowRuns.size(); ++i) {
    cFlowRun& run = m_FlowRuns.data()[i];
    if (run.m_nTrigger != trigger || !run.m_pFlow) continue;
    const cEdFlow* flow = run.m_pFlow;
    if (latchFirst) {
      if (run.m_bTriggered) continue;
      run.m_bTriggered = 1;
    }
    // Running, paused, stopped-forever or already started runs are not started again.
    if (run.m_bRunning || run.m_bPaused || run.m_bStopForever || run.m_bStarted) continue;
    const int group = FlowGroup(*flow);
    // An always-triggered flow in a nonzero group waits while its group is running or has started.
    if (trigger == TRIGGER_ALWAYS && group != 0 &&
        (m_RunningGroups[group] || m_StartedGroups[group]))
      continue;
    // Only an id of 1 or more narrows the trigger to one flow.
    if (id >= 1 && flow->m_nID != id) continue;
    if (latchLast) {
      if (run.m_bTriggered) continue;
      run.m_bTriggered = 1;
    }
    // The conditions first: the key conditions keep state of their own and are tested only
    // when the conditions hold.
    if (flow->m_bPartnerAsTarget && partner) {
      // The partner is put into the target slot while the conditions are checked. It stays there
      // when the flow starts and is replaced by the former target when the checks fail.
      const int slot = flow->m_nTargetSlot;
      cCharaBase* kept =
          slot >= 0 && slot < static_cast<int>(m_Targets.size()) ? m_Targets.data()[slot] : nullptr;
      SetTarget(*this, slot, partner, 1);
      if (!CheckFlowConditions(*this, run) || !CheckKeyConds(*this, run)) {
        SetTarget(*this, slot, kept, 1);
        continue;
      }
    } else if (!CheckFlowConditions(*this, run) || !CheckKeyConds(*this, run)) {
      continue;
    }
    // The character's own input is used when m_nControl is 0; otherwise input 0 is used.
    run.m_nFirstKey = FirstPressedKey(m_nControl == 0 ? GetInput(m_nInput) : GetInput(0));
    run.Start(this);
  }
  // Outside any command the context ends empty, as the guard found it.
}

// ---- key conditions ---------------------------------------------------------------------

int CheckKeyConds(cCharaBase& chara, cFlowRun& run) {
  // A flow without key conditions always passes.
  if (run.m_KeyConds.empty() || !run.m_pFlow) return 1;
  // Repeating flows pass on every frame that matches, and m_nKeyState lets MatchKeySequence
  // shorten the next check.
  if (run.m_pFlow->m_bKeyRepeat) {
    const int r = MatchKeySequence(chara, run);
    run.m_nKeyState = r != 0;
    return r;
  }
  run.m_nKeyState = 0;
  const int r = MatchKeySequence(chara, run);
  // Edge detection for non-repeating flows. Example: a match on the first frame returns 1 and sets
  // the edge, the same match on the next frame counts as held and returns 0, and a failed match
  // clears the edge.
  if (r == 0) {
    run.m_nKeyEdge = 0;
    return 0;
  }
  const bool held = r == 1 && run.m_nKeyEdge == 1;
  run.m_nKeyEdge = 1;
  if (held) {
    // Still held from an earlier match: no other flow of the group starts this frame either.
    const int group = FlowGroup(*run.m_pFlow);
    if (run.m_pFlow->m_nTrigger == TRIGGER_ALWAYS && group != 0) {
      chara.m_RunningGroups[group] = 1;
      chara.m_StoppedGroups[group] = 1;
      chara.m_bGroupStopped = 1;
    }
    return 0;
  }
  return 1;
}

// Run 0 is the newest run. Each cursor starts there, with nFrames set to how long that state has
// lasted so far.
void InitKeyCursors(KeyCursors& cursors, const cInputState& input) {
  for (int t = 0; t < kKeyTests; ++t) {
    const cVector<sInputRun>* history = History(input, t);
    cursors[t].nRun = 0;
    cursors[t].nFrames = RunCount(history) > 0 ? history->data()[0].nFrames : 0;
  }
}

// Moves each cursor k frames into the past, stepping into older runs. Example: runs of 5 then 8
// frames with the cursor at 5 and k = 7 give -2, which becomes 6 in the older run. Landing on
// exactly 0 also steps into the older run at its full length.
void MoveKeyCursorsBack(KeyCursors& cursors, const cInputState& input, int k) {
  for (int t = 0; t < kKeyTests; ++t) {
    const cVector<sInputRun>* history = History(input, t);
    const int runs = RunCount(history);
    sKeyCursor& c = cursors[t];
    c.nFrames = SubWrap32(c.nFrames, k);
    while (c.nFrames < 0 && c.nRun + 1 < runs) {
      ++c.nRun;
      c.nFrames = AddWrap32(c.nFrames, history->data()[c.nRun].nFrames);
    }
    if (c.nFrames == 0 && c.nRun + 1 < runs) {
      ++c.nRun;
      c.nFrames = history->data()[c.nRun].nFrames;
    }
  }
}

// Moves each cursor k frames toward the present, stepping into newer runs while the count exceeds
// the current run's length.
void MoveKeyCursorsForward(KeyCursors& cursors, const cInputState& input, int k) {
  for (int t = 0; t < kKeyTests; ++t) {
    const cVector<sInputRun>* history = History(input, t);
    const int runs = RunCount(history);
    sKeyCursor& c = cursors[t];
    c.nFrames = AddWrap32(c.nFrames, k);
    while (c.nRun < runs && c.nFrames > history->data()[c.nRun].nFrames) {
      const std::int32_t length = history->data()[c.nRun].nFrames;
      // At the newest run the cursor stays; a newest run of no frames would never let go.
      if (c.nRun == 0 && length <= 0) break;
      c.nFrames = SubWrap32(c.nFrames, length);
      if (c.nRun > 0) --c.nRun;
    }
  }
}

int MatchKeyCond(const cEdKeyCond& cond, const KeyCursors& cursors, const cInputState& input,
                 int facingLeft, std::int32_t& hold) {
  // Only as many key states as the condition holds are tested, up to kKeyTests.
  const int states = std::min(static_cast<int>(cond.m_Keys.size()), kKeyTests);
  int matches = 0, failures = 0;
  bool any = false;
  std::int32_t d = 0;
  for (int t = 0; t < states; ++t) {
    const int state = cond.m_Keys.data()[t];
    if (state == KEY_IGNORE) continue;
    int test = t;
    // For facing-relative conditions, direction tests are swapped while the character faces left.
    if (t < kDirectionTests && cond.m_bFacingRelative && facingLeft) test = SwapFacing(t);
    const cVector<sInputRun>* history = History(input, test);
    const sKeyCursor& c = cursors[test];
    bool ok = false;
    const std::int32_t f = c.nFrames;
    if (c.nRun >= 0 && c.nRun < RunCount(history)) {
      const bool on = history->data()[c.nRun].nState != 0;
      if (state == KEY_PRESSED)
        ok = on && (cond.m_bAnyDuration ? f > 0 : cond.m_sMinFrames <= f && f <= cond.m_sMaxFrames);
      else if (state == KEY_RELEASED)
        ok = !on && f >= 1;
    }
    if (!ok) {
      ++failures;
      continue;
    }
    ++matches;
    // hold is the shortest matched duration for KEYCOND_ALL and the longest for KEYCOND_ANY; for
    // other modes it is the last matched duration. Example: ALL with keys held 5 and 9 frames
    // gives 5.
    switch (cond.m_nMode) {
      case KEYCOND_ALL:
        d = any ? std::min(d, f) : f;
        break;
      case KEYCOND_ANY:
        d = any ? std::max(d, f) : f;
        break;
      default:
        d = f;
        break;
    }
    any = true;
  }
  hold = d;
  switch (cond.m_nMode) {
    case KEYCOND_ALL:
      return failures == 0;
    case KEYCOND_ANY:
      return matches >= 1;
    case KEYCOND_ONE:
      return matches == 1;
    default:
      return 0;
  }
}

// Matches the conditions from the last one, the newest, back to the first. After each match the
// cursors move back by hold frames, to the moment that step's state began, where the earlier
// condition must hold.
int MatchKeySequence(cCharaBase& chara, cFlowRun& run) {
  const int count = static_cast<int>(run.m_KeyConds.size());
  if (count == 0 || !run.m_pFlow) return 1;
  const cInputState& input = KeyInput();
  // Facing comes from the character in the current command context, or from chara when there is
  // none.
  cCharaBase* current = CurChara() ? CurChara() : &chara;
  const int facingLeft = current->m_nFacing == 0;
  const int tolerance = run.m_pFlow->m_nKeyTolerance;
  KeyCursors cursors;
  InitKeyCursors(cursors, input);
  for (int c = count - 1; c >= 0; --c) {
    const cEdKeyCond* cond = run.m_KeyConds.data()[c];
    std::int32_t hold = 0;
    if (c == count - 1) {
      if (!MatchKeyCond(*cond, cursors, input, facingLeft, hold)) return 0;
      // Once a repeating flow has matched the whole sequence, matching its last step again is
      // enough.
      if (run.m_pFlow->m_bKeyRepeat && run.m_nKeyState) return 1;
    } else if (!MatchKeyCond(*cond, cursors, input, facingLeft, hold)) {
      // Up to tolerance frames further back are tried for a step that fails at the cursor.
      if (tolerance == 0) return 0;
      bool matched = false;
      int taken = 0;
      while (taken < tolerance) {
        MoveKeyCursorsBack(cursors, input, 1);
        ++taken;
        if (MatchKeyCond(*cond, cursors, input, facingLeft, hold)) {
          matched = true;
          break;
        }
      }
      if (!matched) {
        // If nothing in the tolerance matched, the cursors go one frame past their starting point.
        // Unless the compatibility flag is set, the later step must not also hold there.
        MoveKeyCursorsForward(cursors, input, taken + 1);
        if (!MatchKeyCond(*cond, cursors, input, facingLeft, hold)) return 0;
        if (!g_SystemData.bCompatCharaFlows) {
          std::int32_t unused = 0;
          if (MatchKeyCond(*run.m_KeyConds.data()[c + 1], cursors, input, facingLeft, unused))
            return 0;
        }
      }
    }
    if (c == 0) return 1;
    MoveKeyCursorsBack(cursors, input, hold);
  }
  return 1;
}

// Tests only the current state of each key, with no durations and no facing swap; KEYCOND_ANY
// returns 1 at the first match.
int CheckKeyCond(const cEdKeyCond& cond, const cInputState& input) {
  const int states = std::min(static_cast<int>(cond.m_Keys.size()), kKeyTests);
  int matches = 0, failures = 0;
  for (int t = 0; t < states; ++t) {
    const int state = cond.m_Keys.data()[t];
    if (state == KEY_IGNORE) continue;
    const cVector<sInputRun>* history = History(input, t);
    const bool on = RunCount(history) > 0 && history->data()[0].nState != 0;
    const bool ok = (state == KEY_PRESSED && on) || (state == KEY_RELEASED && !on);
    if (ok && cond.m_nMode == KEYCOND_ANY) return 1;
    ok ? ++matches : ++failures;
  }
  switch (cond.m_nMode) {
    case KEYCOND_ALL:
      return failures == 0;
    case KEYCOND_ANY:
      return 0;
    case KEYCOND_ONE:
      return matches == 1;
    default:
      return 0;
  }
}

// Returns the first direction test whose newest run is on, or 0 when none is; test 0 being on also
// returns 0.
int FirstPressedKey(const cInputState& input) {
  for (int t = 0; t < kDirectionTests; ++t) {
    const cVector<sInputRun>* history = History(input, t);
    if (RunCount(history) > 0 && history->data()[0].nState != 0) return t;
  }
  return 0;
}

// ---- flow animations --------------------------------------------------------------------

void UpdateFlowAnimes(cCharaBase& chara) {
  assert(chara.m_bFlowAnimes == HasFlowAnimes(chara) && "the runs' animations changed unseen");
  // The flag from RefreshFlowSummary lets characters without lead-ins skip the walk.
  if (!chara.m_bFlowAnimes) return;
  for (cFlowRun& run : chara.m_FlowRuns) {
    if (!run.m_bRunning || run.m_bPaused) continue;
    for (const sFlowAnime& entry : run.m_Animes) {
      // An entry starts on the step its run reaches nStart; entries with an invalid sequence index
      // are skipped.
      if (entry.nStart != run.m_nSteps) continue;
      if (entry.sAnime < 0 || entry.sAnime >= static_cast<int>(g_AnimeSequences.size())) continue;
      cOneShotAnime& shot = chara.m_OneShotAnime.emplace_back();
      AnimeRuns runs;
      runs.push_back(g_AnimeSequences.data()[entry.sAnime]);
      shot.m_Anime.Init(runs);
      shot.m_bStart = 1;
      shot.m_nFramesLeft = entry.sPlay;
      shot.m_nHoldFrames = entry.sHold;
      // The run's serial lets RemoveOneShotAnime drop this animation when its flow is stopped or
      // removed.
      shot.m_nKey = run.m_nSerial;
      shot.m_bPaused = 0;
      shot.m_Anime.Set(0, 1);
      // A skipped lead-in is started sSkip ticks into the sequence.
      if (entry.sSkip) shot.m_Anime.AddTicks(entry.sSkip);
      // The first locked frame is lengthened by hold - 1, so the stop frame stays for the
      // command's time.
      if (entry.sHold > 1 && entry.bHold) {
        const AnimeRun& frames = shot.m_Anime.Runs().data()[0];
        for (std::size_t e = 0; e < frames.size(); ++e) {
          if (frames.data()[e].nFrame >= 0 && frames.data()[e].bLock) {
            shot.m_Anime.LengthenEntry(0, static_cast<int>(e), entry.sHold - 1);
            break;
          }
        }
      }
    }
  }
}

// ---- target slots -----------------------------------------------------------------------

void SetTarget(cCharaBase& chara, int slot, cCharaBase* object, int clear) {
  // Slots outside kTargetSlots are ignored, and a null object is accepted only when clear is set.
  if (slot < 0 || slot >= kTargetSlots) return;
  if (!clear && !object) return;
  if (chara.m_Targets.size() < static_cast<std::size_t>(kTargetSlots))
    chara.m_Targets.resize(kTargetSlots, nullptr);
  cCharaBase*& held = chara.m_Targets.data()[slot];
  const sTargetRef ref{&chara, slot};
  // The former target loses this slot's back reference before the slot changes.
  if (held) {
    auto& refs = held->m_BackRefs;
    refs.erase(std::remove(refs.begin(), refs.end(), ref), refs.end());
    held = nullptr;
  }
  if (!object) return;
  held = object;
  // The back reference is added at most once, so it stays paired with the slot.
  if (std::find(object->m_BackRefs.begin(), object->m_BackRefs.end(), ref) ==
      object->m_BackRefs.end())
    object->m_BackRefs.push_back(ref);
}
