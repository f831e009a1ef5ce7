/*
 * Turns a start, a target and a speed into a velocity and a facing request, and finds characters
 * to aim at. CalcAimVelocity and its single-axis forms correct the velocity for the screen's
 * scroll speeds, depending on the carry setting and on whether mover and partner keep their place
 * on the screen. The cObject move methods feed them the cell centre and a command run's speed,
 * write the result into the run and, on arrival, snap to the target when the run's move record
 * says so. The searches filter a character list through sCharaFilter and return the nearest by
 * walking distance, or the first match.
 */
#include "objects/aim.h"

#include <cmath>

#include "content/command.h"
#include "content/move.h"
#include "flows/flow_run.h"
#include "foundation/compare.h"
#include "foundation/play_math.h"
#include "objects/chara_base.h"
#include "objects/object.h"
#include "play/scroll_axis.h"
#include "project/stage.h"
#include "project/system_data.h"

// Each axis of a diagonal flee gets speed times this, so the vector keeps the length of the speed:
// 10 gives about 7.07 per axis.
const double g_dDiagonal = 1.0 / std::sqrt(2.0);

// Left edge plus half the width, rounded down by the shift: a width of 5 gives left + 2. The sum
// wraps at 32 bits.
std::int32_t CellCentreX(const cObject& object) {
  return AddWrap32(object.m_Rect.m_nLeft, object.m_Rect.m_nWidth >> 1);
}

std::int32_t CellCentreY(const cObject& object) {
  return AddWrap32(object.m_Rect.m_nTop, object.m_Rect.m_nHeight >> 1);
}

// Walking (Manhattan) distance from the object's centre to (x, y), in wrapping 32-bit arithmetic:
// centre (10, 10) to (13, 6) gives 4 + 3 = 7.
std::int32_t WalkDistance(const cObject& object, std::int32_t x, std::int32_t y) {
  return AddWrap32(AbsWrap32(SubWrap32(CellCentreY(object), y)),
                   AbsWrap32(SubWrap32(CellCentreX(object), x)));
}

namespace {

// An axis scrolls by itself with a live speed while it has a speed and is not held at a
// limit.
bool HasLiveSpeed(const cScrollAxis& axis) { return axis.m_dSpeed != 0.0 && !axis.m_bAtLimit; }

// Adds (sign 1) or subtracts (sign -1) the live scroll speeds.
void ApplyLiveSpeeds(double& vx, double& vy, int sign) {
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  if (HasLiveSpeed(ax)) vx = sign > 0 ? vx + ax.m_dSpeed : vx - ax.m_dSpeed;
  if (HasLiveSpeed(ay)) vy = sign > 0 ? vy + ay.m_dSpeed : vy - ay.m_dSpeed;
}

// Facing codes: 1 when moving toward negative x, 2 toward positive x, 0 with no x motion.
std::int32_t FacingRequest(double vx) { return vx < 0 ? 1 : vx > 0 ? 2 : 0; }

bool ScreenBound(int flag) { return flag != 0; }

// One case of the intercept, along the main axis (the one of the larger distance): the other
// axis's terms enter the same formulas in the other roles. dx and dy keep their order in the
// mixed products.
bool SolveIntercept(double dMain, double dOther, double sMain, double sOther, double dx, double dy,
                    double cross, double u, double fromMain, double toMain, double& vMain,
                    double& vOther) {
  // With v the velocity and S the scroll speed, meeting after t sub-steps needs d = t(v − S).
  // Writing q for v's main component gives vOther = SOther + (dOther/dMain)(q − SMain), and the
  // length |v| = u turns into w q² − y q + k = 0, with w, y and k as computed here.
  const double main2 = dMain * dMain;
  const double w = 1 + dOther * dOther / main2;
  const double y = (2 * (dOther * dOther) * sMain - 2 * sOther * dx * dy) / main2;
  const double k = cross / main2 - u * u;
  const double d = y * y - 4 * w * k;
  // A negative discriminant means no velocity of this speed catches the partner.
  if (d < 0) return false;
  const double q = (y + std::sqrt(d)) / (2 * w);
  vMain = dMain >= 0 ? q : -q;
  if (sMain - vMain == 0) return false;
  // t is the number of sub-steps to the meeting; a main speed equal to the scroll speed, or a zero
  // t, leaves no finite solution.
  const double t = (fromMain - toMain) / (sMain - vMain);
  if (t == 0) return false;
  vOther = (dOther + t * sOther) / t;
  return true;
}

// The velocity that meets a partner moving with the screen at (Sx, Sy) per sub-step, at the
// speed of (vx, vy); false when there is none (vx and vy then hold what was reached).
bool Intercept(double& vx, double& vy, double fromX, double fromY, double toX, double toY) {
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  // Only axes not held at a limit count; main is the axis of the larger distance, so its square is
  // zero only when both distances are.
  const double sx = ax.m_bAtLimit ? 0.0 : ax.m_dSpeed;
  const double sy = ay.m_bAtLimit ? 0.0 : ay.m_dSpeed;
  const double dx = toX - fromX;
  const double dy = toY - fromY;
  const double u = std::sqrt(vx * vx + vy * vy);
  const double cross = sy * sy * (dx * dx) + sx * sx * (dy * dy) - 2 * sx * sy * dx * dy;
  // Without scroll, dx = 3, dy = 4 and speed u make y the main axis: w = 25/16, q = 0.8u, t = 5/u
  // and vx = 0.6u, the straight line at speed u.
  if (std::fabs(dy) < std::fabs(dx))
    return SolveIntercept(dx, dy, sx, sy, dx, dy, cross, u, fromX, toX, vx, vy);
  // Reached only when |dx| <= |dy|, so a zero dy means the two points coincide.
  if (dy == 0) return false;
  return SolveIntercept(dy, dx, sy, sx, dx, dy, cross, u, fromY, toY, vy, vx);
}

}  // namespace

