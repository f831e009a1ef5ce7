// Block collision: the cell probes, the push-outs of the four edges, the screen-edge holds
// and the effects of the block under the hero's feet.
#include "play/block_collision.h"

#include "content/item.h"
#include "foundation/play_math.h"
#include "media/sound.h"
#include "objects/chara.h"
#include "objects/hero.h"
#include "objects/item.h"
#include "objects/play_units.h"
#include "play/hits.h"
#include "play/map_cells.h"
#include "play/play_scene.h"
#include "play/solid_collision.h"
#include "project/system_data.h"

namespace {

// The system sound PlaySystemSound plays when a jump block launches the hero.
constexpr int kSoundJumpBlock = 10;

int Trunc(double v) { return TruncToInt32(v); }

bool Flying(const cCharaBase& o) { return o.m_bNoGravity != 0; }
// Objects for which this holds are skipped by every push-out and by IsPlaceBlocked: each returns 0
// at once.
bool PassesAll(const cCharaBase& o) { return Flying(o) && o.m_nBlockPass == BLOCKPASS_THROUGH; }
bool DiesOnBlocks(const cCharaBase& o) { return Flying(o) && o.m_nBlockPass == BLOCKPASS_DIE; }
bool IsComputer(const cCharaBase& o) { return o.m_nControl == 1; }
// The scale read as a signed byte: a stored value of 128 or more comes out negative, and
// FindCellOnEdge then probes nothing.
int Size(const cCharaBase& o) { return static_cast<std::int8_t>(o.m_Def.m_nScale); }

// Only an object under player control (0) whose dynamic type is cHero counts; computer-run heroes
// give null.
cHero* PlayerHero(cCharaBase& o) { return o.m_nControl == 0 ? dynamic_cast<cHero*>(&o) : nullptr; }

// The hit mode of a cell for the object's group, as a signed byte (one probe of the cell).
int HitMode(std::int64_t cell, const cCharaBase& o) {
  // Modes range from -128 to 127, so the -129 that the searches below start from is beaten by any
  // first sample.
  return static_cast<std::int8_t>(MapCellHitMode(cell, o.m_nGroup));
}

// The middle of two x and a sample's distance from it, in 32-bit ints that wrap; the distance
// of -2147483648 stays negative, as the processor's absolute value leaves it, and is nearest.
int Middle(int a, int b) { return AddWrap32(a, b) >> 1; }
// Example: x = 10, middle = 16 gives d = 0xFFFFFFFA, negative as int32, so it is negated to 6.
int Distance(int x, int middle) {
  const std::uint32_t d = static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(middle);
  return static_cast<std::int32_t>(static_cast<std::int32_t>(d) < 0 ? 0u - d : d);
}

}  // namespace

// Samples size + 1 points along a vertical or horizontal edge and keeps the cell with the highest
// mode. Steps are base height - 1 or base width - 1: size 2 with height 32 probes y1, y1 + 31 and
// y1 + 62. On a vertical edge a tie keeps the first sample; on a horizontal one it keeps the
// sample nearest the middle.
std::int64_t FindCellOnEdge(const cCharaBase& o, int x1, int y1, int x2, int y2, int& mode) {
  // Set before the early return, so a negative size or a diagonal edge reports mode 0 and cell 0.
  mode = 0;
  // The samples counted in a pointer's width from a size tested before the 1 is added: int
  // sums, defined to wrap, would cost their tests and widenings again.
  const int size = Size(o);
  if (size < 0 || (x1 != x2 && y1 != y2)) return 0;
  const std::int64_t samples = std::int64_t{size} + 1;
  std::int64_t best = 0;
  int bestMode = -129;
  const int shift = ScrollAxisX().m_nShift;
  if (x1 == x2) {
    for (std::int64_t k = 0; k < samples; ++k) {
      // The product is taken in 64 bits and then cut to int, so a far sample wraps rather than
      // overflowing.
      const int y = static_cast<int>(y1 + k * SubWrap32(o.m_nBaseHeight, 1));
      const std::int64_t cell = MapCellIndex(x1, y, shift);
      const int m = HitMode(cell, o);
      if (m > bestMode) {
        best = cell;
        bestMode = m;
      }
    }
  } else {
    const int middle = Middle(x1, x2);
    int bestDist = 0;
    for (std::int64_t k = 0; k < samples; ++k) {
      const int x = static_cast<int>(x1 + k * SubWrap32(o.m_nBaseWidth, 1));
      const std::int64_t cell = MapCellIndex(x, y1, shift);
      const int m = HitMode(cell, o);
      const int dist = Distance(x, middle);
      // Strict comparisons: of two samples equally near the middle with the same mode, the earlier
      // stays.
      if (m > bestMode || (m == bestMode && dist < bestDist)) {
        best = cell;
        bestMode = m;
        bestDist = dist;
      }
    }
  }
  mode = bestMode;
  return best;
}

