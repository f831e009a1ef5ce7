/*
 * Fires a shot definition's volley and places summons. FireShot builds a sVolley record for each
 * copy of the definition, changing speed, angle, range and lifetime from copy to copy. It hands
 * each copy to the formation handler that m_nFormation picks from g_FormationFunc. Each handler
 * runs a layout that turns the owner's (or a reference object's) screen rectangle plus the camera
 * into a base point, per-object steps and a velocity, then calls SpawnAt once per object. SpawnAt
 * acts by the running command's kind: it adds a shot to the list, changes a block, or spawns a
 * character or an item from a palette. The summon entry points reuse the same formations with a
 * null shot list.
 */
#include "objects/shot_fire.h"

#include <cmath>

#include "content/command_tables.h"
#include "content/palette.h"
#include "flows/flow_run.h"
#include "foundation/play_math.h"
#include "foundation/random.h"
#include "objects/aim.h"
#include "objects/chara.h"
#include "objects/hero.h"
#include "objects/item.h"
#include "objects/play_units.h"
#include "play/play_scene.h"
#include "play/scroll_axis.h"
#include "play/spawn.h"
#include "project/system_data.h"

// Firing angle in degrees for each direction code, read through DirAngle. With SetVelocity's
// negated cosine and sine, 0 moves toward negative x, 90 toward negative y, 180 toward positive x
// and 270 toward positive y. So code 2 gets 0 and code 3 gets 180, matching StraightVelocity.
const double g_DirAngle[12] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225};
// The same angles as whole numbers.
const std::int32_t g_DirAngleInt[12] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225};

// Formation handlers indexed by m_nFormation; every caller checks the index against
// FORMATION_COUNT and fires nothing when it is out of range.
const FormationHandler g_FormationFunc[FORMATION_COUNT] = {
    FireStraightA, FireStraightB, FireSpread, FireThunder, FireExplosion, FireSurround,
};

