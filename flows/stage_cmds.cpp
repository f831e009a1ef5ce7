/*
 * Carries out stage-level event commands against the play scene and the acting character: ending a
 * stage and choosing what comes next, timed waits and text messages, warps, target links, status
 * switches, taking characters and shots out of play, and item pickup. Each Exec function reads its
 * numbered parameters through Param, so a command saved with fewer parameters behaves as if the
 * missing ones were 0. Waits and stopping messages push an entry onto the scene's message list and
 * then block in the pause sub-loop until it is served. Removals all go through TakeOutOfPlay and
 * RemoveShot. Item pickup keeps a file-wide nesting depth, so item commands that acquire further
 * items cannot recurse without limit.
 */
#include "flows/stage_cmds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "content/command.h"
#include "content/move.h"
#include "content/palette.h"
#include "foundation/message_box.h"
#include "foundation/path_utils.h"
#include "foundation/play_math.h"
#include "foundation/report.h"
#include "foundation/thread.h"
#include "media/sound.h"
#include "objects/aim.h"
#include "objects/chara.h"
#include "objects/chara_base.h"
#include "objects/chara_flows.h"
#include "objects/hero.h"
#include "objects/shot.h"
#include "play/block_collision.h"
#include "play/message.h"
#include "play/play_scene.h"
#include "play/scroll_axis.h"
#include "play/sub_loops.h"
#include "project/play_data.h"
#include "project/stage.h"
#include "project/system_data.h"
#include "project/world_map.h"

namespace {

// The scale for each axis of a diagonal step, so that the path travelled is d long: d = 32 moves
// about 22.63 on each axis.
const double kDiagonal = 1.0 / std::sqrt(2.0);

// Any index at or past the end of the command's parameters reads as 0.
int Param(const cEdCmd& cmd, int n) {
  return n < static_cast<int>(cmd.m_Params.size()) ? cmd.m_Params.data()[n] : 0;
}

// The hero is the first entry of g_Heroes; callers must handle the null returned when the list is
// empty.
cHero* Hero() { return g_Heroes.empty() ? nullptr : &g_Heroes.front(); }

// A slot outside the target list gives null; a slot inside it may still hold null, so callers test
// the result either way.
cCharaBase* TargetSlot(const cCharaBase& chara, int slot) {
  if (slot < 0 || slot >= static_cast<int>(chara.m_Targets.size())) return nullptr;
  return chara.m_Targets.data()[slot];
}

// A group number outside the scene's groups gives null, and callers then skip the group.
cList<cCharaBase*>* CharaGroup(cPlayScene& scene, int group) {
  if (group < 0 || group >= static_cast<int>(scene.m_CharaGroup.size())) return nullptr;
  return &scene.m_CharaGroup[group];
}

cList<cShot*>* ShotGroup(cPlayScene& scene, int group) {
  if (group < 0 || group >= static_cast<int>(scene.m_ShotGroup.size())) return nullptr;
  return &scene.m_ShotGroup[group];
}

// A character runs (present, and let by its switches); the hero and shots while present.
bool IsActive(const cCharaBase& c) {
  if (const auto* chara = dynamic_cast<const cChara*>(&c)) return chara->m_bActivated != 0;
  return c.m_bPresent != 0;
}

// A computer character is asked to go, the player's loses its HP; another object than the
// executing one is defeated in the same frame.
void TakeOutOfPlay(cCharaBase& object, const cCharaBase* executing) {
  // A control value other than 0 or 1 leaves the object unchanged, but the defeat check is still
  // raised whenever the object is not the executing one.
  if (object.m_nControl == 1)
    object.m_bRemoveReq = 1;
  else if (object.m_nControl == 0)
    object.m_HP.m_nValue = 0;
  if (&object != executing && g_pPlayScene) g_pPlayScene->m_bCheckDefeats = 1;
}

// Once the attack hits of the frame were tested a shot only gets its removal request; before,
// it goes at once.
void RemoveShot(cShot& shot) {
  cPlayScene* scene = g_pPlayScene;
  if (!scene) return;
  if (scene->m_bHitsDone) {
    MarkShotForRemoval(shot);
    return;
  }
  // Before the hit tests the shot is erased from the scene's shot list straight away.
  EraseShotAt(scene->m_ShotList, shot);
}

// A character moved along a direction code by d pixels (the diagonals by d / sqrt 2 each way).
void MoveByCode(cCharaBase& c, int code, double d) {
  const double k = d * kDiagonal;
  auto moveX = [&c](double dx) {
    c.SetX(c.m_dX + dx);
    c.OnPosChangedX();
  };
  auto moveY = [&c](double dy) {
    c.SetY(c.m_dY + dy);
    c.OnPosChangedY();
  };
  // Codes 2 and 3 move left and right, 6 and 7 up and down, and 8 to 11 move diagonally; any other
  // code does nothing. Each axis calls its change notification right after being set, so code 9
  // with d = 16 gives x - 11.31 and then y + 11.31.
  switch (code) {
    case 2: moveX(-d); break;
    case 3: moveX(d); break;
    case 6: moveY(-d); break;
    case 7: moveY(d); break;
    case 8: moveX(-k), moveY(-k); break;
    case 9: moveX(-k), moveY(k); break;
    case 10: moveX(k), moveY(-k); break;
    case 11: moveX(k), moveY(k); break;
    default: break;
  }
}

// s_nItemDepth counts the ExecGetItem calls now running; s_bItemDepthReported limits the depth
// report to one until ResetItemDepthReport clears it.
int s_nItemDepth = 0;
bool s_bItemDepthReported = false;

}  // namespace

