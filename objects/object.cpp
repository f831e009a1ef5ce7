/*
 * Holds the physics every play object shares: setup of identity and sizes, integer scaling, and
 * clamping the collision box to the scroll range, stage area or map with a contact code. It also
 * covers speed-limited moves, gravity and friction, the screen rectangle of the graphic cell,
 * visibility and block tests, and the sine-motion helpers. Position writes go through SetX/SetY so
 * a solid character's box changes are counted. Each clamp then recomputes the right or bottom
 * edge, calls the subclass's hit-box update and refreshes the corner cells, so a move must end in
 * a clamp before those are read.
 */
#include "objects/object.h"

#include <cmath>

#include "foundation/play_math.h"
#include "play/map_cells.h"
#include "play/scroll_axis.h"
#include "project/stage.h"

// The write counters and the ring of the last hit-box writers, read by the place searches to tell
// a stale box copy.
std::uint64_t g_nSolidBoxWrites = 0;
std::uint64_t g_nHitBoxWrites = 0;
const cObject* g_HitBoxWriters[kHitBoxWriteLog] = {};

// Adds one solid write, and more hit writes than the log holds, so every copy taken before this
// call falls outside the log and is dropped.
void NoteEveryBoxWritten() {
  ++g_nSolidBoxWrites;
  g_nHitBoxWrites += kHitBoxWriteLog + 1;
}

cObject::cObject() = default;
cObject::cObject(const cObject& other) = default;
cObject::~cObject() = default;

// Only the cObject part is copied. Each of the four cBoxEdge assignments notes every box as
// written.
void cObject::CopyFrom(const cObject& other) {
  if (&other != this) cObject::operator=(other);
}

void cObject::SetUpBase(int number, int control, int input, int group, int graphic,
                        const AnimeRuns* anime, int startRun, int offsetX, int offsetY,
                        int width, int height, int cellWidth, int cellHeight, int facing,
                        int moveKind, int copyIndex) {
  m_nNumber = number;
  m_nControl = control;
  m_nInput = input;
  m_nGroup = group;
  m_nGraphic = graphic;
  // The scaled and unscaled values start equal, as at scale 1. Scale later derives the scaled ones
  // from the unscaled ones.
  m_Rect.m_nOffsetX = m_Rect.m_nBaseOffsetX = offsetX;
  m_Rect.m_nOffsetY = m_Rect.m_nBaseOffsetY = offsetY;
  m_nWidth = m_nBaseWidth = width;
  m_nHeight = m_nBaseHeight = height;
  m_Rect.m_nWidth = m_Rect.m_nBaseWidth = cellWidth;
  m_Rect.m_nHeight = m_Rect.m_nBaseHeight = cellHeight;
  m_nFacing = facing;
  m_sCopyIndex = static_cast<std::int16_t>(copyIndex);
  // The largest 32-bit value stands for unlimited life.
  m_nLife = 2147483647;
  // Without a table the animation is left as it was; with one, the start sequence is forced even
  // if already running.
  if (anime) {
    m_Anime.Init(*anime);
    m_Anime.Set(startRun, 1);
  }
  m_dVX = m_dVY = 0;
  m_dInertiaX = m_dInertiaY = 0;
  // Speeds, inertia and flags are reset, but the position is kept. Callers set it afterwards and
  // clamp it.
  m_bPresent = 0;
  m_bOnScreen = 0;
  m_bAppeared = 0;
  SetMoveKind(moveKind);
}

// Gravity and block passing come as a pair per fly option.
void cObject::SetMoveKind(int kind) {
  switch (kind) {
    case MOVE_GROUND:
      m_bNoGravity = 0;
      m_nBlockPass = BLOCKPASS_COLLIDE;
      break;
    case MOVE_FLY_THROUGH:
      m_bNoGravity = 1;
      m_nBlockPass = BLOCKPASS_THROUGH;
      break;
    case MOVE_FLY:
      m_bNoGravity = 1;
      m_nBlockPass = BLOCKPASS_COLLIDE;
      break;
    case MOVE_FLY_DIE:
      m_bNoGravity = 1;
      m_nBlockPass = BLOCKPASS_DIE;
      break;
    // An unknown kind leaves both settings as they were.
    default:
      break;
  }
}