namespace {

// The firing's own degree factors.
constexpr double kDegRad = kAngleDegToRad;
constexpr double kRadDeg = 57.29577951308232;
// A reference, so each use reads the current g_dDiagonal; it scales every diagonal step, offset
// and speed in this file.
const double& kK = g_dDiagonal;

// The angle of a direction code; a code without one (13 and above) has 0.
double DirAngle(int code) { return code >= 0 && code < 12 ? g_DirAngle[code] : 0.0; }

// The velocity of the record's speed in the direction theta (degrees).
void SetVelocity(sVolley& v, double theta) {
  // Example: speed 2 at theta 90 gives dVX 0 and dVY -2; at theta 180 it gives dVX 2 and dVY 0.
  v.dVX = -PlayCos(theta * kDegRad) * v.dSpeed;
  v.dVY = -PlaySin(theta * kDegRad) * v.dSpeed;
}

// What the layouts read: the object size, count and spacings of the formation, the camera,
// and an object's screen rectangle of its graphic cell.
struct sGeom {
  // w and h are the object cell size, n the count, S the spacing (formation value times 16) and q
  // half of it; with no definition n, S and q stay 0.
  int w, h, n, S, q;
  // The camera position truncated to whole units, added to screen coordinates to give spawn
  // positions.
  int cx, cy;
  // The untruncated camera position, used where a layout sums in doubles.
  double camX, camY;
  // The screen rectangle of the object passed to Geom, with its centre in Mx and My.
  int L, T, R, B, W, H, Mx, My;
  // The sums of the layouts, 32-bit ints that wrap: a screen coordinate plus the camera, the
  // spacing plus the object size, and half the spacing plus half the object.
  int CamX(int x) const { return AddWrap32(cx, x); }
  int CamY(int y) const { return AddWrap32(cy, y); }
  // StepX and StepY advance from one object to the next: the object size plus the spacing.
  int StepX() const { return AddWrap32(S, w); }
  int StepY() const { return AddWrap32(S, h); }
  // GapX and GapY are half a step, used to centre a row on its anchor.
  int GapX() const { return AddWrap32(q, w >> 1); }
  int GapY() const { return AddWrap32(q, h >> 1); }
};

// to - from - (size >> 1) + (object >> 1) + 1 in 32 bits: from the owner's centre past its
// far edge by half an object.
int FarSide(int to, int from, int size, int object) {
  return AddWrap32(AddWrap32(SubWrap32(SubWrap32(to, from), size >> 1), object >> 1), 1);
}

// Reads the camera from both scroll axes and the object's current m_Rect, so callers refresh the
// rectangle first; FireShot and Summon call UpdateScreenRect.
sGeom Geom(const sVolley& v, const cEdShot* def, const cObject& o) {
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  sGeom g{};
  g.w = v.nCellWidth;
  g.h = v.nCellHeight;
  if (def) {
    g.n = def->m_nCount;
    g.S = def->m_sFormationValue[0] * 16;
    g.q = def->m_sFormationValue[0] * 8;
  }
  g.camX = ax.m_dPos;
  g.camY = ay.m_dPos;
  g.cx = TruncToInt32(g.camX);
  g.cy = TruncToInt32(g.camY);
  const sDrawRect& r = o.m_Rect;
  g.L = r.m_nLeft;
  g.T = r.m_nTop;
  g.R = r.m_nRight;
  g.B = r.m_nBottom;
  g.W = r.m_nWidth;
  g.H = r.m_nHeight;
  // The rectangle centre: the left edge plus half the width.
  g.Mx = AddWrap32(g.L, g.W >> 1);
  g.My = AddWrap32(g.T, g.H >> 1);
  return g;
}

// The diagonal anchor points beside the owner.
int X8(const sGeom& g) {
  // X8 lies on the negative-x side of the owner's centre and X10 on the positive side; Y8 lies
  // toward negative y and Y9 toward positive y. Each is offset by the owner's and the object's
  // half sizes scaled by kK, then moved back by half the object so it gives the object's corner.
  // Codes 8 to 11 pair them as LayoutSpread does.
  return TruncToInt32(g.CamX(g.Mx) + kK * SubWrap32(SubWrap32(1, g.W >> 1), g.w >> 1) -
                      (g.w >> 1));
}
int X10(const sGeom& g) {
  return TruncToInt32(g.CamX(g.Mx) + kK * FarSide(g.R, g.L, g.W, g.w) - (g.w >> 1));
}
int Y8(const sGeom& g) {
  return TruncToInt32(g.CamY(g.My) - kK * AddWrap32(g.H >> 1, g.h >> 1) - (g.h >> 1));
}
int Y9(const sGeom& g) {
  return TruncToInt32(g.CamY(g.My) + kK * FarSide(g.B, g.T, g.H, g.h) - (g.h >> 1));
}

// Each layout runs this last, so the base is first computed from the rectangle alone and only then
// moved by this copy's launch offset.
void AddLaunchOffsets(sVolley& v) {
  v.nBaseX = AddWrap32(v.nBaseX, v.nLaunchX);
  v.nBaseY = AddWrap32(v.nBaseY, v.nLaunchY);
}

// The velocity of the straight formations by code (other codes leave it).
void StraightVelocity(sVolley& v) {
  // Diagonal codes get kK times the speed on each axis.
  const double s = v.dSpeed;
  switch (v.nDirection) {
    case 2:
      v.dVX = -s;
      v.dVY = 0;
      break;
    case 3:
      v.dVX = s;
      v.dVY = 0;
      break;
    case 6:
      v.dVX = 0;
      v.dVY = -s;
      break;
    case 7:
      v.dVX = 0;
      v.dVY = s;
      break;
    case 8:
      v.dVX = -kK * s;
      v.dVY = -kK * s;
      break;
    case 9:
      v.dVX = -kK * s;
      v.dVY = kK * s;
      break;
    case 10:
      v.dVX = kK * s;
      v.dVY = -kK * s;
      break;
    case 11:
      v.dVX = kK * s;
      v.dVY = kK * s;
      break;
    default:
      break;
  }
}

// The aim or the direction, from a point, plus the record's angle.
double AimOrDirection(double x, double y, cCharaBase& owner, cEdShot& def, sVolley& v) {
  // Aiming needs the aim flag; otherwise the direction code's fixed angle is used.
  const double a = ShotAimFlag(def) ? AimAngle(x, y, owner, def, v) : DirAngle(v.nDirection);
  return a + v.nAngle;
}

// The record's angle: the offset, mirrored for an owner facing right, plus a random spread.
std::int32_t FiringAngle(const cEdShot& def, const cObject& owner, std::int32_t offset) {
  std::int32_t angle = offset;
  // Example: offset 30 with mirroring and facing 1 becomes 330; a spread of 5 then adds a random
  // value between -5 and 5.
  if (def.m_bMirrorAngle && owner.m_nFacing == 1) angle = 360 - angle;
  if (def.m_sSpreadAngle != 0) angle += RandRange(-def.m_sSpreadAngle, def.m_sSpreadAngle);
  return angle;
}

// The reference object of THUNDER and SURROUND, or none.
cCharaBase* ReferenceObject(cCharaBase& owner, const cEdShot& def) {
  // Base choice 0 is the owner's aim-slot target, 1 the first hero and 2 the owner itself. Any
  // other choice, or an empty slot, gives none, and the formation fires nothing.
  switch (ShotBaseObject(def)) {
    case 0:
      return owner.m_Targets[ShotAimSlot(def)];
    case 1:
      return g_Heroes.empty() ? nullptr : &g_Heroes.front();
    case 2:
      return &owner;
    default:
      return nullptr;
  }
}

void StartAtBase(sVolley& v) {
  v.nSpawnX = v.nBaseX;
  v.nSpawnY = v.nBaseY;
}

// n objects along the row or column from the base point.
void SpawnRow(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  // Each spawn reads nSpawnX and nSpawnY, so the cursor starts at the base and the layout's base
  // stays untouched.
  StartAtBase(v);
  // A count of 0 spawns nothing; the first object sits on the base and each later one a step
  // further on.
  for (int i = 0; i < def.m_nCount; ++i) {
    SpawnAt(list, v, owner, run, def);
    v.nSpawnX = AddWrap32(v.nSpawnX, v.nStepX);
    v.nSpawnY = AddWrap32(v.nSpawnY, v.nStepY);
  }
}

// The palettes of the summons: the stage's unless the choice is 0.
sPaletteLists SummonPalette(const cEdShot& params) {
  // PaletteLists is asked for list 2 when the summon palette choice is nonzero, and for list 1
  // otherwise.
  return PaletteLists(params.m_nSummonPalette != 0 ? 2 : 1);
}

template <class T>
bool InPalette(const cVector<T>* list, int index) {
  // False for a null list, so a palette with no list of that kind summons nothing.
  return list && index >= 0 && index < static_cast<int>(list->size());
}

// The common part of the summons: the record set up for one copy of the formation.
void Summon(cCharaBase& owner, cCmdRun& run, cEdShot& params, int cell, bool blocks) {
  // Summons get speed 1, no angle, no range or lifetime, and a square cell of the caller's size.
  sVolley v{};
  v.nCellWidth = v.nCellHeight = cell;
  v.nDirection = ShotDirCode(params.m_nDirection, owner.m_nFacing);
  v.dSpeed = 1.0;
  owner.UpdateScreenRect();
  // Each cell toggles at most once within one volley.
  if (blocks && ShotBlockChangeKind(params) == BLOCKCHANGE_TOGGLE && g_pPlayScene)
    g_pPlayScene->m_ToggledCells.clear();
  // Only copy 0's launch offset is used, and the formation runs once.
  v.nLaunchX = TruncToInt32(params.GetOffsetX(0, owner.m_nFacing));
  v.nLaunchY = TruncToInt32(params.GetOffsetY(0, owner.m_nFacing));
  const int formation = params.m_nFormation;
  // The null list makes SpawnAt's shot case return, so only the summon cases of the running
  // command act.
  if (formation >= 0 && formation < FORMATION_COUNT)
    g_FormationFunc[formation](nullptr, owner, run, params, v);
}

void AddLink(cCharaBase* chara, cShot* shot, int kind) {
  // A null character gets no link, and a link equal to one already present is not added again.
  if (!chara) return;
  const sShotLink link{shot, kind};
  if (!HasShotLink(chara->m_ShotLinks, link)) chara->m_ShotLinks.push_back(link);
}

}  // namespace