// Parameter 0 chooses what follows the stage: 0 the next part (a wrapping add), 1 the part given
// in parameter 1, 2 this part with the stage file named by the text, and 3 part 0. Any other value
// leaves the scene's choice untouched. Parameters 2–4 set the world map position and 5–8 the start
// position. The function always returns 1.
int ExecStageClear(cCharaBase* /*chara*/, cEdCmd& cmd) {
  cPlayScene* scene = g_pPlayScene;
  cPlayData& play = g_PlayData;
  if (scene) {
    switch (Param(cmd, 0)) {
      case 0:
        scene->m_nNextPart = AddWrap32(play.m_nPartNo, 1);
        scene->m_strNextStage.clear();
        break;
      case 1:
        scene->m_nNextPart = Param(cmd, 1);
        scene->m_strNextStage.clear();
        break;
      case 2:
        scene->m_nNextPart = play.m_nPartNo;
        scene->m_strNextStage.clear();
        if (cmd.m_strText.empty()) {
          ErrBoxF("ステージファイル %s が不正です。\nステージファイルとして認識できません。", "");
        } else {
          std::string name = cmd.m_strText;
          StripExtStr(name);
          // The stored name is the text without its extension, followed by a single dot.
          scene->m_strNextStage = name + ".";
        }
        break;
      case 3:
        scene->m_nNextPart = 0;
        scene->m_strNextStage.clear();
        break;
      default:
        break;
    }
  }
  // The map coordinates are clamped only from above; a negative parameter is stored unchanged.
  if (Param(cmd, 2)) {
    // A map size at the bottom of the range wraps its last place, as the map's own clamp does.
    play.m_nMapX = std::min(Param(cmd, 3), SubWrap32(g_WorldMap.m_nWidth, 1));
    play.m_nMapY = std::min(Param(cmd, 4), SubWrap32(g_WorldMap.m_nHeight, 1));
    play.m_nMapDir = 0;
  }
  if (Param(cmd, 5)) {
    play.m_bStartPos = 1;
    play.m_nStartX = Param(cmd, 6);
    play.m_nStartY = Param(cmd, 7);
    const int facing = Param(cmd, 8);
    const cHero* hero = Hero();
    // A facing of 2 copies the hero's current facing, or 0 when there is no hero; any other value
    // is stored as given.
    play.m_nStartDir = facing == 2 ? (hero ? hero->m_nFacing : 0) : facing;
  } else {
    play.m_bStartPos = 0;
  }
  return 1;
}