// Returns 1 only when arrivalTest is set and the target lies within |s| on both axes; a flee or a
// failed intercept returns 0, and after a failed intercept faceReq is left as the caller had it.
int CalcAimVelocity(double& vx, double& vy, std::int32_t& faceReq, const cObject* partner,
                    double fromX, double fromY, double toX, double toY, double s,
                    int moverScreenBound, int noFlee, int arrivalTest) {
  vx = 0;
  vy = 0;
  const double dx = toX - fromX;
  const double dy = toY - fromY;
  const bool carry = g_SystemData.m_bScrollCarry != 0;
  const bool moverBound = ScreenBound(moverScreenBound);
  // With noFlee set a negative speed takes the normal path below, where the negative s points the
  // velocity away from the target.
  if (s < 0 && !noFlee) {
    // Away from the point on both axes; an axis on which the two are level goes + .
    const double p = -s * g_dDiagonal;
    vx = fromX < toX ? -p : p;
    vy = fromY < toY ? -p : p;
    faceReq = FacingRequest(vx);
    // The flee subtracts the scroll speeds only when mover and partner differ in screen binding.
    if (carry)
      ApplyLiveSpeeds(vx, vy, 1);
    else if (partner && ScreenBound(partner->m_bScreenBound) != moverBound)
      ApplyLiveSpeeds(vx, vy, -1);
    return 0;
  }
  double d = std::sqrt(dx * dx + dy * dy);
  // Zero distance becomes 1 so the division gives a zero velocity instead of NaN.
  if (d == 0) d = 1.0;
  // dx = 3, dy = 4 and s = 10 give d = 5, vx = 6 and vy = 8.
  vx = dx / d * s;
  vy = dy / d * s;
  // Carry adds the scroll speeds for any mover. Otherwise, with a partner, they are subtracted
  // whenever the partner is not screen-bound, nothing changes when both are bound, and a free
  // mover chasing a bound partner on a scrolling screen solves for an intercept.
  if (carry) {
    ApplyLiveSpeeds(vx, vy, 1);
  } else if (partner) {
    const bool partnerBound = ScreenBound(partner->m_bScreenBound);
    if (moverBound) {
      if (!partnerBound) ApplyLiveSpeeds(vx, vy, -1);
    } else if (!partnerBound) {
      ApplyLiveSpeeds(vx, vy, -1);
    } else if (HasLiveSpeed(ScrollAxisX()) || HasLiveSpeed(ScrollAxisY())) {
      if (!Intercept(vx, vy, fromX, fromY, toX, toY)) return 0;
    }
  }
  faceReq = FacingRequest(vx);
  // Arrival here is inclusive: a distance equal to |s| on each axis counts.
  return arrivalTest && std::fabs(dx) <= std::fabs(s) && std::fabs(dy) <= std::fabs(s) ? 1 : 0;
}

