// The screen effect: its prepared instances, its stepping and the fourteen handlers that
// distort the finished picture of the stage.
#include "play/scr_effect.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/play_math.h"
#include "media/present.h"
#include "objects/chara_base.h"
#include "play/chara_effect.h"
#include "play/effect_blits.h"
#include "play/play_scene.h"
#include "play/stage_draw.h"
#include "project/database.h"
#include "project/effect_records.h"
#include "project/system_bitmaps.h"

cVector<cScrEffect> g_ScrEffects;
cVector<cScrEffect> g_ScrEffectsRev;

// Each instance is set up from one database entry. A reversed instance reads the work copy and
// swaps that copy's parameters in place, so it relies on PrepareScrEffects having refreshed the
// work copy just before; a second reversed Init on the same copy would swap the parameters back.
void cScrEffect::Init(int n, int reversed) {
  m_nEntry = static_cast<std::int16_t>(n);
  m_bTimeOnly = 0;
  cDbScrEffect& entry = reversed ? g_DataBase.m_ScrEffectWork[n] : g_DataBase.m_ScrEffect[n];
  m_pEntry = &entry;
  int* p = entry.m_nParam;
  switch (entry.m_nKind) {
    case SCR_EFFECT_MOVE:
      if (reversed) {
        // For a move, p[1],p[2] is the start offset and p[3],p[4] the end offset, so reversing
        // trades the two points. The first frame draws at the start point.
        std::swap(p[1], p[3]);
        std::swap(p[2], p[4]);
      }
      m_dValue = 0;
      // Timed kinds advance m_dValue by a sixth per call toward EffectTime(p[0]), so a run lasts
      // roughly six calls per time unit.
      m_dStep = 1.0 / 6;
      m_nX = p[1];
      m_nY = p[2];
      break;
    case SCR_EFFECT_SHAKE_H:
    case SCR_EFFECT_SHAKE_V:
      m_dValue = 0;
      m_dShake = 0;
      m_dStep = 1.0 / 6;
      m_nX = 0;
      break;
    case SCR_EFFECT_BLINK:
      m_dValue = 0;
      m_dStep = 1.0 / 6;
      m_nX = 0;
      m_nY = 0;
      break;
    case SCR_EFFECT_SPLIT_H:
    case SCR_EFFECT_SPLIT_V:
    case SCR_EFFECT_WAVE_H:
    case SCR_EFFECT_WAVE_V:
    case SCR_EFFECT_ROTATE:
    case SCR_EFFECT_CIRCLE:
    case SCR_EFFECT_ZOOM:
    case SCR_EFFECT_LENS:
    case SCR_EFFECT_MOSAIC:
      // For these kinds p[1] is the start value, p[2] the end value and p[0] the time, so
      // reversing trades start and end.
      if (reversed) std::swap(p[1], p[2]);
      m_dValue = p[1];
      m_dStep = EffectStep(p[1], p[2], p[0]);
      // For the waves, m_nX is the phase counter that Wave advances.
      if (entry.m_nKind == SCR_EFFECT_WAVE_H || entry.m_nKind == SCR_EFFECT_WAVE_V) m_nX = 0;
      // With equal start and end the value never moves, so the run is measured by m_dTime instead:
      // a sixth per call until it passes m_nTime.
      if (p[1] == p[2]) {
        m_bTimeOnly = 1;
        m_dStep = 1.0 / 6;
        m_dTime = 0;
        m_nTime = EffectTime(p[0]);
      }
      break;
    default:
      break;
  }
}

// m_nEntry and the repeat, mode and reversal fields are not copied; they stay as the caller set
// them.
void cScrEffect::CopyInstance(const cScrEffect& from) {
  m_pEntry = from.m_pEntry;
  m_dValue = from.m_dValue;
  m_dShake = from.m_dShake;
  m_dStep = from.m_dStep;
  m_nX = from.m_nX;
  m_nY = from.m_nY;
  m_bTimeOnly = from.m_bTimeOnly;
  m_dTime = from.m_dTime;
  m_nTime = from.m_nTime;
}