// Choice 0 fires forward along x and choice 1 backward (code 3 is positive x, code 2 negative x).
// Choices 4 and 5 pick vertical code 7 or 6 by facing, and 12 maps the current flow's first key.
// Any other choice is already a code and passes through. Example: choice 0 with facing 1 gives 3.
int ShotDirCode(int choice, int facing) {
  const bool right = facing == 1;
  switch (choice) {
    case 0:
      return right ? 3 : 2;
    case 1:
      return right ? 2 : 3;
    case 4:
      return right ? 7 : 6;
    case 5:
      return right ? 6 : 7;
    case 12: {
      const cFlowRun* flow = CurFlow();
      // Without a current flow the key is 0.
      return MapDirection(flow ? flow->m_nFirstKey : 0, 0, facing);
    }
    default:
      return choice;
  }
}

// ---- layouts ------------------------------------------------------------------------------

void LayoutStraightA(sVolley& v, const cEdShot& def, const cObject& owner) {
  const sGeom g = Geom(v, &def, owner);
  const int n = g.n;
  // On diagonal rows the span of the n - 1 gaps is scaled by kK.
  const double across = kK * (n - 1);
  switch (v.nDirection) {
    case 2:
    case 3:
      // Codes 2 and 3 stand a column beside the negative-x or positive-x edge, centred on My.
      // Example: n 3, object height 32 and formation value 1 (S 16, q 8) give base My - 16 - 48 =
      // My - 64 and step 48, so the objects span My - 64 to My + 64.
      v.nBaseX = v.nDirection == 2 ? SubWrap32(g.CamX(AddWrap32(g.L, 1)), g.w)
                                   : g.CamX(AddWrap32(g.R, 1));
      v.nBaseY = SubWrap32(SubWrap32(g.CamY(g.My), MulWrap32(n - 1, g.q)), MulWrap32(n, g.h >> 1));
      v.nStepX = 0;
      v.nStepY = g.StepY();
      break;
    case 6:
    case 7:
      // Codes 6 and 7 lay a row beyond the top or bottom edge, centred on Mx the same way.
      v.nBaseX = SubWrap32(SubWrap32(g.CamX(g.Mx), MulWrap32(n - 1, g.q)), MulWrap32(n, g.w >> 1));
      v.nBaseY = v.nDirection == 6 ? SubWrap32(g.CamY(g.T), g.h) : g.CamY(AddWrap32(g.B, 1));
      v.nStepX = g.StepX();
      v.nStepY = 0;
      break;
    case 8:
    case 9:
      // Diagonal rows start at the X8/X10 and Y8/Y9 anchors, moved back along the row by n - 1
      // half-steps scaled by kK. Each step runs across the flight direction: for codes 8 and 11 x
      // and y step in opposite senses, for 9 and 10 in the same sense.
      v.nBaseX = TruncToInt32(X8(g) - across * g.GapX());
      v.nBaseY = v.nDirection == 8 ? TruncToInt32(Y8(g) + across * g.GapY())
                                   : TruncToInt32(Y9(g) - across * g.GapY());
      v.nStepX = g.StepX();
      v.nStepY = v.nDirection == 8 ? NegWrap32(g.StepY()) : g.StepY();
      break;
    case 10:
    case 11:
      v.nBaseX = TruncToInt32(X10(g) - across * g.GapX());
      v.nBaseY = v.nDirection == 10 ? TruncToInt32(Y8(g) - across * g.GapY())
                                    : TruncToInt32(Y9(g) + across * g.GapY());
      v.nStepX = g.StepX();
      v.nStepY = v.nDirection == 10 ? g.StepY() : NegWrap32(g.StepY());
      break;
    default:
      break;
  }
  // The velocity follows the code only; the angled layouts replace it afterwards.
  StraightVelocity(v);
  AddLaunchOffsets(v);
}

void PlaceRotatedFromOwner(sVolley& v, const cObject& owner, double theta) {
  const sGeom g = Geom(v, nullptr, owner);
  // The base is the owner centre plus the far-side distances a and b, scaled by kK and rotated by
  // theta plus 225 degrees. The camera is added in doubles here, not truncated as CamX does.
  const double phi = (theta + 225) * kDegRad;
  const double a = kK * FarSide(g.B, g.T, g.H, g.h);
  const double b = kK * FarSide(g.R, g.L, g.W, g.w);
  const double sinPhi = PlaySin(phi), cosPhi = PlayCos(phi);
  v.nBaseX = TruncToInt32(g.Mx + g.camX + a * sinPhi + b * cosPhi - (g.w >> 1));
  v.nBaseY = TruncToInt32(g.My + g.camY + b * sinPhi - a * cosPhi - (g.h >> 1));
}

