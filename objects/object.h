#pragma once
// The base of every object that lives in a running stage (characters, the heroes, items,
// shots and swords): identity, facing, graphic and sequencer, the collision box in map pixels,
// speeds per sub-step, and the primitives of the object physics that the subclasses and the
// play scene combine each sub-step.
#include <bit>
#include <concepts>
#include <cstdint>

#include "foundation/containers.h"
#include "foundation/play_math.h"
#include "media/anime.h"
#include "objects/play_units.h"

class cCharaBase;
class cCmdRun;
class cEraseArea;
// Made only where a character's pass settings are taken from its definition, together with
// the watch on its box as a solid character's (cCharaBase::TakePassDef).
class cSolidWatchKey;

// Where the graphic cell lies on the 640x480 screen, and its geometry (scaled, then unscaled).
struct sDrawRect {
  std::int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  std::int32_t m_nOffsetX = 0, m_nOffsetY = 0;  // cell corner to collision box corner
  std::int32_t m_nWidth = 0, m_nHeight = 0;     // cell size
  std::int32_t m_nBaseOffsetX = 0, m_nBaseOffsetY = 0;
  std::int32_t m_nBaseWidth = 0, m_nBaseHeight = 0;
};

// A rectangle in map pixels (closed on both axes).
struct sDRect {
  double m_dLeft = 0, m_dTop = 0, m_dRight = 0, m_dBottom = 0;

  void Clear() { *this = sDRect{}; }
  void Copy(const sDRect& other) { *this = other; }
  // Neither lies strictly left of, right of, above or below the other.
  bool Overlaps(const sDRect& other) const {
    return !(m_dRight < other.m_dLeft || other.m_dRight < m_dLeft || m_dBottom < other.m_dTop ||
             other.m_dBottom < m_dTop);
  }
};

class cObject;

// The searches by place keep copies of boxes: the solid characters' collision boxes, and the
// characters' hit boxes. Every write of such a box is noted here by the object that owns it,
// whatever path leads to the write, so that a copy is known stale before it is read.
//
// Changes of a solid character's collision box.
extern std::uint64_t g_nSolidBoxWrites;
// Writes of hit boxes: their count, and the owners of the last kHitBoxWriteLog of them, the
// n-th in g_HitBoxWriters[n % kHitBoxWriteLog]. A copy older than the log is dropped.
inline constexpr std::uint64_t kHitBoxWriteLog = 64;
extern std::uint64_t g_nHitBoxWrites;
extern const cObject* g_HitBoxWriters[kHitBoxWriteLog];
// A hit box of owner written.
inline void NoteHitBoxWrite(const cObject* owner) {
  g_HitBoxWriters[g_nHitBoxWrites % kHitBoxWriteLog] = owner;
  ++g_nHitBoxWrites;
}
// A whole box copied over another, as when a whole object is copied: every copy is stale.
void NoteEveryBoxWritten();

// An edge of an object's collision box: read as a double anywhere, written only by the object,
// which notes the change (cObject::SetX and its siblings).
class cBoxEdge {
 public:
  cBoxEdge() = default;
  cBoxEdge(const cBoxEdge&) = default;
  operator double() const { return m_d; }

 private:
  friend class cObject;
  cBoxEdge& operator=(const cBoxEdge& other) {
    m_d = other.m_d;
    NoteEveryBoxWritten();
    return *this;
  }
  double m_d = 0;
};

// A hit box: the rectangle in map pixels, then its place relative to the collision box's
// corner and its size (scaled, then unscaled). The rectangle is placed only through the object
// that owns the box (cObject::PlaceHitBoxX and its siblings), which notes the write.
class sHitBox {
 public:
  sHitBox() = default;
  sHitBox(const sHitBox&) = default;
  sHitBox& operator=(const sHitBox& other) {
    m_Rect = other.m_Rect;
    CopySizes(other);
    NoteEveryBoxWritten();
    return *this;
  }
  const sDRect& Rect() const { return m_Rect; }