void cScrEffect::Start(int n, int mode, int repeat) {
  StartEffect(*this, g_ScrEffects, g_ScrEffectsRev, n, mode, repeat);
}

void cScrEffect::Restart() { RestartEffect(*this, g_ScrEffects, g_ScrEffectsRev); }

// Returns 1 when the run is over and 0 while it goes on. The direction comes from start > end. For
// example, start 0, end 10, step 2.5 gives 2.5, 5, 7.5, 10 (still 10 <= 10), then 12.5, whose
// truncation 12 ends the run on the fifth call. Truncation is toward zero, so a falling value of
// -0.5 still counts as 0.
int cScrEffect::Step(int start, int end, double step) {
  bool goesOn;
  if (m_bTimeOnly) {
    m_dTime += m_dStep;
    goesOn = m_dTime <= m_nTime;
  } else if (start > end) {
    m_dValue -= step;
    goesOn = TruncToInt32(m_dValue) >= end;
  } else {
    m_dValue += step;
    goesOn = TruncToInt32(m_dValue) <= end;
  }
  if (goesOn) return 0;
  // A repeating instance restarts. Play mode 2 also restarts, but only when the instance is not
  // reversed.
  if (m_bRepeat || (m_nPlayMode == 2 && !m_bReversed)) {
    Restart();
    return 0;
  }
  return 1;
}

void PrepareScrEffects() {
  // The work copy is refreshed first so that every reversed Init swaps fresh parameters. Calling
  // this again resets both tables.
  g_DataBase.m_ScrEffectWork = g_DataBase.m_ScrEffect;
  const int count = static_cast<int>(g_DataBase.m_ScrEffect.size());
  g_ScrEffects.assign(count, cScrEffect());
  g_ScrEffectsRev.assign(count, cScrEffect());
  for (int i = 0; i < count; ++i) {
    g_ScrEffects[i].Init(i, 0);
    g_ScrEffectsRev[i].Init(i, 1);
  }
}

void StopVirBackBuffer() {
  if (lpDTCon && lpDTCon->bVirBackBuffer) DDSetVirBackBuffer(0);
}

namespace {

// The parameters of the running instance (the reversed copy's for a reversed instance).
const int* Params(const cScrEffect& e) { return e.m_pEntry->m_nParam; }
// A strip size or division count that can be divided by and drawn: below 1 counts as 1.
int AtLeastOne(int n) { return n < 1 ? 1 : n; }
// size / n rounded up, n at least 1.
int StripOf(int size, int n) {
  n = AtLeastOne(n);
  // The sum is widened to 64 bits before wrapping. For example, size 480 and n 7 give 486 / 7 = 69
  // pixels per strip, and 7 × 69 = 483 covers all 480.
  return Wrap32(std::int64_t{size} + n - 1) / n;
}

// The hero's centre on the screen; the screen's centre while a stage has no hero.
void HeroCentre(int& x, int& y) {
  const cCharaBase* hero = FirstHero();
  if (!hero) {
    x = 320;
    y = 240;
    return;
  }
  // A box far off the screen wraps its centre, as everything placed from it does.
  x = AddWrap32(hero->m_Rect.m_nLeft, hero->m_Rect.m_nWidth / 2);
  y = AddWrap32(hero->m_Rect.m_nTop, hero->m_Rect.m_nHeight / 2);
}

DDSURFACEDATA* Surface(int n) { return &g_SystemSurface[n]; }
// The two system surfaces that hold a copy of the finished screen; rotation, lens and mosaic use
// the second.
constexpr int kScreenWork = 67;
constexpr int kScreenWork2 = 68;

// The ordinary ending of a handler: nothing moves while frozen.
int StepValue(cScrEffect& e, int frozen) {
  if (frozen) return 0;
  const int* p = Params(e);
  return e.Step(p[1], p[2], e.m_dStep);
}

int ScrNone(cPlayScene*, int) {
  StopVirBackBuffer();
  return 0;
}

int ScrMove(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  // The picture is copied, the screen is cleared and the copy is redrawn offset by the position
  // computed on the previous call.
  CopyScreenTo(Surface(kScreenWork));
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Blt(&BackBuffer, e.m_nX, e.m_nY, 640, 480, Surface(kScreenWork), 0, 0,
                      DDBLT_NOKEY);
  }
  if (frozen) return 0;
  // The distance is an int difference; only the division by the time is made in doubles.
  const double time = EffectTime(p[0]);
  // Linear interpolation from the start to the end point, using m_dValue before Step advances it.
  // For example, p[1] 0, p[3] 60, time 2 and value 1 give x = 30.
  e.m_nX = TruncToInt32(SubWrap32(p[3], p[1]) / time * e.m_dValue + p[1]);
  e.m_nY = TruncToInt32(SubWrap32(p[4], p[2]) / time * e.m_dValue + p[2]);
  return e.Step(0, EffectTime(p[0]), e.m_dStep);
}