void LayoutStraightAAngled(sVolley& v, cEdShot& def, cCharaBase& owner) {
  // Without the rotate flag the straight layout is kept and only the velocity is turned, using the
  // aim or direction angle seen from the first object's centre.
  if (!ShotRotateFlag(def)) {
    LayoutStraightA(v, def, owner);
    const double theta = AimOrDirection(AddWrap32(v.nBaseX, v.nCellWidth >> 1),
                                        AddWrap32(v.nBaseY, v.nCellHeight >> 1), owner, def, v);
    SetVelocity(v, theta);
    return;
  }
  const sGeom g = Geom(v, &def, owner);
  // With rotation the angle is taken from the owner's centre plus the launch offset, and the base
  // is then placed around the owner by that angle.
  const double theta0 = AimOrDirection(AddWrap32(g.CamX(g.Mx), v.nLaunchX),
                                       AddWrap32(g.CamY(g.My), v.nLaunchY), owner, def, v);
  PlaceRotatedFromOwner(v, owner, theta0);
  // When aiming, the angle is taken again from the placed first object, so the row aims from where
  // it will actually be.
  const double theta = ShotAimFlag(def)
                           ? AimAngle(AddWrap32(AddWrap32(v.nBaseX, v.nLaunchX), g.w >> 1),
                                      AddWrap32(AddWrap32(v.nBaseY, v.nLaunchY), g.h >> 1), owner,
                                      def, v) +
                                 static_cast<double>(v.nAngle)
                           : theta0;
  const double d = PlaySin(theta * kDegRad);
  const double e = PlayCos(theta * kDegRad);
  const int alongX = MulWrap32(g.GapX(), g.n - 1);
  const int alongY = MulWrap32(g.GapY(), g.n - 1);
  // d and e are the sine and cosine of the flight angle. The step is at right angles to the
  // velocity (-e, -d) when the cell is square, and the sign test picks which way along that line
  // the row runs. The base moves back by n - 1 half-steps, so the row is centred on the placed
  // point.
  if ((d >= 0) == (e >= 0)) {
    v.nBaseX = TruncToInt32(v.nBaseX - d * alongX);
    v.nStepX = TruncToInt32(d * g.StepX());
    v.nBaseY = TruncToInt32(v.nBaseY + e * alongY);
    v.nStepY = TruncToInt32(e * NegWrap32(g.StepY()));
  } else {
    v.nBaseX = TruncToInt32(v.nBaseX + d * alongX);
    v.nStepX = TruncToInt32(d * NegWrap32(g.StepX()));
    v.nBaseY = TruncToInt32(v.nBaseY - e * alongY);
    v.nStepY = TruncToInt32(e * g.StepY());
  }
  AddLaunchOffsets(v);
  // The same velocity that SetVelocity would give for theta.
  v.dVX = -e * v.dSpeed;
  v.dVY = -d * v.dSpeed;
}

void LayoutStraightB(sVolley& v, const cEdShot& def, const cObject& owner) {
  const sGeom g = Geom(v, &def, owner);
  // The first object's bottom lines up with the owner's bottom edge, and the row climbs one
  // negative StepY at a time.
  v.nBaseY = AddWrap32(SubWrap32(g.CamY(g.B), g.h), 1);
  v.nStepX = 0;
  v.nStepY = NegWrap32(g.StepY());
  // left puts the object's far edge beside the owner's left edge; right starts just past the
  // owner's right edge.
  const int left = SubWrap32(g.CamX(AddWrap32(g.L, 1)), g.w), right = g.CamX(AddWrap32(g.R, 1));
  switch (v.nDirection) {
    case 2:
    case 8:
    case 9:
      v.nBaseX = left;
      break;
    case 3:
    case 10:
    case 11:
      v.nBaseX = right;
      break;
    case 6:
    case 7:
      // Vertical codes have no side of their own, so the owner's facing picks the side.
      v.nBaseX = owner.m_nFacing == 1 ? right : left;
      break;
    default:
      break;
  }
  StraightVelocity(v);
  AddLaunchOffsets(v);
}

void LayoutStraightBAngled(sVolley& v, cEdShot& def, cCharaBase& owner) {
  LayoutStraightB(v, def, owner);
  // The row layout stays, and the velocity is turned to the aim or direction angle seen from the
  // first object's centre.
  const double theta = AimOrDirection(AddWrap32(v.nBaseX, v.nCellWidth >> 1),
                                      AddWrap32(v.nBaseY, v.nCellHeight >> 1), owner, def, v);
  SetVelocity(v, theta);
}

// Places the single point that FireSpread fans out from: beside the owner's edge for straight
// codes, and at the diagonal anchors for codes 8 to 11.
void LayoutSpread(sVolley& v, const cEdShot& def, const cObject& owner) {
  const sGeom g = Geom(v, &def, owner);
  switch (v.nDirection) {
    case 2:
      v.nBaseX = SubWrap32(g.CamX(AddWrap32(g.L, 1)), g.w);
      v.nBaseY = SubWrap32(g.CamY(g.My), g.h >> 1);
      break;
    case 3:
      v.nBaseX = g.CamX(AddWrap32(g.R, 1));
      v.nBaseY = SubWrap32(g.CamY(g.My), g.h >> 1);
      break;
    case 6:
      v.nBaseX = SubWrap32(g.CamX(g.Mx), g.w >> 1);
      v.nBaseY = SubWrap32(g.CamY(g.T), g.h);
      break;
    case 7:
      v.nBaseX = SubWrap32(g.CamX(g.Mx), g.w >> 1);
      v.nBaseY = g.CamY(AddWrap32(g.B, 1));
      break;
    case 8:
      v.nBaseX = X8(g);
      v.nBaseY = Y8(g);
      break;
    case 9:
      v.nBaseX = X8(g);
      v.nBaseY = Y9(g);
      break;
    case 10:
      v.nBaseX = X10(g);
      v.nBaseY = Y8(g);
      break;
    case 11:
      v.nBaseX = X10(g);
      v.nBaseY = Y9(g);
      break;
    default:
      break;
  }
  AddLaunchOffsets(v);
}