// Picks the ground under the hero's feet across its full width, preferring the highest mode and
// then the sample nearest the middle. It is used by Land and by the deadly branch of
// HitBlockTopBottomAgain.
std::int64_t FindFloorCell(const cCharaBase& o) {
  const int size = Size(o);
  if (size < 1) return 0;
  // The count is always odd and at least 3 for size 1 or more, so count - 1 never divides by zero
  // and one sample falls near the middle. Size 1 or 2 gives 3 samples; size 4 gives 5.
  const int count = (size & 1) ? size + 2 : size + 1;
  const int step = o.m_nWidth / (count - 1);
  const int left = Trunc(o.m_dX), right = Trunc(o.m_dRight), row = Trunc(o.m_dBottom);
  const int middle = Middle(left, right);
  const int shift = ScrollAxisX().m_nShift;
  std::int64_t best = 0;
  int bestDist = 0;
  int bestMode = -129;
  for (int k = 0; k < count; ++k) {
    // The last sample is pinned to the right edge, so the remainder of the integer division cannot
    // leave it short.
    const int x = k == count - 1 ? right : static_cast<int>(left + std::int64_t{k} * step);
    const std::int64_t cell = MapCellIndex(x, row, shift);
    const int m = HitMode(cell, o);
    const int dist = Distance(x, middle);
    if (m > bestMode || (m == bestMode && dist < bestDist)) {
      best = cell;
      bestMode = m;
      bestDist = dist;
    }
  }
  return best;
}

// Takes cell coordinates rather than pixels. Of the four corners, the highest mode wins; a tie
// keeps the earlier corner in the order top-left, top-right, bottom-left, bottom-right.
std::int64_t FindCornerCell(const cCharaBase& o, int left, int top, int right, int bottom,
                            int& mode) {
  // With no play scene the shift is 0.
  const int shift = g_pPlayScene ? g_pPlayScene->m_ScrollX.m_nShift : 0;
  const auto index = [shift](int column, int row) { return MapCellIndexAt(column, row, shift); };
  const std::int64_t cells[4] = {index(left, top), index(right, top), index(left, bottom),
                                 index(right, bottom)};
  std::int64_t best = cells[0];
  mode = -129;
  for (std::int64_t cell : cells) {
    const int m = HitMode(cell, o);
    if (m > mode) {
      mode = m;
      best = cell;
    }
  }
  return best;
}

