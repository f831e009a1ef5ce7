#include "platform/flush_width.h"

namespace platform::detail {

void cFlushWidth::HandedOver(double now) {
  if (!m_started) Begin(ePhase::One, now);
  ++m_handed;
}

void cFlushWidth::Flushed(double now) {
  if (!m_started) Begin(ePhase::One, now);
  ++m_flushed;
  const double took = now - m_since;
  // Both counts over the phase's time; a phase that took no time measurable went at its fastest.
  const double rate = took > 0 ? (m_handed + m_flushed) / took : 1e300;
  switch (m_phase) {
    case ePhase::One:
      if (m_flushed < kTried) return;
      m_rateOne = rate;
      Begin(ePhase::Several, now);
      return;
    case ePhase::Several:
      if (m_flushed < kTried) return;
      m_kept = rate >= 1.25 * m_rateOne ? kMostFlushes : 1;
      Begin(ePhase::Kept, now);
      return;
    case ePhase::Kept:
      if (m_flushed >= kKept) Begin(ePhase::One, now);
      return;
  }
}

void cFlushWidth::Begin(ePhase phase, double now) {
  m_started = true;
  m_phase = phase;
  m_since = now;
  m_handed = m_flushed = 0;
  m_width = 1;
  if (phase == ePhase::Several) m_width = kMostFlushes;
  if (phase == ePhase::Kept) m_width = m_kept;
}

}  // namespace platform::detail