  std::int32_t m_nOffsetX = 0, m_nOffsetY = 0, m_nWidth = 0, m_nHeight = 0;
  std::int32_t m_nBaseOffsetX = 0, m_nBaseOffsetY = 0, m_nBaseWidth = 0, m_nBaseHeight = 0;

 private:
  friend class cObject;
  void CopySizes(const sHitBox& other) {
    m_nOffsetX = other.m_nOffsetX, m_nOffsetY = other.m_nOffsetY;
    m_nWidth = other.m_nWidth, m_nHeight = other.m_nHeight;
    m_nBaseOffsetX = other.m_nBaseOffsetX, m_nBaseOffsetY = other.m_nBaseOffsetY;
    m_nBaseWidth = other.m_nBaseWidth, m_nBaseHeight = other.m_nBaseHeight;
  }
  sDRect m_Rect;
};

// The definition's fly option.
enum eMoveKind : std::int32_t {
  MOVE_GROUND = 0,
  MOVE_FLY_THROUGH = 1,  // "ON (ブロックをすり抜ける)"
  MOVE_FLY = 2,          // "ON (ブロックに当たる)"
  MOVE_FLY_DIE = 3,      // "ON (ブロックに当たると即死)"
};

enum eBlockPass : std::int8_t {
  BLOCKPASS_THROUGH = 0,
  BLOCKPASS_COLLIDE = 1,
  BLOCKPASS_DIE = 2,
};

// Contact codes of the clamps and moves.
enum eMoveResult : std::int32_t {
  MOVE_INSIDE = 0,          // inside the scroll range
  MOVE_OUT_OF_SCROLL = 1,   // partly outside the scroll range (y: above it)
  MOVE_IN_MARGIN = 2,       // partly in the stage margins (y: above the stage area)
  MOVE_AT_MAP_EDGE = 3,     // clamped at the map's left or right edge (y: its top)
  MOVE_BELOW_SCROLL = 4,    // y: below the scroll range (x: reported by characters for 3)
  MOVE_BELOW_STAGE = 5,     // y: below the stage area
  MOVE_AT_MAP_BOTTOM = 6,   // y: clamped at the map's bottom
  MOVE_CRUSHED = 7,         // added by the characters' vertical step
  MOVE_FELL = 8,
};

// Clamp modes: the scroll range, the stage area, the whole map.
enum eClampMode : int { CLAMP_SCROLL = 0, CLAMP_STAGE = 1, CLAMP_MAP = 2 };

class cObject {
 public:
  cObject();
  cObject(const cObject& other);
  virtual ~cObject();

  // ---- virtual operations, in slot order ----
  // Copies every field of the object part of another object.
  virtual void CopyFrom(const cObject& other);
  // Changes the integer scale factor (1 = normal size): sizes, then position, then OnScaled.
  virtual void Scale(int newScale, int oldScale);
  virtual void OnScaled(int scale) {}
  virtual void AdjustYForScale(int newScale, int oldScale) {}
  virtual void UpdateHitBoxX() {}
  virtual void UpdateHitBoxY() {}
  virtual void SetCentre(int x, int y) {}
  virtual void SetCentreAndStop(int x, int y, cCmdRun* run) {}
  virtual void SetCentreX(int x) {}
  virtual void SetCentreXAndStop(int x, cCmdRun* run) {}
  virtual void SetCentreY(int y) {}
  virtual void SetCentreYAndStop(int y, cCmdRun* run) {}

  // ---- the collision box ----
  // Each edge is written here alone; a change of a solid character's box is noted.
  void SetX(double x) { WriteEdge(m_dX, x); }
  void SetY(double y) { WriteEdge(m_dY, y); }
  void SetRight(double right) { WriteEdge(m_dRight, right); }
  void SetBottom(double bottom) { WriteEdge(m_dBottom, bottom); }
  // Whether the collision box is a solid character's, whose changes are noted: set with the
  // pass settings it follows, by the key's only maker.
  void WatchAsSolid(bool solid, const cSolidWatchKey&) { m_bSolidBox = solid ? 1 : 0; }
  bool WatchedAsSolid() const { return m_bSolidBox != 0; }