// Equal scales do nothing, not even OnScaled.
void cObject::Scale(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // Sizes are always rebuilt from the unscaled values, so repeated scalings do not compound.
  // Example: base width 16 at scale 3 gives 48, whatever the previous scale was.
  m_nWidth = MulWrap32(newScale, m_nBaseWidth);
  m_nHeight = MulWrap32(newScale, m_nBaseHeight);
  m_Rect.m_nOffsetX = MulWrap32(newScale, m_Rect.m_nBaseOffsetX);
  m_Rect.m_nOffsetY = MulWrap32(newScale, m_Rect.m_nBaseOffsetY);
  m_Rect.m_nWidth = MulWrap32(newScale, m_Rect.m_nBaseWidth);
  m_Rect.m_nHeight = MulWrap32(newScale, m_Rect.m_nBaseHeight);
  // The position shift uses the difference of the scales; the subclass then rescales its own boxes
  // in OnScaled.
  AdjustForScale(newScale, oldScale);
  OnScaled(newScale);
}

void cObject::AdjustForScale(int newScale, int oldScale) {
  AdjustXForScale(newScale, oldScale);
  AdjustYForScale(newScale, oldScale);
}

// Moves x left by half the base width per added scale step, which keeps the centre. Example: base
// 16, scale 1 to 3: x falls by 16; the old centre x+8 equals the new centre x-16+24. There is no
// equal-scale guard, so it still clamps when the scales match.
void cObject::AdjustXForScale(int newScale, int oldScale) {
  SetX(m_dX - MulWrap32(SubWrap32(newScale, oldScale), m_nBaseWidth >> 1));
  ClampX(CLAMP_MAP);
}

namespace {

// The corner cell of a coordinate: its integer part shifted right by 5.
std::int32_t CellOf(double v) { return TruncToInt32(v) >> 5; }

}  // namespace

// Clamps, then refreshes the derived state in every mode, including an unknown mode that clamps
// nothing.
int cObject::ClampX(int mode) {
  const cScrollAxis& axis = ScrollAxisX();
  const int w = m_nWidth;
  int code = MOVE_INSIDE;
  switch (mode) {
    // The box is held inside the scroll range, yet the code stays MOVE_INSIDE even when it was
    // moved.
    case CLAMP_SCROLL:
      if (m_dX < axis.m_nMin) SetX(axis.m_nMin);
      else if (m_dX + w - 1 >= axis.m_nMax) SetX(SubWrap32(axis.m_nMax, w));
      break;
    // Clamped at the stage area. MOVE_OUT_OF_SCROLL is reported only when no clamp happened.
    case CLAMP_STAGE:
      if (m_dX < axis.m_nStart) SetX(axis.m_nStart);
      else if (m_dX + w - 1 >= axis.m_nEnd) SetX(SubWrap32(axis.m_nEnd, w));
      else if (m_dX < axis.m_nMin || m_dX + w - 1 >= axis.m_nMax) code = MOVE_OUT_OF_SCROLL;
      break;
    // Only the map edges clamp. Inside the map the first match wins: map edge, then stage margin,
    // then scroll range.
    case CLAMP_MAP:
      if (m_dX < 0) {
        SetX(0);
        code = MOVE_AT_MAP_EDGE;
      } else if (m_dX + w - 1 >= axis.m_nMapSize) {
        SetX(SubWrap32(axis.m_nMapSize, w));
        code = MOVE_AT_MAP_EDGE;
      } else if (m_dX < axis.m_nStart || m_dX + w - 1 >= axis.m_nEnd) {
        code = MOVE_IN_MARGIN;
      } else if (m_dX < axis.m_nMin || m_dX + w - 1 >= axis.m_nMax) {
        code = MOVE_OUT_OF_SCROLL;
      }
      break;
    default:
      break;
  }
  // The box is closed. Example: x 100 and width 32 give right 131, so the left and right cells are
  // 100>>5 = 3 and 131>>5 = 4.
  SetRight(m_dX + w - 1);
  UpdateHitBoxX();
  m_nLeftCell = CellOf(m_dX);
  m_nRightCell = CellOf(m_dRight);
  return code;
}