void LayoutSpreadAngled(sVolley& v, cEdShot& def, cCharaBase& owner) {
  if (!ShotRotateFlag(def)) {
    LayoutSpread(v, def, owner);
    return;
  }
  // With rotation the point is placed around the owner by the aim or direction angle instead.
  const sGeom g = Geom(v, &def, owner);
  const double theta0 = AimOrDirection(AddWrap32(g.CamX(g.Mx), v.nLaunchX),
                                       AddWrap32(g.CamY(g.My), v.nLaunchY), owner, def, v);
  PlaceRotatedFromOwner(v, owner, theta0);
  AddLaunchOffsets(v);
}

void LayoutThunder(sVolley& v, const cEdShot& def, const cObject& owner, const cObject& ref) {
  // The geometry comes from the reference object, so the line passes through its centre.
  const sGeom g = Geom(v, &def, ref);
  const int w = g.w, h = g.h;
  // With bCompatShot set, objects touch with no spacing.
  const int sp = g_SystemData.bCompatShot ? 0 : g.S;
  // G is the gap between rows and r the row count, both taken from the formation values.
  const int G = def.m_sFormationValue[2] * 16;
  const int r = def.m_sFormationValue[1];
  const int stepX = AddWrap32(w, sp), stepY = AddWrap32(h, sp);
  // Diagonal steps are the straight steps scaled by kK.
  const int dx = TruncToInt32(stepX * kK), dy = TruncToInt32(stepY * kK);
  const int ndx = TruncToInt32(NegWrap32(stepX) * kK), ndy = TruncToInt32(NegWrap32(stepY) * kK);
  switch (v.nDirection) {
    case 2:
      // Straight codes start the line at one bound and step along the flight direction. Code 2
      // starts at the camera plus 640 minus one object and steps back; code 3 starts at the camera
      // and steps forward.
      v.nBaseX = TruncToInt32(g.camX + 640 - w);
      v.nBaseY = SubWrap32(g.CamY(g.My), h >> 1);
      v.nStepX = NegWrap32(stepX);
      v.nStepY = 0;
      break;
    case 3:
      v.nBaseX = g.cx;
      v.nBaseY = SubWrap32(g.CamY(g.My), h >> 1);
      v.nStepX = stepX;
      v.nStepY = 0;
      break;
    case 6:
      v.nBaseX = SubWrap32(g.CamX(g.Mx), w >> 1);
      v.nBaseY = TruncToInt32(g.camY + 480 - h);
      v.nStepX = 0;
      v.nStepY = NegWrap32(stepY);
      break;
    case 7:
      v.nBaseX = SubWrap32(g.CamX(g.Mx), w >> 1);
      v.nBaseY = g.cy;
      v.nStepX = 0;
      v.nStepY = stepY;
      break;
    case 8: {
      // Diagonal codes run a line through the reference centre in the flight direction, starting
      // from the bound behind it. a and b are the centre's distances to the two bounds on that
      // side, and the smaller one picks the bound the line reaches first. Example for code 11: Mx
      // 100 and My 300 give a 100 < b 300, so the base is x 0, y 200 plus the camera.
      const int a = SubWrap32(640, g.Mx), b = SubWrap32(480, g.My);
      if (a < b) {
        v.nBaseX = TruncToInt32(g.camX + 640 - w);
        v.nBaseY = TruncToInt32(g.My + g.camY + a - h);
      } else {
        v.nBaseX = TruncToInt32(g.Mx + g.camX + b - w);
        v.nBaseY = TruncToInt32(g.camY + 480 - h);
      }
      v.nStepX = ndx;
      v.nStepY = ndy;
      break;
    }
    case 9: {
      const int a = SubWrap32(640, g.Mx), b = g.My;
      if (a < b) {
        v.nBaseX = TruncToInt32(g.camX + 640 - w);
        v.nBaseY = TruncToInt32(g.My + g.camY - a);
      } else {
        v.nBaseX = TruncToInt32(g.Mx + g.camX + b - w);
        v.nBaseY = g.cy;
      }
      v.nStepX = ndx;
      v.nStepY = dy;
      break;
    }
    case 10: {
      const int a = g.Mx, b = SubWrap32(480, g.My);
      if (a < b) {
        v.nBaseX = g.cx;
        v.nBaseY = TruncToInt32(g.My + g.camY + a - h);
      } else {
        v.nBaseX = TruncToInt32(g.Mx + g.camX - b);
        v.nBaseY = TruncToInt32(g.camY + 480 - h);
      }
      v.nStepX = dx;
      v.nStepY = ndy;
      break;
    }
    case 11: {
      const int a = g.Mx, b = g.My;
      if (a < b) {
        v.nBaseX = g.cx;
        v.nBaseY = TruncToInt32(g.My + g.camY - a);
      } else {
        v.nBaseX = TruncToInt32(g.Mx + g.camX - b);
        v.nBaseY = g.cy;
      }
      v.nStepX = dx;
      v.nStepY = dy;
      break;
    }
    default:
      break;
  }
  StraightVelocity(v);
  // Each row is a copy of the line shifted by G across it, and the base moves back by f. Example:
  // r 3 and G 32 give f 32 and rows at -32, 0 and 32; r 4 gives f 48 and rows at -48, -16, 16 and
  // 48.
  if (r >= 2) {
    // Rows centred on the line: the offset of the first row wraps at 32 bits.
    const int f = AddWrap32(MulWrap32((r - 1) >> 1, G), r % 2 == 0 ? (G >> 1) : 0);
    const int fk = TruncToInt32(f * kK), gk = TruncToInt32(G * kK);
    switch (v.nDirection) {
      case 2:
      case 3:
        v.nRowStepX = 0;
        v.nRowStepY = G;
        v.nBaseY = SubWrap32(v.nBaseY, f);
        break;
      case 6:
      case 7:
        v.nRowStepX = G;
        v.nRowStepY = 0;
        v.nBaseX = SubWrap32(v.nBaseX, f);
        break;
      case 8:
      case 11:
        v.nRowStepX = gk;
        v.nRowStepY = TruncToInt32(-G * kK);
        v.nBaseX = SubWrap32(v.nBaseX, fk);
        v.nBaseY = AddWrap32(v.nBaseY, fk);
        break;
      case 9:
      case 10:
        v.nRowStepX = gk;
        v.nRowStepY = gk;
        v.nBaseX = SubWrap32(v.nBaseX, fk);
        v.nBaseY = SubWrap32(v.nBaseY, fk);
        break;
      default:
        break;
    }
  }
  AddLaunchOffsets(v);
}