namespace {

// The axis speed a mover that does not keep its place on the screen adds to follow a
// partner that does, under the flying-auto-scroll setting.
double FollowSpeed(const cScrollAxis& axis, const cObject* partner, int moverScreenBound) {
  // Unlike CalcAimVelocity, the scroll speed is added only for a free mover whose partner is
  // screen-bound.
  if (moverScreenBound || !partner || !partner->m_bScreenBound || !g_SystemData.m_bScrollCarry)
    return 0.0;
  return HasLiveSpeed(axis) ? axis.m_dSpeed : 0.0;
}

}  // namespace

int CalcMoveTowardX(double& vx, double& vy, std::int32_t& faceReq, const cObject* partner,
                    double from, double to, double s, int moverScreenBound, int arrivalTest) {
  // A start equal to the target moves toward negative x with facing 1.
  if (from < to) {
    faceReq = 2;
    vx = s;
  } else {
    faceReq = 1;
    vx = -s;
  }
  const double follow = FollowSpeed(ScrollAxisX(), partner, moverScreenBound);
  if (follow != 0.0) vx = vx + follow;
  vy = 0;
  // Arrival here is strict: with s = 4 a distance of exactly 4 is not yet an arrival, while
  // CalcAimVelocity counts it.
  return arrivalTest && std::fabs(s) > std::fabs(from - to) ? 1 : 0;
}

int CalcMoveTowardY(double& vx, double& vy, std::int32_t& faceReq, const cObject* partner,
                    double from, double to, double s, int moverScreenBound, int arrivalTest) {
  vy = from < to ? s : -s;
  faceReq = 0;
  const double follow = FollowSpeed(ScrollAxisY(), partner, moverScreenBound);
  if (follow != 0.0) vy = vy + follow;
  vx = 0;
  return arrivalTest && std::fabs(s) > std::fabs(from - to) ? 1 : 0;
}

namespace {

const cEdMove* MoveRecord(const cCmdRun& run) {
  return run.m_pCmd && run.m_pCmd->m_pMove ? run.m_pCmd->m_pMove.get() : nullptr;
}

// On arrival at a move whose record stops there: the screen rectangles the snap reads are
// refreshed unless the move keeps its inertia.
bool StopsAtArrival(cObject& self, cObject* partner, const cCmdRun& run) {
  const cEdMove* move = MoveRecord(run);
  if (!move || !move->m_bStopAtTarget) return false;
  if (!move->m_bSpeedLimit) {
    self.UpdateScreenRect();
    if (partner) partner->UpdateScreenRect();
  }
  return true;
}

}  // namespace

// Aims from the cell centre with the run's speed and noFlee 0, so a negative run speed flees and
// never arrives; stop switches the arrival test on. The return is the arrival flag whether or not
// a snap followed.
int cObject::MoveToward(cCmdRun& run, cObject* partner, double x, double y, int screenBound,
                        int stop) {
  const int arrived =
      CalcAimVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceReq, partner, CellCentreX(*this),
                      CellCentreY(*this), x, y, run.m_dSpeed, screenBound, 0, stop);
  if (arrived && StopsAtArrival(*this, partner, run))
    SetCentreAndStop(TruncToInt32(x), TruncToInt32(y), &run);
  return arrived;
}

int cObject::MoveTowardX(cCmdRun& run, cObject* partner, double x, int screenBound, int stop) {
  const int arrived = CalcMoveTowardX(run.m_dVelX, run.m_dVelY, run.m_nFaceReq, partner,
                                      CellCentreX(*this), x, run.m_dSpeed, screenBound, stop);
  if (arrived && StopsAtArrival(*this, partner, run)) SetCentreXAndStop(TruncToInt32(x), &run);
  return arrived;
}