// Works like ClampX, but vertical codes tell above from below, and the map clamp has a size limit.
int cObject::ClampY(int mode) {
  const cScrollAxis& axis = ScrollAxisY();
  const int h = m_nHeight;
  int code = MOVE_INSIDE;
  switch (mode) {
    case CLAMP_SCROLL:
      if (m_dY < axis.m_nMin) SetY(axis.m_nMin);
      else if (m_dY + h - 1 >= axis.m_nMax) SetY(SubWrap32(axis.m_nMax, h));
      break;
    // The stage mode reports above the scroll range as MOVE_OUT_OF_SCROLL and below it as
    // MOVE_BELOW_SCROLL.
    case CLAMP_STAGE:
      if (m_dY < axis.m_nStart) SetY(axis.m_nStart);
      else if (m_dY + h - 1 >= axis.m_nEnd) SetY(SubWrap32(axis.m_nEnd, h));
      else if (m_dY < axis.m_nMin) code = MOVE_OUT_OF_SCROLL;
      else if (m_dY + h - 1 >= axis.m_nMax) code = MOVE_BELOW_SCROLL;
      break;
    case CLAMP_MAP:
      // A box at least kMapMarginPixels tall is neither moved nor given a code past the top or
      // bottom of the map; it reports MOVE_INSIDE.
      if (m_dY < 0) {
        // An object as tall as the margin stays where it is.
        if (h < kMapMarginPixels) {
          SetY(0);
          code = MOVE_AT_MAP_EDGE;
        }
      } else if (m_dY + h - 1 >= axis.m_nMapSize) {
        if (h < kMapMarginPixels) {
          SetY(SubWrap32(axis.m_nMapSize, h));
          code = MOVE_AT_MAP_BOTTOM;
        }
      } else if (m_dY < axis.m_nStart) {
        code = MOVE_IN_MARGIN;
      } else if (m_dY + h - 1 >= axis.m_nEnd) {
        code = MOVE_BELOW_STAGE;
      } else if (m_dY < axis.m_nMin) {
        code = MOVE_OUT_OF_SCROLL;
      } else if (m_dY + h - 1 >= axis.m_nMax) {
        code = MOVE_BELOW_SCROLL;
      }
      break;
    default:
      break;
  }
  // Derived edges and cells are taken after any clamp, so they always match the final y.
  SetBottom(m_dY + h - 1);
  UpdateHitBoxY();
  m_nTopCell = CellOf(m_dY);
  m_nBottomCell = CellOf(m_dBottom);
  return code;
}

namespace {

// NaN is zeroed first: comparisons with NaN are false, so it would pass both limits unchanged.
void LimitSpeed(double& v) {
  if (std::isnan(v)) v = 0;  // a speed from a division by zero moves nothing
  if (v > g_dSpeedMax) v = g_dSpeedMax;
  if (v < -g_dSpeedMax) v = -g_dSpeedMax;
}

}  // namespace

// The limited speed is written back to m_dVX, so callers see the clamped value.
int cObject::MoveX(int mode) {
  LimitSpeed(m_dVX);
  SetX(m_dX + m_dVX);
  return ClampX(mode);
}

int cObject::MoveY(int mode) {
  LimitSpeed(m_dVY);
  SetY(m_dY + m_dVY);
  return ClampY(mode);
}

