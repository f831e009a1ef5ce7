#pragma once
// How many of a copy's flushes run at once (internal to the file layer and its tests).

namespace platform::detail {

// Chooses, as a copy goes on, how many of its flushes run at once: one, or kMostFlushes. A
// server that serves one request at a time gains nothing from several waiting at once (and may
// lose), one that serves them side by side puts them on its disk together. Each round flushes
// kTried one at a time, then kTried kMostFlushes at once, and keeps for the next kKept the width
// under which the copy went on faster. How fast it goes is what it handed over and what was
// flushed, counted together, in a time: flushes that go faster only while the copy waits for
// them do not count as faster. Several at once only where they went at least a quarter faster.
class cFlushWidth {
 public:
  static constexpr int kMostFlushes = 8;
  static constexpr int kTried = 24, kKept = 200;

  // How many may flush at once now.
  int Width() const { return m_width; }
  // A descriptor was handed over, at now (seconds on a steady clock).
  void HandedOver(double now);
  // A flush ended, at now.
  void Flushed(double now);

 private:
  // The ways of a round: one at a time, then several at once, then the width kept.
  enum class ePhase { One, Several, Kept };
  void Begin(ePhase phase, double now);

  ePhase m_phase = ePhase::One;
  int m_width = 1, m_kept = 1;
  bool m_started = false;
  // This phase's start, and what was handed over and flushed in it.
  double m_since = 0;
  int m_handed = 0, m_flushed = 0;
  // How fast the copy went one at a time in this round (per second).
  double m_rateOne = 0;
};

}  // namespace platform::detail