// One swing of the shake: moves a toward the bound in its direction and turns there.
void Swing(cScrEffect& e, const int* p) {
  // Both products are int; only the division is made in doubles.
  const double speed = static_cast<double>(MulWrap32(MulWrap32(p[2], p[1]), 4)) /
                       MulWrap32(EffectTime(p[0]), 6);
  // m_dShake is the offset, which runs between -p[1] and +p[1]; m_nX is the direction (1 falling,
  // 0 rising) and starts at 0, so the offset rises first. Over about 6 × time calls the speed
  // covers 4·p[1]·p[2], which is p[2] full back-and-forth cycles. For example, p[1] 10, p[2] 3 and
  // time 2 give a speed of 120 / 12 = 10 per call.
  double a = e.m_dShake;
  if (e.m_nX == 1) {
    a -= speed;
    if (!(a > NegWrap32(p[1]))) {
      a = NegWrap32(p[1]);
      e.m_nX = 0;
    }
  } else {
    a += speed;
    if (a >= p[1]) {
      a = p[1];
      e.m_nX = 1;
    }
  }
  e.m_dShake = a;
}

int ScrShakeH(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  CopyScreenTo(Surface(kScreenWork));
  const double a = e.m_dShake;
  // Only the strip the shifted picture uncovers is filled. For example, offset 5.7 fills 6 columns
  // on the left, and the picture lands at x 5.
  if (a > 0)
    g_EffectBlits.BoxFill(&BackBuffer, 0, 0, TruncToInt32(a + 1), 480, 16);
  else if (a < 0)
    g_EffectBlits.BoxFill(&BackBuffer, TruncToInt32(a + 640), 0, TruncToInt32(1 - a), 480, 16);
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Blt(&BackBuffer, TruncToInt32(a), 0, 640, 480, Surface(kScreenWork), 0, 0,
                      DDBLT_NOKEY);
  }
  if (frozen) return 0;
  Swing(e, p);
  return e.Step(0, EffectTime(p[0]), e.m_dStep);
}

int ScrShakeV(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  CopyScreenTo(Surface(kScreenWork));
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Blt(&BackBuffer, 0, TruncToInt32(e.m_dShake), 640, 480, Surface(kScreenWork), 0,
                      0, DDBLT_NOKEY);
  }
  if (frozen) return 0;
  Swing(e, p);
  return e.Step(0, EffectTime(p[0]), e.m_dStep);
}

int Split(cPlayScene* scene, int frozen, int column) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  CopyScreenTo(Surface(kScreenWork));
  FillScreen();
  {
    cAlphaOpScope alpha;
    // The strip size is the screen side divided by p[3], rounded up. Columns cut the 640 width and
    // rows the 480 height; the value is the stripes' displacement.
    g_EffectBlits.Stripe(&BackBuffer, 0, 0, 640, 480, StripOf(column ? 640 : 480, p[3]),
                         TruncToInt32(e.m_dValue), Surface(kScreenWork), 0, 0, DDBLT_NOKEY, column);
  }
  return StepValue(e, frozen);
}
int ScrSplitH(cPlayScene* scene, int frozen) { return Split(scene, frozen, 0); }
int ScrSplitV(cPlayScene* scene, int frozen) { return Split(scene, frozen, 1); }