namespace {

// The push-out of the left (side 0) or the right (side 1) edge.
int HitBlockSide(cCharaBase& o, int side) {
  if (PassesAll(o)) return 0;
  const int x = side == 0 ? Trunc(o.m_dX) : Trunc(o.m_dRight);
  int mode = 0;
  FindCellOnEdge(o, x, Trunc(o.m_dY), x, Trunc(o.m_dBottom), mode);
  if (mode == BLOCK_HIT_NONE) return 0;
  // A deadly block kills anything not computer-run, with no push; for computer-run objects it is
  // pushed against like a solid block.
  if (mode == BLOCK_HIT_DEADLY && !IsComputer(o)) return 2;
  if (mode != BLOCK_HIT_SOLID && mode != BLOCK_HIT_DEADLY) return 0;
  if (DiesOnBlocks(o)) return 2;
  o.m_dInertiaX = 0;
  if (side == 0) {
    o.m_bContactLeft = 1;
    // Moves the left edge to the next 32-pixel boundary: m_dX 70.4 truncates to 70, 70 & 31 is 6,
    // so it moves by 26 to 96.4.
    o.SetX(o.m_dX + (32 - (Trunc(o.m_dX) & 31)));
  } else {
    o.m_bContactRight = 1;
    // Puts the right edge on the last pixel before its block: a right edge of 100 gives 100 & 31 =
    // 4, a move of 5, and a right edge of 95.
    o.SetX(o.m_dX - ((Trunc(o.m_dRight) & 31) + 1));
  }
  o.OnPosChangedX();
  o.m_nBlockSide = side;
  // The two shared triggers fire first, then the one for the side hit.
  o.FireTrigger(9);
  o.FireTrigger(10);
  o.FireTrigger(side == 0 ? 11 : 12);
  return 0;
}

// The ceiling of a probe's mode: 2 the object dies, 0 otherwise (it bumped its head).
int MeetCeiling(cCharaBase& o, int mode) {
  if (mode == BLOCK_HIT_DEADLY && !IsComputer(o)) return 2;
  if (mode != BLOCK_HIT_SOLID && mode != BLOCK_HIT_DEADLY) return 0;
  if (DiesOnBlocks(o)) return 2;
  o.OnHitCeiling();
  return 0;
}

void ProbeTop(cCharaBase& o, int& mode) {
  FindCellOnEdge(o, Trunc(o.m_dX), Trunc(o.m_dY), Trunc(o.m_dRight), Trunc(o.m_dY), mode);
}

std::int64_t ProbeBottom(cCharaBase& o, int& mode) {
  const int y = Trunc(o.m_dBottom);
  return FindCellOnEdge(o, Trunc(o.m_dX), y, Trunc(o.m_dRight), y, mode);
}

// Rising objects do not land from the version that stopped it.
bool StillRising(const cCharaBase& o) {
  return !g_SystemData.bCompatBlockPushOut && !Flying(o) && o.m_dVY < 0;
}

void Land(cCharaBase& o, std::int64_t cell, bool floorProbe) {
  // For a player hero the floor probe re-picks the ground across its whole width; otherwise the
  // probed cell is kept.
  const std::int64_t ground = floorProbe && PlayerHero(o) ? FindFloorCell(o) : cell;
  o.m_pGroundBlock = &MapCellAt(ground);
  o.m_pFloorKey = o.m_pGroundBlock;
  o.OnLand();
}

}  // namespace

int HitBlockLeft(cCharaBase& o) { return HitBlockSide(o, 0); }
int HitBlockRight(cCharaBase& o) { return HitBlockSide(o, 1); }

int HitBlockTop(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  int mode = 0;
  ProbeTop(o, mode);
  return MeetCeiling(o, mode);
}

int HitBlockBottom(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  int mode = 0;
  const std::int64_t cell = ProbeBottom(o, mode);
  // Set from the probe at once, then cleared below when nothing is there.
  o.m_pGroundBlock = &MapCellAt(cell);
  if (mode == BLOCK_HIT_NONE) {
    o.m_pGroundBlock = nullptr;
    ++o.m_nAirTimer;
    // An equality test, so the air lock is set once, on the frame the timer reaches g_nHitLevel8.
    if (o.m_nAirTimer == g_nHitLevel8) {
      if (o.m_nControl == 0) {
        if (!o.m_bRiding) {
          o.m_bAirLock = 1;
          if (cHero* hero = PlayerHero(o)) hero->m_bJumpHoldOk = 1;
        }
      } else {
        o.m_bAirLock = 1;
      }
    }
    return 0;
  }
  if (mode == BLOCK_HIT_DEADLY) {
    // The floor key is noted before the death test, so a dying object still records what killed
    // it.
    o.m_pFloorKey = &MapCellAt(cell);
    if (!IsComputer(o)) return 2;
    if (DiesOnBlocks(o)) return 2;
    if (StillRising(o)) return 0;
    // A computer-run object stands on deadly ground, landing on the probed cell without the floor
    // probe.
    Land(o, cell, false);
    return 0;
  }
  if (mode != BLOCK_HIT_SOLID) return 0;
  if (DiesOnBlocks(o)) return 2;
  if (StillRising(o)) return 0;
  Land(o, cell, true);
  return 0;
}