// Adds one sub-step of gravity per call to objects that fall.
void cObject::ApplyGravity() {
  if (m_bNoGravity == 0) m_dVY = m_dVY + g_dGravity;
}

// Reduces the magnitude by m_dDecel and stops at 0. Example: 0.3 with decel 0.5 becomes 0, not
// -0.2. Nothing happens when disabled or already 0.
void cObject::ApplyFriction(double& value, int enabled) {
  if (!enabled || value == 0) return;
  if (value > 0) {
    value = value - m_dDecel;
    if (value < 0) value = 0;
  } else {
    value = value + m_dDecel;
    if (value > 0) value = 0;
  }
}

// Turns the box corner minus the cell offset into screen pixels against the camera position.
void cObject::UpdateScreenRect() {
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  const std::int32_t camX = TruncToInt32(ax.m_dPos);
  const std::int32_t camY = TruncToInt32(ay.m_dPos);
  const int offX = m_Rect.m_nOffsetX;
  const int offY = m_Rect.m_nOffsetY;
  std::int32_t left, top;
  // For falling objects the camera position is truncated first and the result truncated again.
  if (m_bNoGravity == 0) {
    left = TruncToInt32((m_dX - offX) - camX);
    top = TruncToInt32((m_dY - offY) - camY);
  } else {
    // For flyers the rounding depends on the scroll. A still camera, or one at its limit,
    // subtracts truncated values. A moving camera with a screen-bound object subtracts the exact
    // camera position before truncating. Example: x 100.2 and camera 10.5 give 89 there, but 90 in
    // the other ways.
    if (ax.m_dSpeed == 0.0 || ax.m_bAtLimit)
      left = SubWrap32(SubWrap32(TruncToInt32(m_dX), camX), offX);
    else if (m_bScreenBound)
      left = SubWrap32(TruncToInt32(m_dX - ax.m_dPos), offX);
    else
      left = TruncToInt32((m_dX - offX) - camX);
    // While the vertical scroll moves, a flyer's top is drawn one pixel lower than the truncation
    // gives.
    if (ay.m_dSpeed == 0.0 || ay.m_bAtLimit)
      top = SubWrap32(SubWrap32(TruncToInt32(m_dY), camY), offY);
    else
      top = AddWrap32(SubWrap32(TruncToInt32(m_dY - ay.m_dPos), offY), 1);
  }
  m_Rect.m_nLeft = left;
  m_Rect.m_nTop = top;
  // Right and bottom are inclusive, being left + width - 1 and top + height - 1.
  m_Rect.m_nRight = SubWrap32(AddWrap32(left, m_Rect.m_nWidth), 1);
  m_Rect.m_nBottom = SubWrap32(AddWrap32(top, m_Rect.m_nHeight), 1);
}

// Tests whether the closed box overlaps the 640x480 view that starts at the camera. An ignored
// axis always counts as overlapping.
int cObject::IsOnScreenAxes(int ignoreX, int ignoreY) const {
  const double camX = ScrollAxisX().m_dPos;
  const double camY = ScrollAxisY().m_dPos;
  if (!ignoreX && !(m_dRight >= camX && camX + 640 > m_dX)) return 0;
  if (!ignoreY && !(m_dBottom >= camY && camY + 480 > m_dY)) return 0;
  return 1;
}

int cObject::IsOnScreen() const { return IsOnScreenAxes(0, 0); }

// A value of 1 tests the whole map; any other value tests the stage area. Both use half-open upper
// limits.
int cObject::IsInStage(int wholeMap) const {
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  if (wholeMap == 1)
    return m_dX >= 0 && m_dRight < ax.m_nMapSize && m_dY >= 0 && m_dBottom < ay.m_nMapSize;
  return m_dX >= ax.m_nStart && m_dRight < ax.m_nEnd && m_dY >= ay.m_nStart &&
         m_dBottom < ay.m_nEnd;
}