void ExecGameWait(cCharaBase* /*chara*/, cEdCmd& cmd) {
  cPlayScene* scene = g_pPlayScene;
  if (!scene) return;
  // Parameter 0 is multiplied by 6 to give frames: 10 gives a wait of 60 frames.
  const int frames = MulWrap32(Param(cmd, 0), 6);
  const cMessage* wait = &scene->m_MessageList.emplace_back(
      MESSAGE_WAIT, "", 0, 0, 0, MSGPOS_SCREEN_CENTRE, 0, 0, 0, 0, 0, 1, 2, frames, 1, 0, 0, 0, 0,
      0, 0, 0, 0);
  scene->m_MsgWait.Set(0, 0, frames, 0);
  // This blocks in the pause sub-loop until the message loop has served the wait.
  RunSubLoop(thPause, MessageLoopThread);
  // The sub-loop may have changed the list, so the wait entry is popped only when it is still the
  // last one; otherwise nothing is removed.
  if (!scene->m_MessageList.empty() && &scene->m_MessageList.back() == wait)
    scene->m_MessageList.pop_back();
}

// With an id (parameters 12 and 13), a message already showing that id is either closed (parameter
// 15) or replaced. Its drawing surface is kept when the new text measures the same size. A close
// request that finds no message, or that carries no id, does nothing. A stopping message
// (parameter 8) blocks until it is served and is then removed; a non-stopping one stays in the
// list.
void ExecMessage(cCharaBase* chara, cEdCmd& cmd, int continued) {
  cPlayScene* scene = g_pPlayScene;
  if (!scene || scene->m_bQuit.load()) return;
  cList<cMessage>& list = scene->m_MessageList;
  const int hasId = Param(cmd, 12), id = Param(cmd, 13), close = Param(cmd, 15);
  cMessage* reuse = nullptr;
  auto insertAt = list.end();
  if (hasId) {
    auto found = std::find_if(list.begin(), list.end(),
                              [id](const cMessage& m) { return m.m_bHasId && m.m_nId == id; });
    if (found != list.end()) {
      if (close) {
        found->RemoveSurface();
        list.erase(found);
        return;
      }
      std::string text = cmd.m_strText;
      if (Param(cmd, 9)) ExpandMessageCodes(text);
      int w = 0, h = 0;
      MeasureMessageText(text, w, h);
      if (w == found->m_nWidth && h == found->m_nHeight && found->m_pSurface) {
        reuse = &*found;
      } else {
        found->RemoveSurface();
        // The replacement goes where the old message stood, so the list keeps its order.
        insertAt = list.erase(found);
      }
    } else if (close) {
      return;
    }
  } else if (close) {
    return;
  }

  const int mode = Param(cmd, 0);
  // Parameter 17 forces a count of 1; otherwise the count is parameter 7 times 6, so 5 gives 30.
  const int count = Param(cmd, 17) ? 1 : MulWrap32(Param(cmd, 7), 6);
  int objNo = 0;
  // A message placed on a character is tied to the acting character, and one placed on the hero is
  // tied to the hero. Any other placement, or a missing object, leaves the number at 0.
  if (mode >= MSGPOS_ABOVE_CHARA && mode <= MSGPOS_ON_CHARA && chara)
    objNo = chara->m_nNumber;
  else if (mode >= MSGPOS_ABOVE_HERO && mode <= MSGPOS_ON_HERO && Hero())
    objNo = Hero()->m_nNumber;
  const int stop = Param(cmd, 8), timerMode = Param(cmd, 6);
  const char* text = cmd.m_strText.c_str();
  cMessage* message;
  if (reuse) {
    reuse->Init(MESSAGE_TEXT, text, 0, 0, 0, mode, Param(cmd, 1), Param(cmd, 2), Param(cmd, 3),
                Param(cmd, 4), Param(cmd, 5), Param(cmd, 10), timerMode, count, stop, objNo,
                continued, Param(cmd, 9), Param(cmd, 11), Param(cmd, 16), Param(cmd, 14), hasId, id,
                1);
    message = reuse;
  } else {
    message = &*list.emplace(insertAt, MESSAGE_TEXT, text, 0, 0, 0, mode, Param(cmd, 1),
                             Param(cmd, 2), Param(cmd, 3), Param(cmd, 4), Param(cmd, 5),
                             Param(cmd, 10), timerMode, count, stop, objNo, continued, Param(cmd, 9),
                             Param(cmd, 11), Param(cmd, 16), Param(cmd, 14), hasId, id);
  }
  if (!stop) return;

  if (timerMode == 0) {
    // In timer mode 0, system sound 11 plays only for a message that does not continue another
    // one.
    scene->m_MsgWait.Set(1, 1, 0, continued);
    if (!continued) PlaySystemSound(11);
  } else if (timerMode == 2) {
    scene->m_MsgWait.Set(1, 0, count, continued);
  }
  // (Timer mode 1 sets no wait: the loop serves the wait as the last one left it.)
  RunSubLoop(thPause, MessageLoopThread);
  // The message is found again by its address rather than through the saved pointer, because the
  // sub-loop may already have taken it out of the list; if it is gone, nothing is erased.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it != message) continue;
    it->RemoveSurface();
    list.erase(it);
    break;
  }
}