int HitBlockSides(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  // A colliding flyer or an object moving right checks its right side first. A death (2) from the
  // first side skips the second.
  const bool rightFirst = (Flying(o) && o.m_nBlockPass == BLOCKPASS_COLLIDE) || o.m_dVX > 0;
  const int first = rightFirst ? HitBlockRight(o) : HitBlockLeft(o);
  if (first == 2) return 2;
  return rightFirst ? HitBlockLeft(o) : HitBlockRight(o);
}

// Always right then left, whatever the movement.
int HitBlockSidesAgain(cCharaBase& o) {
  if (HitBlockRight(o) == 2) return 2;
  return HitBlockLeft(o) == 2 ? 2 : 0;
}

int HitBlockTopBottom(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  // Cleared so that only this frame's bottom probe can set the ground.
  o.m_pGroundBlock = nullptr;
  // Falling objects, and colliding flyers, check their feet first.
  const bool bottomFirst = (Flying(o) && o.m_nBlockPass == BLOCKPASS_COLLIDE) || o.m_dVY > 0;
  const int first = bottomFirst ? HitBlockBottom(o) : HitBlockTop(o);
  if (first == 2) return 2;
  return bottomFirst ? HitBlockTop(o) : HitBlockBottom(o);
}

// The feet are always checked before the head. The top probe overwrites mode, since FindCellOnEdge
// resets it.
int HitBlockTopBottomAgain(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  int mode = 0;
  const std::int64_t cell = ProbeBottom(o, mode);
  if (mode == BLOCK_HIT_SOLID || mode == BLOCK_HIT_DEADLY) {
    if (mode == BLOCK_HIT_DEADLY) {
      // Deadly ground is recorded as both ground and floor key, for computer-run objects too,
      // before the non-computer death return.
      const std::int64_t ground = PlayerHero(o) ? FindFloorCell(o) : cell;
      o.m_pGroundBlock = o.m_pFloorKey = &MapCellAt(ground);
      if (!IsComputer(o)) return 2;
    }
    if (DiesOnBlocks(o)) return 2;
    if (StillRising(o)) return 0;
    Land(o, cell, true);
  }
  ProbeTop(o, mode);
  return MeetCeiling(o, mode);
}

namespace {

// The hero, its screen rectangle brought up to date, where the screen holds it along an axis:
// one that scrolls by itself, or either while the hero flies; null where it is not held.
cHero* HeroHeldInScreen(cCharaBase& o, bool vertical) {
  cHero* hero = dynamic_cast<cHero*>(&o);
  if (!hero || !g_pPlayScene) return nullptr;
  const cScrollAxis& axis = vertical ? g_pPlayScene->m_ScrollY : g_pPlayScene->m_ScrollX;
  if (!axis.m_bAuto && !Flying(o)) return nullptr;
  hero->UpdateScreenRect();
  return hero;
}

// Whether the screen rectangle's near edge (left, top) lies before the screen, and whether its
// far edge (right, bottom) lies at or past the screen's size, each with its collision offset.
// A place and an offset at the ends of the range wrap, as the rectangle's own sums do.
bool BeforeScreen(std::int32_t nearEdge, std::int32_t offset) {
  return AddWrap32(nearEdge, offset) < 0;
}
bool PastScreen(std::int32_t farEdge, std::int32_t offset, int screen) {
  return AddWrap32(SubWrap32(farEdge, offset), 1) >= screen;
}

}  // namespace

