#pragma once
// The host's clock and sleep, in milliseconds.
#include <cstdint>

namespace platform {

// A steady millisecond count that never goes back and does not wrap in practice.
std::uint64_t MonotonicMs();

// Milliseconds since this program began to run, before any of its initialisers (the loader's
// mapping of the libraries just before is not counted). What ran in the process before the
// program was started in it (a launcher that ends with exec) is not counted either.
std::uint64_t MsSinceProgramStart();

// Milliseconds spent waiting for the user's answer in boxes, dialogs and file choosers, so that
// a figure of the program's own work can leave them out.
std::uint64_t MsWaitedForUser();
// Counts its lifetime into MsWaitedForUser; one inside another (a box over a dialog) counts
// once.
class cUserWait {
 public:
  cUserWait();
  ~cUserWait();
  cUserWait(const cUserWait&) = delete;
  cUserWait& operator=(const cUserWait&) = delete;

 private:
  std::uint64_t m_nStart;
  bool m_bOutermost;
};

// Sleeps about ms milliseconds (0 yields). A thread started by the layer first passes its
// suspend gate, so a suspended loop stops here and nowhere else.
void SleepMs(std::uint32_t ms);

// The local date and time as the save files store it: year, month (1-12), day of the week
// (0 Sunday), day, hour, minute, second, millisecond, each 16 bits.
struct sSystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};
static_assert(sizeof(sSystemTime) == 16, "stored raw in save files");

sSystemTime LocalTime();

}  // namespace platform
