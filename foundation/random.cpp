#include "foundation/random.h"

#include "foundation/play_math.h"

namespace {
thread_local std::uint32_t t_state = 1;
}

void RandSeed(std::uint32_t seed) { t_state = seed; }

int RandNext() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

int RandRange(int a, int b) {
  const int lo = a < b ? a : b;
  const int hi = a < b ? b : a;
  // The count of values is a 32-bit int that wraps; it is 0 only for the whole int range, where
  // the division would trap, and there every draw is taken.
  const int count = AddWrap32(SubWrap32(hi, lo), 1);
  const int draw = RandNext();
  return AddWrap32(lo, count == 0 ? draw : draw % count);
}
