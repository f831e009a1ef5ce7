#include "platform/temp_names.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "platform/retried_call.h"

namespace platform {

namespace detail {

std::size_t TemporaryLetters(const std::string& name) {
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::size_t letters = name.size() - mark - kTempMark.size();
  if (letters != kCheckLength && letters != kCheckLength + kOwnLength) return 0;
  for (std::size_t i = mark + kTempMark.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return letters;
}

bool IsTemporaryName(const std::string& name) { return TemporaryLetters(name) > 0; }

std::string CheckLettersOf(const std::string& name) {
  return name.substr(name.size() - TemporaryLetters(name), kCheckLength);
}

}  // namespace detail

namespace {

constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

namespace detail {

std::string OwnLetters(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (::getrandom(bytes.data(), count, GRND_NONBLOCK) != static_cast<ssize_t>(count)) {
    // No random bytes to be had (early in a boot): the process, the time and a count stand in.
    static std::atomic<std::uint64_t> s_drawn{0};
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                      (++s_drawn * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      x = x * 6364136223846793005ull + 1;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string letters;
  for (const unsigned char b : bytes) letters += kLetters[b % 62];
  return letters;
}

}  // namespace detail

namespace {

// The variants of the check letters that names of earlier versions carry (two writes of the
// same bytes at once took different ones); a write now names its file in the first.
constexpr std::uint64_t kCheckVariants = 16;
// No file of the game is larger: a larger one is not read to be checked.
constexpr std::uint64_t kLargestCheckedFile = std::uint64_t{256} << 20;

}  // namespace

namespace detail {

std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

std::string CheckLetters(std::uint64_t hash, std::uint64_t size, std::uint64_t variant) {
  std::uint64_t x = hash ^ (size * 0x9E3779B97F4A7C15ull) ^ ((variant + 1) * 0xD6E8FEB86659FD93ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string letters(kCheckLength, '0');
  for (char& c : letters) {
    c = kLetters[x % 62];
    x /= 62;
  }
  return letters;
}

std::string TempName(const std::string& host, std::uint64_t hash, std::uint64_t size) {
  return host + std::string(kTempMark) + CheckLetters(hash, size, 0) + OwnLetters(kOwnLength);
}

std::string TemporaryBase(const std::string& name) {
  return name.substr(0, name.size() - TemporaryLetters(name) - kTempMark.size());
}

// What was made for exactly this name.
std::function<bool(const std::string&)> Named(const std::string& own) {
  return [own](const std::string& base) { return base == own; };
}

bool HoldsCheckedBytes(int fd, const std::string& letters) {
  struct stat st;
  if (retried::Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kLargestCheckedFile)
    return false;
  std::uint64_t hash = kFnvStart, size = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t n = retried::Read(fd, chunk, sizeof(chunk));
    if (n < 0) return false;
    if (n == 0) break;
    hash = Fnv(hash, chunk, static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  for (std::uint64_t variant = 0; variant < kCheckVariants; ++variant)
    if (CheckLetters(hash, size, variant) == letters) return true;
  return false;
}

}  // namespace detail

}  // namespace platform
