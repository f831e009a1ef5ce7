// Character effect instances: their preparation at start-up and their stepping.
#include "play/chara_effect.h"

#include <utility>

#include "foundation/play_math.h"
#include "project/database.h"
#include "project/effect_records.h"

// Keeps two tables of effect instances with one slot per database entry: a forward table built
// from the database entries and a reversed table built from a working copy whose start and end
// parameters are swapped. Init sets each instance's start, end, current value and per-call step
// from its kind. Step then moves the value toward the end and restarts or finishes the instance.
// PrepareCharaEffects must run before Start or Restart, which take both tables.
cVector<cCharaEffect> g_CharaEffects;
cVector<cCharaEffect> g_CharaEffectsRev;

// Span per frame at six frames per time unit; for example, start 0, end 60 and an EffectTime of 10
// give 60 / 60 = 1.0.
double EffectStep(int start, int end, int time) {
  // The span and the frames are int arithmetic that wraps; only the division is a double's.
  return static_cast<double>(AbsWrap32(SubWrap32(end, start))) / MulWrap32(EffectTime(time), 6);
}

void cCharaEffect::Init(int n, int reversed) {
  m_nEntry = static_cast<std::int16_t>(n);
  cDbCharaEffect& entry = reversed ? g_DataBase.m_CharaEffectWork[n] : g_DataBase.m_CharaEffect[n];
  m_pEntry = &entry;
  int* p = entry.m_nParam;
  switch (entry.m_nKind) {
    case CHARA_EFFECT_BURST:
    case CHARA_EFFECT_SPLIT_H:
    case CHARA_EFFECT_SPLIT_V:
    case CHARA_EFFECT_WAVE_H:
    case CHARA_EFFECT_WAVE_V:
    case CHARA_EFFECT_ROTATE_A:
    case CHARA_EFFECT_ROTATE_B:
    case CHARA_EFFECT_ROTATE_DEPTH:
    case CHARA_EFFECT_CIRCLE:
    case CHARA_EFFECT_ZOOM:
    case CHARA_EFFECT_LENS:
    case CHARA_EFFECT_COLOUR:
    case CHARA_EFFECT_MOSAIC:
    case CHARA_EFFECT_BLUR:
      m_nTime = EffectTime(p[0]);
      // Swaps inside the working copy, so the reversed entry's own parameters also read end-first
      // from then on.
      if (reversed) std::swap(p[1], p[2]);
      m_nStart = p[1];
      m_nEnd = p[2];
      m_dValue = p[1];
      m_dStep = EffectStep(p[1], p[2], p[0]);
      if (entry.m_nKind == CHARA_EFFECT_WAVE_H || entry.m_nKind == CHARA_EFFECT_WAVE_V)
        m_nPhase = 0;
      break;
    case CHARA_EFFECT_BLINK:
    case CHARA_EFFECT_TRANSLUCENT:
      m_nStart = 0;
      m_nEnd = EffectTime(p[0]);
      m_nTime = EffectTime(p[0]);
      m_dValue = 0;
      // The value counts from 0 to the converted time in sixths, six calls per unit.
      m_dStep = 1.0 / 6;
      m_nPhase = 0;
      m_bShown = 0;
      break;
    default:
      // Leaves the instance's fields as they were before Init and skips the equal-span check
      // below.
      return;  // no effect, or a kind without a handler
  }
  // A zero span would give a zero step; the instance instead counts m_dTime up to m_nTime.
  if (m_nStart == m_nEnd) {
    m_dStep = 1.0 / 6;
    m_dTime = 0;
  }
}

// Copies only the running state; the entry number and the repeat, mode and reversed flags stay
// unchanged.
void cCharaEffect::CopyInstance(const cCharaEffect& from) {
  m_pEntry = from.m_pEntry;
  m_nStart = from.m_nStart;
  m_nEnd = from.m_nEnd;
  m_dValue = from.m_dValue;
  m_dStep = from.m_dStep;
  m_dTime = from.m_dTime;
  m_nTime = from.m_nTime;
  m_nPhase = from.m_nPhase;
  m_bShown = from.m_bShown;
}

void cCharaEffect::Start(int n, int mode, int repeat) {
  StartEffect(*this, g_CharaEffects, g_CharaEffectsRev, n, mode, repeat);
}

void cCharaEffect::Restart() { RestartEffect(*this, g_CharaEffects, g_CharaEffectsRev); }

// Returns 0 while the effect runs or restarts, and 1 once it has passed its end.
int cCharaEffect::Step() {
  bool goesOn;
  if (m_nStart == m_nEnd) {
    m_dTime += m_dStep;
    goesOn = m_dTime <= m_nTime;
  } else if (m_nEnd < m_nStart) {
    m_dValue -= m_dStep;
    goesOn = m_dValue >= m_nEnd;
  } else {
    m_dValue += m_dStep;
    goesOn = m_dValue <= m_nEnd;
  }
  if (goesOn) return 0;
  // In mode 2, only a forward instance restarts; a reversed one finishes.
  if (m_bRepeat || (m_nPlayMode == 2 && !m_bReversed)) {
    Restart();
    return 0;
  }
  return 1;
}

void PrepareCharaEffects() {
  // A fresh copy each time, so that a second preparation does not swap the values back.
  g_DataBase.m_CharaEffectWork = g_DataBase.m_CharaEffect;
  const int count = static_cast<int>(g_DataBase.m_CharaEffect.size());
  g_CharaEffects.assign(count, cCharaEffect());
  g_CharaEffectsRev.assign(count, cCharaEffect());
  for (int i = 0; i < count; ++i) {
    g_CharaEffects[i].Init(i, 0);
    g_CharaEffectsRev[i].Init(i, 1);
  }
}