  // ---- the hit boxes ----
  // A hit box is named by its member: owner.*box is the owner's own box, and the write is
  // noted with the owner as its writer, so that no object can place another's box unseen.
  // The box placed at the collision box's corner x (y) plus its offset.
  template <class O, class T>
  requires std::derived_from<O, T> && std::derived_from<O, cObject>
  static void PlaceHitBoxX(O& owner, sHitBox T::*box, double x) {
    sHitBox& b = owner.*box;
    const double left = AddWrap32(TruncToInt32(x), b.m_nOffsetX);
    static_cast<cObject&>(owner).PlaceHitEdges(b.m_Rect.m_dLeft, b.m_Rect.m_dRight, left,
                                               left + b.m_nWidth - 1);
  }
  template <class O, class T>
  requires std::derived_from<O, T> && std::derived_from<O, cObject>
  static void PlaceHitBoxY(O& owner, sHitBox T::*box, double y) {
    sHitBox& b = owner.*box;
    const double top = AddWrap32(TruncToInt32(y), b.m_nOffsetY);
    static_cast<cObject&>(owner).PlaceHitEdges(b.m_Rect.m_dTop, b.m_Rect.m_dBottom, top,
                                               top + b.m_nHeight - 1);
  }
  // The box emptied, its rectangle with it.
  template <class O, class T>
  requires std::derived_from<O, T> && std::derived_from<O, cObject>
  static void ClearHitBox(O& owner, sHitBox T::*box) {
    sHitBox& b = owner.*box;
    b.m_Rect.Clear();
    b.CopySizes(sHitBox{});
    NoteHitBoxWrite(&static_cast<const cObject&>(owner));
  }
  // The box given a rectangle.
  template <class O, class T>
  requires std::derived_from<O, T> && std::derived_from<O, cObject>
  static void SetHitRect(O& owner, sHitBox T::*box, const sDRect& rect) {
    (owner.*box).m_Rect = rect;
    NoteHitBoxWrite(&static_cast<const cObject&>(owner));
  }

  // ---- operations ----
  // Stores identity, graphic, sizes (each both scaled and unscaled), facing and move kind;
  // life unlimited; with an animation table, starts sequence startRun (forced). Speeds and
  // the present, on-screen and appearance flags are cleared; the position is not touched.
  void SetUpBase(int number, int control, int input, int group, int graphic,
                 const AnimeRuns* anime, int startRun, int offsetX, int offsetY, int width,
                 int height, int cellWidth, int cellHeight, int facing, int moveKind,
                 int copyIndex);
  void SetMoveKind(int kind);
  // Both axes' adjustment to a new scale: x keeps the horizontal centre, then y by the
  // subclass.
  void AdjustForScale(int newScale, int oldScale);
  void AdjustXForScale(int newScale, int oldScale);

  // Holds the box inside the mode's area and reports the contact (eMoveResult); then
  // refreshes the right (bottom) edge, the hit boxes and the corner cells.
  int ClampX(int mode);
  int ClampY(int mode);
  // The speed limited to the speed limit (a NaN speed counts as 0), added, then clamped.
  int MoveX(int mode);
  int MoveY(int mode);
  void ApplyGravity();
  // Friction on value (an inertial speed) toward 0 without crossing it.
  void ApplyFriction(double& value, int enabled);

  // Recomputes the screen position of the graphic cell from the camera.
  void UpdateScreenRect();
  int IsOnScreen() const;
  int IsOnScreenAxes(int ignoreX, int ignoreY) const;
  int IsInStage(int wholeMap) const;
  int InRect(double left, double top, double right, double bottom) const;
  // 1 when a corner cell of the box blocks the object's group (the first one decides).
  int HitBlockCorners();
  int HitBlockCornersEx(int unused);
  int IsFarOffScreen(const cEraseArea& area) const;
  int GetFacingSign() const { return m_nFacing != 0 ? 1 : -1; }