void LayoutThunderAngled(sVolley& v, const cEdShot& def, const cObject& owner, const cObject& ref) {
  LayoutThunder(v, def, owner, ref);
  // The line layout stays; only the velocity is turned to the record's angle plus the code's
  // angle.
  SetVelocity(v, v.nAngle + DirAngle(v.nDirection));
}

void LayoutAtOwnerCentre(sVolley& v, const cEdShot& def, const cObject& owner) {
  const sGeom g = Geom(v, &def, owner);
  // The launch offset is added here directly, so this layout does not call AddLaunchOffsets.
  v.nBaseX = AddWrap32(TruncToInt32(g.Mx + g.camX - (g.w >> 1)), v.nLaunchX);
  v.nBaseY = AddWrap32(TruncToInt32(g.My + g.camY - (g.h >> 1)), v.nLaunchY);
}

// ---- aiming -------------------------------------------------------------------------------

int AimAngle(double x, double y, cCharaBase& owner, cEdShot& def, sVolley& volley) {
  // The definition gives the slot. An empty slot fires along the facing: 180 (positive x) for
  // facing 1, and 0 (negative x) otherwise.
  const cCharaBase* target = owner.m_Targets[ShotAimSlot(def)];
  if (!target) return owner.m_nFacing == 1 ? 180 : 0;
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  const int cx = TruncToInt32(ax.m_dPos), cy = TruncToInt32(ay.m_dPos);
  // The target's centre in screen coordinates; adding cx and cy puts it in the same coordinates as
  // x and y.
  const int tMx = CellCentreX(*target), tMy = CellCentreY(*target);
  // An axis counts as scrolling only when its speed is nonzero and it is not at its limit.
  const bool scrolling =
      (ax.m_dSpeed != 0 && !ax.m_bAtLimit) || (ay.m_dSpeed != 0 && !ay.m_bAtLimit);
  if (scrolling && !ShotScreenBound(def) && target->m_bScreenBound) {
    // The lead on a target that keeps its place on the scrolling screen, for the speed of a
    // shot of this copy.
    cShot probe;
    // The probe shot is set up with this copy's record only to read the copy index that sets the
    // speed; it is added to no list.
    probe.SetUp(0, owner, kShotCmdKind, def, volley);
    probe.m_bScreenBound = 0;
    const double speed =
        (def.m_sSpeed + probe.m_sCopyIndex * def.m_sSpeedClone) * 0.1 / g_dHitLevel;
    double vx = 0, vy = 0;
    std::int32_t request = 0;
    // CalcAimVelocity works in screen coordinates, so the camera is taken off the firing point.
    // Its result overwrites the record's speed, which FireShot then keeps raising copy by copy.
    CalcAimVelocity(vx, vy, request, target, x - cx, y - cy, tMx, tMy, speed, 0, 1, 0);
    volley.dSpeed = std::sqrt(vx * vx + vy * vy) * g_dHitLevel;
    return TruncToInt32(PlayAtan2(vy, vx) * kRadDeg + 180);
  }
  // Plain aim: the direction from the point to the target's centre, plus 180 to match SetVelocity,
  // rounded by adding 0.5 before truncation. Example: a target straight along positive x gives
  // atan2 0, so 180, which SetVelocity turns into a positive dVX.
  return TruncToInt32(PlayAtan2(AddWrap32(cy, tMy) - y, AddWrap32(cx, tMx) - x) * kRadDeg + 180 +
                      0.5);
}

// ---- formations ---------------------------------------------------------------------------

void FireStraightA(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  // A nonzero angle or the aim flag needs the angled layout; otherwise the velocity comes straight
  // from the code.
  if (v.nAngle != 0 || ShotAimFlag(def))
    LayoutStraightAAngled(v, def, owner);
  else
    LayoutStraightA(v, def, owner);
  SpawnRow(list, owner, run, def, v);
}

void FireStraightB(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  if (v.nAngle != 0 || ShotAimFlag(def))
    LayoutStraightBAngled(v, def, owner);
  else
    LayoutStraightB(v, def, owner);
  SpawnRow(list, owner, run, def, v);
}