int cObject::MoveTowardY(cCmdRun& run, cObject* partner, double y, int screenBound, int stop) {
  const int arrived = CalcMoveTowardY(run.m_dVelX, run.m_dVelY, run.m_nFaceReq, partner,
                                      CellCentreY(*this), y, run.m_dSpeed, screenBound, stop);
  if (arrived && StopsAtArrival(*this, partner, run)) SetCentreYAndStop(TruncToInt32(y), &run);
  return arrived;
}

// x and y are in-out: an axis the move record locks keeps the caller's value; otherwise it becomes
// the centre plus the run's target offset. Without a move record neither axis is locked.
void cObject::GetAttachPos(double& x, double& y, const cCmdRun& run) const {
  const cEdMove* move = MoveRecord(run);
  if (!move || !move->m_bLockX)
    x = static_cast<double>(AddWrap32(CellCentreX(*this), run.m_nTargetX));
  if (!move || !move->m_bLockY)
    y = static_cast<double>(AddWrap32(CellCentreY(*this), run.m_nTargetY));
}

namespace {

// The filters of a search, as its caller passed them.
struct sCharaFilter {
  sCharaFilter(int idTest, std::int8_t id, int varTest, std::int16_t var, std::int32_t value,
               std::int32_t compare, int skipSelf, int skipInvincible1, int skipInvincible2,
               int skipBlockChara, std::int32_t ownNumber)
      : bIdTest(idTest),
        nId(id),
        bVarTest(varTest),
        sVar(var),
        nValue(value),
        nCompare(compare),
        bSkipSelf(skipSelf),
        bSkipInvincible1(skipInvincible1),
        bSkipInvincible2(skipInvincible2),
        bSkipBlockChara(skipBlockChara),
        nOwnNumber(ownNumber) {}
  int bIdTest;
  std::int8_t nId;
  int bVarTest;
  std::int16_t sVar;
  std::int32_t nValue;
  std::int32_t nCompare;
  int bSkipSelf, bSkipInvincible1, bSkipInvincible2, bSkipBlockChara;
  std::int32_t nOwnNumber;
};

bool PassesId(const cCharaBase& c, const sCharaFilter& f) {
  // Only the low 8 bits of the character id take part, compared as signed bytes.
  return !f.bIdTest || static_cast<std::int8_t>(c.m_Def.m_nCharaId) == f.nId;
}

bool PassesSkips(const cCharaBase& c, const sCharaFilter& f) {
  if (f.bSkipSelf && c.m_nNumber == f.nOwnNumber) return false;
  if (f.bSkipInvincible1 && c.m_Def.m_nInvincible == 1) return false;
  if (f.bSkipInvincible2 && c.m_Def.m_nInvincible == 2) return false;
  if (f.bSkipBlockChara && c.m_Def.m_bNoHitBox) return false;
  return true;
}

// The variable is read only here, after every other test passed.
bool PassesVar(const cCharaBase& c, const sCharaFilter& f) {
  return !f.bVarTest ||
         CompareByOp(c.m_Vars[f.sVar], f.nValue, static_cast<eCompareOp>(f.nCompare)) != 0;
}

enum class eState { kOnScreen, kOffScreen, kAny };

bool PassesState(const cCharaBase& c, eState state) {
  if (!c.m_bPresent || c.m_bFinished) return false;
  switch (state) {
    case eState::kOnScreen:
      return c.m_bOnScreen != 0;
    case eState::kOffScreen:
      return c.m_bOnScreen == 0;
    case eState::kAny:
      break;
  }
  return true;
}

cCharaBase* NearestWalk(std::int32_t x, std::int32_t y, const cList<cCharaBase*>& list,
                        eState state, const sCharaFilter& f) {
  cCharaBase* best = nullptr;
  // Starts at the largest int32 and takes a candidate only when strictly nearer, so among equally
  // near characters the earlier one in the list wins.
  std::int32_t bestDistance = 2147483647;
  for (cCharaBase* c : list) {
    if (!c || !PassesId(*c, f) || !PassesState(*c, state) || !PassesSkips(*c, f) ||
        !PassesVar(*c, f))
      continue;
    const std::int32_t distance = WalkDistance(*c, x, y);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = c;
    }
  }
  return best;
}