// The position is saved first. The character then moves as the move's mode says, and if it ends
// outside the stage or on a blocked place, all four edges are put back. Anchoring is cleared at
// the start, so only a placement relative to the scroll position leaves the character anchored.
void ExecWarp(cCharaBase* chara, cEdCmd& cmd) {
  if (!chara || !cmd.m_pMove) return;
  cCharaBase& c = *chara;
  const cEdMove& move = *cmd.m_pMove;
  const double savedX = c.m_dX, savedY = c.m_dY, savedRight = c.m_dRight, savedBottom = c.m_dBottom;
  c.m_bAnchorX = 0;
  c.m_bAnchorY = 0;
  const bool compat = g_SystemData.bCompatWarp != 0;
  // Half-blocks to pixels, in int arithmetic.
  const double d = MulWrap32(
      AddWrap32(move.m_sDistance, MulWrap32(move.m_sDistanceClone, c.m_sCopyIndex)), 16);
  const int base = move.m_nMode;
  if (base == 0) {
    // Mode 0 moves from the character's own place. In compatibility mode the gravity flag is
    // passed to the direction lookup; otherwise 1 is passed.
    MoveByCode(c, c.ResolveMoveDir(move.m_nDirection, 1, compat ? c.m_bNoGravity : 1), d);
  } else if (base >= 1 && base <= 4) {
    // Modes 1 to 4 use target slots 0 to 3; an empty slot ends the warp before anything has moved.
    cCharaBase* target = TargetSlot(c, base - 1);
    if (!target) return;
    const int code = target->ResolveMoveDir(move.m_nDirection, 1, compat ? target->m_bNoGravity : 1);
    // The character's rect is centred on the target's rect, using halved widths and heights (>>
    // 1), and then moved from there along the target's own direction.
    c.SetX(target->m_dX - target->m_Rect.m_nOffsetX + (target->m_Rect.m_nWidth >> 1) +
           c.m_Rect.m_nOffsetX - (c.m_Rect.m_nWidth >> 1));
    c.OnPosChangedX();
    c.SetY(target->m_dY - target->m_Rect.m_nOffsetY + (target->m_Rect.m_nHeight >> 1) +
           c.m_Rect.m_nOffsetY - (c.m_Rect.m_nHeight >> 1));
    c.OnPosChangedY();
    MoveByCode(c, code, d);
  } else if (base == 5) {
    const int dotX = move.m_sTargetDotX, dotY = move.m_sTargetDotY;
    // A block is 32 pixels: block 2 with dot 5 gives 69.
    double dx = move.m_sTargetBlockX * 32.0 + dotX, dy = move.m_sTargetBlockY * 32.0 + dotY;
    // Mirroring applies only when the character faces 1 and the matching flag is set.
    if (c.m_nFacing == 1) {
      if (move.m_bMirrorTargetX) dx = -dx;
      if (move.m_bMirrorTargetY) dy = -dy;
    }
    // Origin 0 is relative to the character, 1 places it at the stage block and then adds the
    // dots, and 2 is relative to the scroll position; any other origin leaves the character where
    // it was.
    switch (move.m_nCoordOrigin) {
      case 0:
        c.SetX(c.m_dX + dx);
        c.OnPosChangedX();
        c.SetY(c.m_dY + dy);
        c.OnPosChangedY();
        break;
      case 1:
        c.SetBlockPosX(move.m_sTargetBlockX);
        c.SetBlockPosY(move.m_sTargetBlockY);
        c.SetX(c.m_dX + dotX);
        c.OnPosChangedX();
        c.SetY(c.m_dY + dotY);
        c.OnPosChangedY();
        break;
      case 2:
        c.SetX(ScrollAxisX().m_dPos + c.m_Rect.m_nOffsetX + dx);
        c.OnPosChangedX();
        c.SetY(ScrollAxisY().m_dPos + c.m_Rect.m_nOffsetY + dy);
        c.OnPosChangedY();
        break;
      default:
        break;
    }
  }
  c.cObject::UpdateScreenRect();
  if (c.IsInStage(0) && !IsPlaceBlocked(c)) {
    // A successful warp stops vertical speed, unless the character ignores gravity.
    if (!c.m_bNoGravity) c.m_dVY = 0;
  } else {
    c.SetX(savedX);
    c.SetY(savedY);
    c.SetRight(savedRight);
    c.SetBottom(savedBottom);
    c.OnPosChangedY();
    c.OnPosChangedX();
    c.cObject::UpdateScreenRect();
  }
  // The anchor is set from the rect as it stands, even when the move was undone.
  if (base == 5 && move.m_nCoordOrigin == 2) {
    c.m_bAnchorX = 1;
    c.m_bAnchorY = 1;
    c.m_nAnchorLeft = c.m_Rect.m_nLeft;
    c.m_nAnchorTop = c.m_Rect.m_nTop;
  }
}