int KeepInScreenX(cCharaBase& o) {
  cHero* hero = HeroHeldInScreen(o, false);
  if (!hero) return 0;
  const double scroll = g_pPlayScene->m_ScrollX.m_dPos;
  const sDrawRect& rect = hero->m_Rect;
  if (BeforeScreen(rect.m_nLeft, rect.m_nOffsetX)) {
    hero->m_bContactLeft = 1;
    hero->SetX(scroll);
    hero->OnPosChangedX();
  } else if (PastScreen(rect.m_nRight, rect.m_nOffsetX, 640)) {
    hero->m_bContactRight = 1;
    // Example: scroll 1000 and width 32 put x at 1607, so the right edge sits at 1639, the
    // screen's last column.
    hero->SetX(scroll + 640 - hero->m_nWidth - 1);
    hero->OnPosChangedX();
  }
  return 0;  // the sides never push the hero out
}

int KeepInScreenY(cCharaBase& o) {
  cHero* hero = HeroHeldInScreen(o, true);
  if (!hero) return 0;
  const double scroll = g_pPlayScene->m_ScrollY.m_dPos;
  const sDrawRect& rect = hero->m_Rect;
  // The top hold wins; the bottom is not checked on the same call.
  if (BeforeScreen(rect.m_nTop, rect.m_nOffsetY)) {
    hero->m_bContactTop = 1;
    hero->SetY(scroll);
    hero->OnPosChangedY();
    return 0;
  }
  if (PastScreen(rect.m_nBottom, rect.m_nOffsetY, 480)) {
    hero->m_bContactBottom = 1;
    hero->SetY(scroll + 480 - hero->m_nHeight - 1);
    hero->OnPosChangedY();
    // Held at the bottom, a walking hero is pushed out: it is lost; a flying one stays.
    return Flying(o) ? 0 : 2;
  }
  return 0;
}

void StickToGround(cCharaBase& o) {
  // In compatibility mode, an object that is not rising just gains 1 of downward speed each call.
  if (g_SystemData.bCompatBlockHit) {
    if (o.m_dVY >= 0) o.m_dVY += 1;
    return;
  }
  // Only an object barely moving down (0 to 1/g_dHitLevel), not riding and not air-locked, is
  // drawn to the ground.
  if (o.m_dVY < 0 || o.m_dVY > 1 / g_dHitLevel || o.m_bRiding || o.m_bAirLock) return;
  const int y = Trunc(o.m_dBottom) + 4;
  int mode = 0;
  // Probes 4 pixels below the feet at the x of the next move. Any mode other than none, not only
  // solid, gives it a downward speed of 7/g_dHitLevel.
  FindCellOnEdge(o, Trunc(o.m_dX + o.m_dVX), y, Trunc(o.m_dRight + o.m_dVX), y, mode);
  if (mode != BLOCK_HIT_NONE) o.m_dVY = 7 / g_dHitLevel;
}

int IsPlaceBlocked(cCharaBase& o) {
  if (PassesAll(o)) return 0;
  int mode = 0;
  FindCornerCell(o, o.m_nLeftCell, o.m_nTopCell, o.m_nRightCell, o.m_nBottomCell, mode);
  // Any corner cell other than none blocks; only then are solid characters checked.
  if (mode != BLOCK_HIT_NONE) return 1;
  return OverlapsSolidCharacter(o, g_CharaList);
}

