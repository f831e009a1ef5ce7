#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include <unistd.h>

#include "platform/thread_messages.h"

namespace platform {

std::uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

std::uint64_t BootMs() {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// When this program began to run. A process can have run something else before it: a launcher
// script that works a while and then hands its process over (exec) keeps the process's start,
// so the kernel's start of the process would count the launcher's work as ours.
std::atomic<std::uint64_t> g_programStartMs{0};

void NoteProgramStart(int, char**, char**) { g_programStartMs.store(BootMs()); }

// The kernel's start of the process (field 22 of /proc/self/stat, in clock ticks since boot;
// the command name, field 2, may hold spaces, so the fields are counted from its closing
// bracket), for a program that was not started through its own executable.
std::uint64_t ProcessStartMs() {
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof(text) - 1, file);
  std::fclose(file);
  text[length] = 0;
  const char* p = std::strrchr(text, ')');
  if (!p) return 0;
  unsigned long long start = 0;
  // After the bracket: state (3), then fields 4..21, then the start (22).
  if (std::sscanf(
          p + 1,
          " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
          &start) != 1)
    return 0;
  const long hz = sysconf(_SC_CLK_TCK);
  return hz > 0 ? start * 1000 / static_cast<std::uint64_t>(hz) : 0;
}

}  // namespace

// An executable runs the entries of .preinit_array before every initialiser, its own and its
// libraries': the program's start is noted before any of its work.
using InitEntry = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] static const InitEntry s_noteProgramStart =
    &NoteProgramStart;

std::uint64_t MsSinceProgramStart() {
  std::uint64_t start = g_programStartMs.load();
  if (start == 0) start = ProcessStartMs();
  const std::uint64_t now = BootMs();
  return start != 0 && now > start ? now - start : 0;
}

namespace {
std::atomic<std::uint64_t> g_waitedForUser{0};
thread_local int t_userWaits = 0;
}  // namespace

std::uint64_t MsWaitedForUser() { return g_waitedForUser.load(); }

cUserWait::cUserWait() : m_nStart(MonotonicMs()), m_bOutermost(t_userWaits++ == 0) {}

cUserWait::~cUserWait() {
  --t_userWaits;
  if (m_bOutermost) g_waitedForUser += MonotonicMs() - m_nStart;
}

void SleepMs(std::uint32_t ms) {
  PassSuspendGate();
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

sSystemTime LocalTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  sSystemTime time;
  if (localtime_r(&seconds, &local) == nullptr) return time;
  time.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
  time.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  time.wDay = static_cast<std::uint16_t>(local.tm_mday);
  time.wHour = static_cast<std::uint16_t>(local.tm_hour);
  time.wMinute = static_cast<std::uint16_t>(local.tm_min);
  time.wSecond = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));
  time.wMilliseconds = static_cast<std::uint16_t>(ms < 0 ? 0 : ms);
  return time;
}

}  // namespace platform