// A character that passes the filters and is not finished (present or not, on the screen or
// not).
bool MatchesStatus(const cCharaBase& c, const sCharaFilter& f) {
  return PassesId(c, f) && !c.m_bFinished && PassesSkips(c, f) && PassesVar(c, f);
}

}  // namespace

cCharaBase* FindNearestChara(std::int32_t x, std::int32_t y, const cList<cCharaBase*>& list,
                             int mode, int idTest, std::int8_t id, int varTest, std::int16_t var,
                             std::int32_t value, std::int32_t compare, int skipSelf,
                             int skipInvincible1, int skipInvincible2, int skipBlockChara,
                             std::int32_t ownNumber) {
  const sCharaFilter f(idTest, id, varTest, var, value, compare, skipSelf, skipInvincible1,
                       skipInvincible2, skipBlockChara, ownNumber);
  switch (mode) {
    case NEAREST_SCREEN_FIRST:
      // Off-screen characters are searched only when no on-screen one passes.
      if (cCharaBase* c = NearestWalk(x, y, list, eState::kOnScreen, f)) return c;
      return NearestWalk(x, y, list, eState::kOffScreen, f);
    case NEAREST_ALL:
      return NearestWalk(x, y, list, eState::kAny, f);
    case NEAREST_SCREEN:
      return NearestWalk(x, y, list, eState::kOnScreen, f);
    default:
      return nullptr;
  }
}

cCharaBase* FindNearestDefault(std::int32_t x, std::int32_t y, const cList<cCharaBase*>& list) {
  // Apart from the mode, which follows the stage's active-only hit setting, the one filter on is
  // skipping characters whose invincibility is 2.
  return FindNearestChara(x, y, list,
                          g_Stage.m_bHitOnlyActive ? NEAREST_SCREEN : NEAREST_SCREEN_FIRST, 0, 0, 0,
                          0, 0, 0, 0, 0, 1, 0, 0);
}

cCharaBase* cObject::FindNearestFromCentre(const cList<cCharaBase*>& list) const {
  return FindNearestDefault(CellCentreX(*this), CellCentreY(*this), list);
}

cCharaBase* FindCharaByStatus(const cList<cCharaBase*>& list, int idTest, std::int8_t id,
                              int varTest, std::int16_t var, std::int32_t value,
                              std::int32_t compare, int skipSelf, int skipInvincible1,
                              int skipInvincible2, int skipBlockChara, std::int32_t ownNumber) {
  const sCharaFilter f(idTest, id, varTest, var, value, compare, skipSelf, skipInvincible1,
                       skipInvincible2, skipBlockChara, ownNumber);
  // The first match in list order; presence and screen position play no part.
  for (cCharaBase* c : list)
    if (c && MatchesStatus(*c, f)) return c;
  return nullptr;
}

cCharaBase* FindLinkedCharaByStatus(const cVector<sTargetRef>& links, int slot, int group,
                                    int allGroups, int idTest, std::int8_t id, int varTest,
                                    std::int16_t var, std::int32_t value, std::int32_t compare,
                                    int skipSelf, int skipInvincible1, int skipInvincible2,
                                    int skipBlockChara, std::int32_t ownNumber) {
  const sCharaFilter f(idTest, id, varTest, var, value, compare, skipSelf, skipInvincible1,
                       skipInvincible2, skipBlockChara, ownNumber);
  // Walked from the back, so of several matching links the last one is returned. A link counts
  // only in the requested slot and, unless allGroups is set, in the requested group.
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    cCharaBase* c = it->pObject;
    if (it->nSlot != slot || !c) continue;
    if (!allGroups && c->m_nGroup != group) continue;
    if (MatchesStatus(*c, f)) return c;
  }
  return nullptr;
}