void ApplyBlockEffect(cHero& hero) {
  if (Flying(hero)) return;
  // A new effect is read only when the last one's time has run out and the ground block counts for
  // the hero's group.
  if (hero.m_pGroundBlock && hero.m_nBlockEffectTime == 0 &&
      static_cast<std::int8_t>(hero.m_pGroundBlock->GetHitMode(hero.m_nGroup)) != 0) {
    const cMapCell& block = *hero.m_pGroundBlock;
    const std::int32_t value = block.m_nEffectValue;
    switch (block.m_nEffect) {
      case BLOCK_EFFECT_JUMP: {
        PlaySystemSound(kSoundJumpBlock);
        // The low byte of the value is read as signed half blocks of jump height.
        const double v = hero.JumpSpeedFromHalfBlocks(static_cast<std::int8_t>(value & 0xFF));
        hero.m_dVY = v;
        hero.m_bJumping = hero.m_bRiseEnded = 1;
        hero.m_bJumpHoldOk = 0;
        hero.m_nJumpHold = SubStepsToTop(v);
        break;
      }
      case BLOCK_EFFECT_NO_JUMP:
        hero.m_bNoJump = 1;
        break;
      case BLOCK_EFFECT_SPEED:
        hero.m_nBlockEffect = BLOCK_EFFECT_SPEED;
        // The value is a percentage: 150 multiplies the hero's speed by 1.5 every frame for
        // g_nHitLevel frames.
        hero.m_dBlockEffectValue = value * 0.01;
        hero.m_nBlockEffectTime = g_nHitLevel;
        break;
      case BLOCK_EFFECT_MOVE_LEFT:
      case BLOCK_EFFECT_MOVE_RIGHT:
        hero.m_nBlockEffect = block.m_nEffect;
        hero.m_dBlockEffectValue = value * 0.1 / g_dHitLevel;
        hero.m_nBlockEffectTime = g_nHitLevel;
        break;
      default:
        break;
    }
    // Every block but a no-jump one lifts the jump ban, including one with no effect.
    if (block.m_nEffect != BLOCK_EFFECT_NO_JUMP) hero.m_bNoJump = 0;
  }
  // A timed effect from an earlier block keeps acting here even off that block.
  if (hero.m_nBlockEffectTime == 0) return;
  switch (hero.m_nBlockEffect) {
    case BLOCK_EFFECT_SPEED:
      hero.m_dVX *= hero.m_dBlockEffectValue;
      break;
    case BLOCK_EFFECT_MOVE_LEFT:
      hero.m_dVX -= hero.m_dBlockEffectValue;
      if (hero.m_dInertiaX > 0) hero.m_dInertiaX = 0;
      break;
    case BLOCK_EFFECT_MOVE_RIGHT:
      hero.m_dVX += hero.m_dBlockEffectValue;
      if (hero.m_dInertiaX < 0) hero.m_dInertiaX = 0;
      break;
    default:
      break;
  }
  // When the time runs out, StickToGround keeps the hero on the ground.
  if (--hero.m_nBlockEffectTime == 0) StickToGround(hero);
}

int GiveBlockItem(cHero& hero) {
  if (Flying(hero)) return 0;
  bool gave = false;
  if (hero.m_pGroundBlock && hero.m_nItemBlockWait == 0 &&
      static_cast<std::int8_t>(hero.m_pGroundBlock->GetHitMode(hero.m_nGroup)) != 0 &&
      hero.m_pGroundBlock->m_nItemPalette != 0) {
    const cMapCell& block = *hero.m_pGroundBlock;
    if (cEdItem* def = GetEdItem(block.m_nItemPalette, block.m_sItemIndex)) {
      const int answer = ApplyItemDefEffect(*def, hero);
      // A nonzero answer from the item's effect is passed on at once, and no wait starts.
      if (answer != 0) return answer;
      // The same block gives again only after g_nHitLevel * 60 frames, unless the wait is cleared
      // below.
      hero.m_nItemBlockWait = g_nHitLevel * 60;
      gave = true;
    }
  }
  if (hero.m_nItemBlockWait != 0) {
    if (hero.m_bAirLock) {
      // Leaving the ground by an air lock ends the wait.
      hero.m_nItemBlockWait = 0;
    } else {
      if (hero.m_nItemBlockWait > 0) --hero.m_nItemBlockWait;
      // Stepping onto a different floor key, on a frame when nothing was given, ends the wait, so
      // the next block can give at once.
      if (hero.m_pGroundBlock && hero.m_pFloorKey != hero.m_pPrevFloorKey && !gave) {
        hero.m_nItemBlockWait = 0;
        StickToGround(hero);
      }
    }
  }
  return 0;
}