void FireSpread(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  if (v.nAngle != 0 || ShotAimFlag(def))
    LayoutSpreadAngled(v, def, owner);
  else
    LayoutSpread(v, def, owner);
  // The fan's centre angle is the aim from the single spawn point, or the code's angle.
  const double a = ShotAimFlag(def) ? AimAngle(AddWrap32(v.nBaseX, v.nCellWidth >> 1),
                                               AddWrap32(v.nBaseY, v.nCellHeight >> 1), owner,
                                               def, v)
                                    : DirAngle(v.nDirection);
  const int n = def.m_nCount;
  const double fan = def.m_sFormationValue[0];
  // k centres the fan on that angle. With fan 10, n 3 gives k 1 and offsets -10, 0 and 10; n 4
  // gives k 1.5 and offsets -15, -5, 5 and 15.
  const double k = n % 2 != 0 ? (n >> 1) : (n >> 1) - 0.5;
  double theta = a + v.nAngle - fan * k;
  StartAtBase(v);
  // Every object shares one spawn point and differs only in velocity.
  for (int i = 0; i < n; ++i) {
    SetVelocity(v, theta);
    SpawnAt(list, v, owner, run, def);
    theta += fan;
  }
}

void FireThunder(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  const cCharaBase* ref = ReferenceObject(owner, def);
  // Without a reference object no volley is fired.
  if (!ref) return;
  if (v.nAngle == 0)
    LayoutThunder(v, def, owner, *ref);
  else
    LayoutThunderAngled(v, def, owner, *ref);
  const int rows = def.m_sFormationValue[1];
  StartAtBase(v);
  for (int i = 0; i < def.m_nCount; ++i) {
    // Each position along the line spawns a column of rows from a copy of the record, so the line
    // cursor in v is untouched; with 0 rows nothing spawns.
    sVolley column = v;
    for (int j = 0; j < rows; ++j) {
      SpawnAt(list, column, owner, run, def);
      column.nSpawnX = AddWrap32(column.nSpawnX, column.nRowStepX);
      column.nSpawnY = AddWrap32(column.nSpawnY, column.nRowStepY);
    }
    v.nSpawnX = AddWrap32(v.nSpawnX, v.nStepX);
    v.nSpawnY = AddWrap32(v.nSpawnY, v.nStepY);
  }
}

void FireExplosion(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  LayoutAtOwnerCentre(v, def, owner);
  StartAtBase(v);
  const int n = def.m_nCount;
  // The objects leave the owner's centre evenly around a full circle, starting at the code's angle
  // plus the record's angle. Example: n 4 from 0 gives 0, 90, 180 and 270.
  double e = DirAngle(v.nDirection) + v.nAngle;
  for (int i = 0; i < n; ++i) {
    SetVelocity(v, e);
    SpawnAt(list, v, owner, run, def);
    e += 360.0 / n;
  }
}

void FireSurround(cShotList* list, cCharaBase& owner, cCmdRun& run, cEdShot& def, sVolley& v) {
  const cCharaBase* ref = ReferenceObject(owner, def);
  if (!ref) return;
  const sGeom g = Geom(v, &def, *ref);
  v.nBaseX = TruncToInt32(g.Mx + g.camX - (g.w >> 1) + v.nLaunchX);
  v.nBaseY = TruncToInt32(g.My + g.camY - (g.h >> 1) + v.nLaunchY);
  // rho is the ring radius: formation value times 16.
  const double rho = def.m_sFormationValue[0] * 16.0;
  const int n = def.m_nCount;
  double u = DirAngle(v.nDirection) + v.nAngle;
  for (int i = 0; i < n; ++i) {
    // Each object sits rho from the centre at angle u, rounded. SetVelocity then points it along
    // (-cos, -sin), back toward the centre.
    v.nSpawnX = AddWrap32(TruncToInt32(rho * PlayCos(u * kDegRad) + 0.5), v.nBaseX);
    v.nSpawnY = AddWrap32(TruncToInt32(rho * PlaySin(u * kDegRad) + 0.5), v.nBaseY);
    SetVelocity(v, u);
    SpawnAt(list, v, owner, run, def);
    u += 360.0 / n;
  }
}

// ---- firing and summoning -----------------------------------------------------------------

void FireShot(cShotList& list, cCharaBase& owner, cCmdRun& run, cEdShot& def) {
  sVolley v{};
  // The cell is the size factor times 16 on both sides.
  v.nCellWidth = v.nCellHeight = def.m_nSizeFactor * 16;
  v.nDirection = ShotDirCode(def.m_nDirection, owner.m_nFacing);
  // Rectangles are refreshed before any layout reads them: the owner's, the aim target's, and that
  // of a distinct in-range target slot, each only when its m_nControl is nonzero.
  if (owner.m_nControl != 0) owner.UpdateScreenRect();
  const int aimSlot = ShotAimSlot(def), targetSlot = ShotTargetSlot(def);
  if (cCharaBase* aimed = owner.m_Targets[aimSlot]; aimed && aimed->m_nControl != 0)
    aimed->UpdateScreenRect();
  if (targetSlot != aimSlot && targetSlot >= 0 &&
      targetSlot < static_cast<int>(owner.m_Targets.size())) {
    cCharaBase* target = owner.m_Targets[targetSlot];
    if (target && target->m_nControl != 0) target->UpdateScreenRect();
  }
  // Speed, angle, range and lifetime here belong to copy 0; the loop adds each clone step after a
  // copy fires.
  v.dSpeed = def.m_sSpeed * 0.1;
  v.nAngle = FiringAngle(def, owner, def.m_sAngleDev);
  v.nRange = def.m_sRange;
  v.nLifetime = def.m_sLifetime;
  const int formation = def.m_nFormation;
  // A clone count of k fires k + 1 copies, each with its own index and launch offset. Example:
  // speed 20 with clone speed 5 gives copies at 2.0, 2.5 and 3.0.
  for (int i = 0; i <= def.m_nClonesPerShot; ++i) {
    v.sCopyIndex = static_cast<std::int16_t>(i);
    v.nLaunchX = TruncToInt32(def.GetOffsetX(i, owner.m_nFacing));
    v.nLaunchY = TruncToInt32(def.GetOffsetY(i, owner.m_nFacing));
    if (formation >= 0 && formation < FORMATION_COUNT)
      g_FormationFunc[formation](&list, owner, run, def, v);
    v.dSpeed = v.dSpeed + def.m_sSpeedClone * 0.1;
    // The angle is rebuilt from the base deviation rather than accumulated, so each copy gets a
    // fresh random spread; the next copy uses m_sAngleDev plus i + 1 clone deviations.
    v.nAngle = FiringAngle(def, owner, def.m_sAngleDev + def.m_sAngleDevClone * (i + 1));
    v.nRange += def.m_sRangeClone;
    v.nLifetime += def.m_sLifetimeClone;
  }
}