// Parameter 1 chooses the object: 0 the hero, 1 the character itself, 2 the nearest match, 3 the
// first match by status, 4 the owner, 5 an owned object from the back-references, 6 a linked
// object by status, and 7–10 a copy of the character's own slots 0–3. SetTarget is called only
// when parameter 15 is 0 or 1, and it is passed true for 0. The object may be null.
void ExecSetTarget(cCharaBase* chara, cEdCmd& cmd) {
  cPlayScene* scene = g_pPlayScene;
  if (!chara || !scene) return;
  const int slot = Param(cmd, 0), what = Param(cmd, 1), group = Param(cmd, 2);
  const int allGroups = Param(cmd, 3), nearMode = Param(cmd, 4);
  const int skipSelf = Param(cmd, 5), skip1 = Param(cmd, 6), skip2 = Param(cmd, 7);
  const int skipBlock = Param(cmd, 8), idTest = Param(cmd, 9);
  // The id is narrowed to 8 bits and the variable number to 16 bits before the searches compare
  // them.
  const auto id = static_cast<std::int8_t>(Param(cmd, 10));
  const int varTest = Param(cmd, 11);
  const auto var = static_cast<std::int16_t>(Param(cmd, 12));
  const int value = Param(cmd, 13), compare = Param(cmd, 14), keep = Param(cmd, 15);
  // A slot outside the four would make a link that reads as ownership.
  if (slot < 0 || slot >= kTargetSlots) return;
  const int own = chara->m_nNumber;
  cCharaBase* object = nullptr;
  switch (what) {
    case 0:
      object = Hero();
      break;
    case 1:
      object = chara;
      break;
    case 2: {
      const std::int32_t x = CellCentreX(*chara), y = CellCentreY(*chara);
      auto nearest = [&](const cList<cCharaBase*>& list) {
        return FindNearestChara(x, y, list, nearMode, idTest, id, varTest, var, value, compare,
                                skipSelf, skip1, skip2, skipBlock, own);
      };
      if (!allGroups) {
        if (const auto* list = CharaGroup(*scene, group)) object = nearest(*list);
        break;
      }
      // Over all groups, each group's nearest match competes by walk distance. The comparison is
      // strict, so on a tie the earlier group wins.
      std::int64_t best = INT64_MAX;
      for (int g = 0; g < kGroupCount; ++g) {
        const auto* list = CharaGroup(*scene, g);
        if (!list || list->empty()) continue;
        cCharaBase* found = nearest(*list);
        if (!found) continue;
        const std::int64_t distance = WalkDistance(*found, x, y);
        if (distance < best) {
          best = distance;
          object = found;
        }
      }
      break;
    }
    case 3: {
      auto first = [&](const cList<cCharaBase*>& list) {
        return FindCharaByStatus(list, idTest, id, varTest, var, value, compare, skipSelf, skip1,
                                 skip2, skipBlock, own);
      };
      if (!allGroups) {
        if (const auto* list = CharaGroup(*scene, group)) object = first(*list);
        break;
      }
      // The first group holding a match wins.
      for (int g = 0; g < kGroupCount && !object; ++g)
        if (const auto* list = CharaGroup(*scene, g)) object = first(*list);
      break;
    }
    case 4:
      object = chara->m_pOwner;
      break;
    case 5:
      // The back-references are walked from their end, so the last entry held in the owner slot is
      // taken.
      for (auto it = chara->m_BackRefs.rbegin(); it != chara->m_BackRefs.rend(); ++it) {
        if (it->nSlot != kOwnerSlot) continue;
        object = it->pObject;
        break;
      }
      break;
    case 6:
      object = FindLinkedCharaByStatus(chara->m_BackRefs, kOwnerSlot, group, allGroups, idTest, id,
                                       varTest, var, value, compare, skipSelf, skip1, skip2,
                                       skipBlock, own);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
      object = TargetSlot(*chara, what - 7);
      break;
    default:
      break;
  }
  if (keep == 0 || keep == 1) SetTarget(*chara, slot, object, keep == 0);
}