  // A movement command's velocity toward the point (x, y) or along one axis to it, from the
  // centre of the graphic cell; with stop, the command's move record may snap the cell onto
  // the point on arrival (then non-zero).
  int MoveToward(cCmdRun& run, cObject* partner, double x, double y, int screenBound,
                 int stop);
  int MoveTowardX(cCmdRun& run, cObject* partner, double x, int screenBound, int stop);
  int MoveTowardY(cCmdRun& run, cObject* partner, double y, int screenBound, int stop);
  // The point on this object a movement command aims at: the cell centre plus the command's
  // offset, on each axis that its move record does not lock.
  void GetAttachPos(double& x, double& y, const cCmdRun& run) const;
  // The nearest character of the list for a shot's guidance, from the cell centre.
  cCharaBase* FindNearestFromCentre(const cList<cCharaBase*>& list) const;

  // ---- fields ----
  // First those that the passes over every character read each sub-step (presence, life,
  // the box, the screen rectangle), so that they share the cache lines of the list node.
  std::int32_t m_bPresent = 0;
  std::int32_t m_bOnScreen = 0;
  std::int32_t m_nLife = 0;  // 2147483647: unlimited
  std::int32_t m_bNoGravity = 0;
  cBoxEdge m_dX, m_dY;  // top-left of the collision box, map pixels
  cBoxEdge m_dRight, m_dBottom;
  std::int32_t m_bScreenBound = 0;
  std::int8_t m_bAppeared = 0;
  std::int8_t m_nBlockPass = 0;  // eBlockPass

 private:
  std::uint8_t m_bSolidBox = 0;  // set through WatchAsSolid, read through WatchedAsSolid

 public:
  sDrawRect m_Rect;
  std::int32_t m_nWidth = 0, m_nHeight = 0;  // collision size, scaled
  std::int32_t m_nLeftCell = 0, m_nTopCell = 0, m_nRightCell = 0, m_nBottomCell = 0;
  std::int32_t m_nNumber = 0;
  std::int32_t m_nFacing = 0;  // 0 left, 1 right
  std::int16_t m_sCopyIndex = 0;
  std::int32_t m_nGraphic = 0;
  cAnime m_Anime;
  std::int32_t m_nControl = 0;  // 0 player, 1 computer
  std::int32_t m_nInput = 0;
  std::int32_t m_nGroup = 0;  // 0 to 7
  double m_dVX = 0, m_dVY = 0;  // pixels per sub-step
  double m_dInertiaX = 0, m_dInertiaY = 0;
  double m_dDecel = 0;
  std::int32_t m_bFrictionX = 0, m_bFrictionY = 0;
  std::int32_t m_nBaseWidth = 0, m_nBaseHeight = 0;

 protected:
  cObject& operator=(const cObject&) = default;

 private:
  // Two edges of a hit box of this object placed; a change is noted with this object as owner.
  void PlaceHitEdges(double& low, double& high, double newLow, double newHigh) {
    if (std::bit_cast<std::uint64_t>(low) == std::bit_cast<std::uint64_t>(newLow) &&
        std::bit_cast<std::uint64_t>(high) == std::bit_cast<std::uint64_t>(newHigh))
      return;
    low = newLow;
    high = newHigh;
    NoteHitBoxWrite(this);
  }
  void WriteEdge(cBoxEdge& edge, double value) {
    if (m_bSolidBox && std::bit_cast<std::uint64_t>(edge.m_d) != std::bit_cast<std::uint64_t>(value))
      ++g_nSolidBoxWrites;
    edge.m_d = value;
  }
};

// The per-sub-step displacement of a sine motion of amplitude a and frequency f (degrees per
// phase unit); the phase runs through 360 x N per cycle and advances by step.
double CalcWavePos(double amplitude, int frequency, double& phase, double step, double offset);
// Its acceleration, with the same phase update.
double CalcWaveAccel(double amplitude, int frequency, double& phase, double step,
                     double offset);