// A closed test: touching an edge of the rectangle counts as inside.
int cObject::InRect(double left, double top, double right, double bottom) const {
  return m_dX <= right && m_dRight >= left && m_dY <= bottom && m_dBottom >= top;
}

// Only the four corner cells are looked up, using the cells the last clamps stored.
int cObject::HitBlockCorners() {
  const int shift = ScrollAxisX().m_nShift;
  const std::int32_t corners[4][2] = {{m_nLeftCell, m_nTopCell},
                                      {m_nLeftCell, m_nBottomCell},
                                      {m_nRightCell, m_nTopCell},
                                      {m_nRightCell, m_nBottomCell}};
  // The first blocking corner answers 1, and the rest are not looked up.
  for (const auto& c : corners) {
    if (MapCellHitMode(MapCellIndexAt(c[0], c[1], shift), m_nGroup) != 0) return 1;
  }
  return 0;
}

int cObject::HitBlockCornersEx(int) { return HitBlockCorners(); }

// An object drawn this frame is never far off. Margins are in 32-pixel cells beyond the 640x480
// view. Example: camera x 320 and left margin 2 flag an object whose right edge is at most 256.
int cObject::IsFarOffScreen(const cEraseArea& area) const {
  if (m_bOnScreen) return 0;
  const cScrollAxis& ax = ScrollAxisX();
  const cScrollAxis& ay = ScrollAxisY();
  const double camX = ax.m_dPos;
  const double camY = ay.m_dPos;
  if (area.m_bLeft && TruncToInt32(camX - MulWrap32(32, area.m_nMarginLeft)) >= m_dRight) return 1;
  if (area.m_bRight && TruncToInt32(camX + MulWrap32(32, area.m_nMarginRight) + 640) <= m_dX) return 1;
  if (area.m_bBottom && TruncToInt32(MulWrap32(32, area.m_nMarginBottom) + camY + 480) <= m_dY) return 1;
  if (area.m_bTop && TruncToInt32(camY - MulWrap32(32, area.m_nMarginTop)) >= m_dBottom) return 1;
  // Touching or passing any map edge counts as far off, whatever the area's flags say.
  if (m_dX <= 0 || m_dRight >= ax.m_nMapSize - 1 || m_dY <= 0 || m_dBottom >= ay.m_nMapSize - 1)
    return 1;
  return 0;
}

// The phase counts degrees times g_dHitLevel. The result is the derivative of amplitude x sin,
// scaled to one sub-step: w cos(w(phase/N + offset)) x amplitude / N.
double CalcWavePos(double amplitude, int frequency, double& phase, double step, double offset) {
  const double w = frequency * kDegToRad;
  const double result = w * PlayCos(w * (phase / g_dHitLevel + offset)) * amplitude / g_dHitLevel;
  phase = phase + step;
  // The wrap subtracts one cycle only, so a step longer than a cycle leaves the phase above it.
  if (phase >= 360 * g_dHitLevel) phase = phase - 360 * g_dHitLevel;
  return result;
}

// The derivative of CalcWavePos per sub-step: -w^2 sin(...) x amplitude / N^2. The phase advances
// and wraps in the same way.
double CalcWaveAccel(double amplitude, int frequency, double& phase, double step,
                     double offset) {
  const double w = frequency * kDegToRad;
  const double result =
      -(w * PlaySin(w * (phase / g_dHitLevel + offset)) * (w / g_dHitLevel) * amplitude) /
      g_dHitLevel;
  phase = phase + step;
  if (phase >= 360 * g_dHitLevel) phase = phase - 360 * g_dHitLevel;
  return result;
}

// Computes g_dHitLevel - v / gravity, truncated. Example: N 4, gravity 0.5, v -2 gives 4 + 4 = 8.
int SubStepsToTop(double v) { return TruncToInt32(g_dHitLevel - v / g_dGravity); }
