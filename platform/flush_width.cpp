/*
 * Times a copy's flushes in rounds: each HandedOver and Flushed call counts into the current
 * phase, and Flushed ends a phase and measures its rate. Begin resets the counts and sets the
 * width: InTurn (0) and Several (kMostFlushes) each last kTried flushes, then Kept holds the
 * faster way for m_keptFor flushes before a new round.
 */
#include "platform/flush_width.h"

#include <algorithm>

namespace platform::detail {

void cFlushWidth::HandedOver(double now) {
  if (!m_started) Begin(ePhase::InTurn, now);
  ++m_handed;
}

void cFlushWidth::Flushed(double now) {
  if (!m_started) Begin(ePhase::InTurn, now);
  ++m_flushed;
  const double took = now - m_since;
  // Both counts over the phase's time; a phase that took no time measurable went at its fastest.
  const double rate = took > 0 ? (m_handed + m_flushed) / took : 1e300;
  switch (m_phase) {
    case ePhase::InTurn:
      if (m_flushed < kTried) return;
      m_rateInTurn = rate;
      Begin(ePhase::Several, now);
      return;
    case ePhase::Several:
      if (m_flushed < kTried) return;
      // For example, 100/s in turn against 150/s several at once keeps kMostFlushes. A change of
      // way resets the length to kKept; the same way again doubles it, 200, 400 and on up to 3200.
      if (const int kept = rate >= 1.5 * m_rateInTurn ? kMostFlushes : 0; kept != m_kept) {
        m_kept = kept;
        m_keptFor = kKept;
      } else {
        m_keptFor = std::min(2 * m_keptFor, kMostKept);
      }
      Begin(ePhase::Kept, now);
      return;
    case ePhase::Kept:
      if (m_flushed >= m_keptFor) Begin(ePhase::InTurn, now);
      return;
  }
}

void cFlushWidth::Begin(ePhase phase, double now) {
  m_started = true;
  m_phase = phase;
  m_since = now;
  m_handed = m_flushed = 0;
  m_width = 0;
  if (phase == ePhase::Several) m_width = kMostFlushes;
  if (phase == ePhase::Kept) m_width = m_kept;
}

}  // namespace platform::detail