// Choice 5 switches auto-scroll for the stage's X axis (state 0) or Y axis (state 1) and needs no
// character. Otherwise choice 0 is the character itself and 1–4 are its target slots. Values are
// narrowed to 8 bits where they are stored.
void ExecStatusOperation2(cCharaBase* chara, cEdCmd& cmd) {
  const int which = Param(cmd, 0), state = Param(cmd, 1), v = Param(cmd, 2);
  if (which == 5) {
    cPlayScene* scene = g_pPlayScene;
    if (state == 0) {
      g_Stage.m_bAutoScrollX = v;
      if (scene) scene->m_ScrollX.SetSpeed(v, g_Stage.m_nAutoScrollSpeedX);
    } else if (state == 1) {
      g_Stage.m_bAutoScrollY = v;
      if (scene) scene->m_ScrollY.SetSpeed(v, g_Stage.m_nAutoScrollSpeedY);
    }
    return;
  }
  if (!chara) return;
  cCharaBase* object = which == 0 ? chara : (which >= 1 && which <= 4 ? TargetSlot(*chara, which - 1) : nullptr);
  if (!object) return;
  const bool player = object->m_nControl == 0;
  switch (state) {
    case 0:
      TakeOutOfPlay(*object, chara);
      break;
    case 1:
      object->m_Def.m_bTransparent = static_cast<std::uint8_t>(v);
      break;
    case 2:
      object->m_Def.m_bFixedFacing = static_cast<std::uint8_t>(v);
      break;
    case 3:
      // Fly mode is set on the first hero, and only when the chosen object is player-controlled.
      if (cHero* hero = Hero(); player && hero) hero->SetFlyMode(v, 1, Param(cmd, 3), Param(cmd, 4));
      break;
    case 4:
      object->m_Def.m_nInvincible = static_cast<std::uint8_t>(v);
      break;
    case 5:
      // Scale receives both the new and the old scale, so it must run before the stored scale is
      // overwritten; player heroes then rebuild their hit rects.
      object->Scale(v, object->m_Def.m_nScale);
      object->m_Def.m_nScale = static_cast<std::uint8_t>(v);
      if (cHero* hero = dynamic_cast<cHero*>(object); player && hero) hero->BuildHitRects();
      break;
    case 6:
      object->m_Def.m_bScrollSync = static_cast<std::uint8_t>(v);
      object->m_bScreenBound = static_cast<std::uint8_t>(v);
      break;
    default:
      break;
  }
}