void SummonCharaFromPalette(cCharaBase& owner, cCmdRun& run, cEdShot& params) {
  const CharaVector* list = SummonPalette(params).pCharas;
  // The index is checked here because SpawnAt indexes the palette without a check.
  if (!InPalette(list, params.m_sSummonIndex)) return;
  const cEdChara& def = list->data()[params.m_sSummonIndex];
  // Only entries with m_nControl 1 are summoned, with a cell of the entry's scale times 32.
  if (def.m_nControl != 1) return;
  Summon(owner, run, params, def.m_nScale * 32, false);
}

void SummonItemFromPalette(cCharaBase& owner, cCmdRun& run, cEdShot& params) {
  const ItemVector* list = SummonPalette(params).pItems;
  if (!InPalette(list, params.m_sSummonIndex)) return;
  Summon(owner, run, params, list->data()[params.m_sSummonIndex].m_nScale * 32, false);
}

void SummonBlockFromPalette(cCharaBase& owner, cCmdRun& run, cEdShot& params) {
  if (!InPalette(SummonPalette(params).pBlocks, params.m_sSummonIndex)) return;
  // Blocks use a fixed cell of 32 and clear the toggled-cell set when blocks toggle.
  Summon(owner, run, params, 32, true);
}

void SpawnAt(cShotList* list, sVolley& v, cCharaBase& owner, cCmdRun& run, cEdShot& def) {
  // Nothing happens without a running command or a play scene.
  if (!run.m_pCmd || !g_pPlayScene) return;
  cPlayScene& scene = *g_pPlayScene;
  // The spawn cursor the formation has set.
  const double x = v.nSpawnX, y = v.nSpawnY;
  switch (run.m_pCmd->m_nKind) {
    case CMD_SHOT: {
      // A null list, as in summons, or a full list drops the shot.
      if (!list || RunTimeListFull(list->size())) return;
      cShot temp;
      // The shot takes the scene's current shot number; the number then moves on, wrapping at 32
      // bits.
      temp.SetUp(scene.m_nShotNo, owner, kShotCmdKind, def, v);
      cShot& shot = AddShotToList(*list, temp);
      scene.m_nShotNo = AddWrap32(scene.m_nShotNo, 1);
      const int guide = shot.m_Def.m_nGuide;
      // Only guides that follow the target keep it and link the shot to it; every other guide
      // drops the target.
      if (guide == GUIDE_AIM_TARGET || guide == GUIDE_HOME_TARGET)
        AddLink(shot.m_pTarget, &shot, 0);
      else
        shot.m_pTarget = nullptr;
      // The owner always gets a link under kOwnerSlot.
      AddLink(shot.m_pOwner, &shot, kOwnerSlot);
      break;
    }
    case CMD_SUMMON_BLOCK: {
      BlockVector* blocks = SummonPalette(def).pBlocks;
      if (!blocks) return;
      // The index is not checked here; SummonBlockFromPalette checks it before the formation runs.
      ChangeBlock(x, y, def, (*blocks)[def.m_sSummonIndex]);
      break;
    }
    case CMD_SUMMON_CHARA: {
      CharaVector* charas = SummonPalette(def).pCharas;
      if (!charas) return;
      // Reversal gives 1 for facing 0 and 0 for any other facing.
      const int facing = ShotReverseFacing(def) ? 1 - (owner.m_nFacing != 0) : owner.m_nFacing;
      const cEdChara& chara = (*charas)[def.m_sSummonIndex];
      int group = 0;
      // The group comes from the summoned entry, the owner's definition or the shot definition.
      switch (ShotGroupChoice(def)) {
        case 0:
          group = chara.m_nGroup;
          break;
        case 1:
          group = owner.m_Def.m_nGroup;
          break;
        case 2:
          group = def.m_nGroup;
          break;
        default:
          return;  // no group named: nothing summoned
      }
      // The character takes the scene's character number, and the owner is passed along.
      SpawnCharacter(g_CharaList, x, y, group, facing, def, chara, scene.m_nCharaNo, &owner);
      break;
    }
    case CMD_SUMMON_ITEM: {
      ItemVector* items = SummonPalette(def).pItems;
      if (!items) return;
      SpawnItem(g_ItemList, x, y, def, (*items)[def.m_sSummonIndex], scene.m_nItemNo);
      break;
    }
    default:
      break;
  }
}