int Wave(cPlayScene* scene, int frozen, int column) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  CopyScreenTo(Surface(kScreenWork));
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Wave(&BackBuffer, 0, 0, 640, 480, p[3], e.m_dValue, e.m_nX, AtLeastOne(p[4]),
                       Surface(kScreenWork), 0, 0, DDBLT_NOKEY, column);
  }
  if (frozen) return 0;
  // The phase advances only when not frozen and wraps after 360 calls.
  e.m_nX = (e.m_nX + 1) % 360;
  return e.Step(p[1], p[2], e.m_dStep);
}
int ScrWaveH(cPlayScene* scene, int frozen) { return Wave(scene, frozen, 0); }
int ScrWaveV(cPlayScene* scene, int frozen) { return Wave(scene, frozen, 1); }

int ScrBlink(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  // While m_nY is 0 the back layers are drawn again onto the finished picture. The phase flips
  // every p[1] calls because the check comes before the count. With p[1] 3, the first phase lasts
  // 3 calls. With p[1] at or below 0, the phase flips on every call.
  if (e.m_nY == 0) {
    DrawBackLayers(&BackBuffer, 0);
    DrawBackLayers(&BackBuffer, 1);
  }
  if (e.m_nX >= p[1]) {
    e.m_nX = 0;
    e.m_nY = !e.m_nY;
  }
  if (frozen) return 0;
  e.m_nX += 1;
  return e.Step(0, EffectTime(p[0]), e.m_dStep);
}

int ScrRotate(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  CopyScreenTo(Surface(kScreenWork2));
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Rotate(&BackBuffer, 320, 240, 640, 480, 320, 240, TruncToInt32(e.m_dValue),
                         Surface(kScreenWork2), 0, 0, DDBLT_NOKEY);
  }
  return StepValue(e, frozen);
}

int ScrCircle(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  CopyScreenTo(Surface(kScreenWork));
  FillScreen();
  int cx, cy;
  HeroCentre(cx, cy);
  {
    cAlphaOpScope alpha;
    // Each radius is the larger of the centre's distances to the two screen edges, max(cx, 640 -
    // cx). For example, cx 100 gives 540, so the shape can reach the far side.
    g_EffectBlits.Circle(&BackBuffer, cx, cy, cx >= 320 ? cx : SubWrap32(640, cx),
                         cy >= 240 ? cy : SubWrap32(480, cy), TruncToInt32(e.m_dValue),
                         AtLeastOne(p[3]), Surface(kScreenWork), cx, cy, DDBLT_NOKEY);
  }
  return StepValue(e, frozen);
}

// The source origin of a zoomed view of size (view) on a side of size (side): centred on the
// hero, kept on the screen.
int ZoomOrigin(int centre, double view, int side) {
  // For example, centre 600, view 320 and side 640 give 440, but 440 + 320 passes 639, so the
  // origin becomes 320. Centre 50 gives -110, which is raised to 0.
  int origin = TruncToInt32(centre - view * 0.5);
  if (AddWrap32(origin, TruncToInt32(view)) > side - 1) origin = TruncToInt32(side - view);
  if (origin < 0) origin = 0;
  return origin;
}