// Only shots that are present and linked in the owner kind are removed.
void RemoveOwnShots(cCharaBase& c) {
  auto& links = c.m_ShotLinks;
  for (std::size_t i = 0; i < links.size();) {
    // The link is copied, because removing the shot may change the list it came from.
    const sShotLink link = links.data()[i];
    if (link.nKind != kOwnerSlot || !link.pShot || !link.pShot->m_bPresent) {
      ++i;
      continue;
    }
    const std::size_t before = links.size();
    RemoveShot(*link.pShot);
    // A shot that went took its entry with it: the walk starts again.
    if (links.size() != before)
      i = 0;
    else
      ++i;
  }
}

// The depth cap ends the walk on owner links that loop back on themselves. Each owned object first
// loses its shots (when asked), then its own descendants, and is taken out of play last. The
// executing character itself stays.
void VanishDescendants(cCharaBase& c, int depth, int withShots) {
  if (depth > 1000) return;
  for (std::size_t i = 0; i < c.m_BackRefs.size(); ++i) {
    const sTargetRef ref = c.m_BackRefs.data()[i];
    if (ref.nSlot != kOwnerSlot || !ref.pObject || !IsActive(*ref.pObject)) continue;
    if (withShots) RemoveOwnShots(*ref.pObject);
    VanishDescendants(*ref.pObject, depth + 1, withShots);
    TakeOutOfPlay(*ref.pObject, &c);
  }
}

// Parameter 0 chooses what to remove: 0 a character group, 1 a shot group, 2 descendants without
// their shots, 3 the character's own shots, 4 own shots plus descendants with theirs, and 5
// descendants with their shots. Objects that are off screen count only when parameter 2 is set.
void ExecVanish(cCharaBase* chara, cEdCmd& cmd) {
  cPlayScene* scene = g_pPlayScene;
  if (!scene) return;
  const int what = Param(cmd, 0), group = Param(cmd, 1), offScreen = Param(cmd, 2);
  switch (what) {
    case 0:
      if (auto* list = CharaGroup(*scene, group))
        for (cCharaBase* c : *list)
          if (c && (offScreen || c->m_bOnScreen) && IsActive(*c)) TakeOutOfPlay(*c, chara);
      break;
    case 1:
      if (auto* list = ShotGroup(*scene, group)) {
        // The group is copied first, because removing a shot can erase it from the group's list
        // during the walk.
        const std::vector<cShot*> shots(list->begin(), list->end());
        for (cShot* shot : shots)
          if (shot && (offScreen || shot->m_bOnScreen) && shot->m_bPresent) RemoveShot(*shot);
      }
      break;
    case 2:
      if (chara) VanishDescendants(*chara, 0, 0);
      break;
    case 3:
      if (chara) RemoveOwnShots(*chara);
      break;
    case 4:
      if (chara) {
        RemoveOwnShots(*chara);
        VanishDescendants(*chara, 0, 1);
      }
      break;
    case 5:
      if (chara) VanishDescendants(*chara, 0, 1);
      break;
    default:
      break;
  }
}

void ExecGetItem(cCharaBase* /*chara*/, cEdCmd& cmd) {
  const int palette = Param(cmd, 0), index = Param(cmd, 1);
  if (palette != 0 && palette != 1) return;
  // Palette 0 or 1 reads palette lists 1 or 2.
  ItemVector* items = PaletteLists(palette + 1).pItems;
  if (!items) return;
  // The list tests the index: one outside it is reported, the window is asked to close, and
  // the "none" entry 0 is acquired in its place.
  cEdItem* item = &(*items)[index];
  cHero* hero = Hero();
  if (!hero) return;
  if (s_nItemDepth >= kMaxItemDepth) {
    if (!s_bItemDepthReported) {
      s_bItemDepthReported = true;
      Report("item acquisition nested deeper than %d: the item was not run", kMaxItemDepth);
    }
    return;
  }
  ++s_nItemDepth;
  // The item's commands run on the hero, while the depth counter guards against items that acquire
  // items.
  const int result = hero->RunItemCmds(item->m_Cmds);
  --s_nItemDepth;
  // Only an end is kept: a 0 must not cancel an end asked for earlier in the same sub-step.
  if (result != 0 && g_pPlayScene) g_pPlayScene->m_nStageEndReq = result;
}

// The next time the depth is exceeded, it is reported again.
void ResetItemDepthReport() { s_bItemDepthReported = false; }
