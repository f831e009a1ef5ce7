#pragma once
// How a copy's files are flushed: one after another, or several at once (internal to the file
// layer and its tests).

namespace platform::detail {

// Chooses, as a copy goes on, how its files are flushed: each by the copy itself before it goes
// on (width 0, one after another), or by kMostFlushes threads at once while it goes on. A server
// that serves one request at a time gains nothing from several waiting at once (and loses:
// requests from several threads, and the copy's own held back behind flushes); one that serves
// them side by side puts them on its disk together. Each round flushes kTried one after another,
// then kTried kMostFlushes at once, and keeps for the next kKept the way under which the copy went
// on faster: twice as many each time the same way is kept again, up to kMostKept. How fast it goes
// is what it handed over and what was flushed, counted together, in a time: flushes that go faster
// only while the copy waits for them do not count as faster. Several at once only where the copy
// went at least half as fast again.
class cFlushWidth {
 public:
  static constexpr int kMostFlushes = 8;
  static constexpr int kTried = 24, kKept = 200, kMostKept = 3200;

  // How many flush at once now: 0 for each in turn by the copy itself.
  int Width() const { return m_width; }
  // A descriptor was handed over, at now (seconds on a steady clock).
  void HandedOver(double now);
  // A flush ended, at now.
  void Flushed(double now);

 private:
  // The ways of a round: in turn, then several at once, then the way kept.
  enum class ePhase { InTurn, Several, Kept };
  void Begin(ePhase phase, double now);

  ePhase m_phase = ePhase::InTurn;
  int m_width = 0, m_kept = 0;
  // How many the way kept is kept for in this round.
  int m_keptFor = kKept;
  bool m_started = false;
  // This phase's start, and what was handed over and flushed in it.
  double m_since = 0;
  int m_handed = 0, m_flushed = 0;
  // How fast the copy went in turn in this round (per second).
  double m_rateInTurn = 0;
};

}  // namespace platform::detail