int ScrZoom(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  DDSURFACEDATA* work = Surface(CharaWorkSurface(1));
  CopyScreenTo(work);
  // k is the scale. At k >= 1 a 640/k by 480/k region around the hero is stretched over the whole
  // screen, so no fill is needed. Below 1 the whole picture shrinks about the screen centre; for
  // example, value 320 gives k 0.5 and a 320×240 picture at (160,120).
  const double k = e.m_dValue / 640;
  {
    if (k >= 1) {
      const double w = 640 / k, h = 480 / k;
      int cx, cy;
      HeroCentre(cx, cy);
      cAlphaOpScope alpha;
      g_EffectBlits.BltStretch(&BackBuffer, 0, 0, 640, 480, work, ZoomOrigin(cx, w, 640),
                               ZoomOrigin(cy, h, 480), TruncToInt32(w), TruncToInt32(h), DDBLT_KEY);
    } else {
      FillScreen();
      cAlphaOpScope alpha;
      g_EffectBlits.BltStretch(&BackBuffer, TruncToInt32((640 - k * 640) * 0.5),
                               TruncToInt32((480 - k * 480) * 0.5), TruncToInt32(k * 640),
                               TruncToInt32(k * 480), work, 0, 0, 640, 480, DDBLT_KEY);
    }
  }
  return StepValue(e, frozen);
}

int ScrLens(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  const int* p = Params(e);
  int hx, hy;
  HeroCentre(hx, hy);
  // The lens centre is the hero's centre moved by p[3], p[4].
  const int ex = AddWrap32(hx, p[3]), cy = AddWrap32(hy, p[4]);
  const int reachX = ex >= 320 ? ex : SubWrap32(640, ex);
  const int reachY = cy >= 240 ? cy : SubWrap32(480, cy);
  // The radius is √2 times the larger edge reach. For example, ex 100 and cy 240 give reaches 540
  // and 240 and a radius of 763.
  const double r = std::sqrt(2.0) * (reachX > reachY ? reachX : reachY);
  const int radius = TruncToInt32(r);
  DDSURFACEDATA* work = Surface(kScreenWork2);
  const int side = MulWrap32(g_nBpp == 16 ? 4 : 2, radius);
  // (The fill is cut to the work surface.)
  g_EffectBlits.BoxFill(work, 0, 0, side, side, 0);
  CopyScreenTo(work);
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Lens(&BackBuffer, ex, cy, radius, TruncToInt32(e.m_dValue), work, ex, cy,
                       DDBLT_NOKEY, 0);
  }
  return StepValue(e, frozen);
}

int ScrMosaic(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  CopyScreenTo(Surface(kScreenWork2));
  FillScreen();
  {
    cAlphaOpScope alpha;
    g_EffectBlits.Mosaic(&BackBuffer, 0, 0, 640, 480, TruncToInt32(e.m_dValue),
                         Surface(kScreenWork2), 0, 0, DDBLT_NOKEY);
  }
  return StepValue(e, frozen);
}

}  // namespace

// Indexed by an entry's kind, so the order must follow the kind numbers, and kScrEffectKinds
// bounds the lookup.
const ScrEffectFunc g_ScrEffectFunc[kScrEffectKinds] = {
    ScrNone,  ScrMove,  ScrShakeH, ScrShakeV, ScrSplitH, ScrSplitV, ScrWaveH,
    ScrWaveV, ScrBlink, ScrRotate, ScrCircle, ScrZoom,   ScrLens,   ScrMosaic};

void RunScreenEffect(cPlayScene* scene, int frozen) {
  cScrEffect& e = scene->m_ScrEffect;
  // Entry 0 means no effect is running.
  if (e.m_nEntry == 0) return;
  // The kind is read from the forward table, which is valid because the work copy keeps each
  // entry's kind.
  const int kind = g_DataBase.m_ScrEffect[e.m_nEntry].m_nKind;
  // A kind without a handler, or an instance never started from the table, ends at once.
  const bool known = kind >= 0 && kind < kScrEffectKinds && e.m_pEntry;
  if (!known || g_ScrEffectFunc[kind](scene, frozen) == 1) {
    // On the end of a run, or on an unknown kind, the effect is cleared and the virtual back
    // buffer is switched off.
    e.m_nEntry = 0;
    DDSetVirBackBuffer(0);
  }
}
