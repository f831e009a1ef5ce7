/*
 * Writes and recognises the mark file that makes a folder a copy's own. WriteCopyMark creates it
 * exclusively, writes the fixed text and flushes it. HoldsCopyMark reads it back through MarkOf,
 * which compares the file with the start of that text, and accepts a partial mark only where it is
 * the folder's single entry.
 */
#include "platform/copy_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file_internal.h"
#include "platform/retried_call.h"

namespace platform::detail {

namespace {

constexpr std::string_view kCopyMarkText =
    "An unfinished copy of a game's data folder: the next start of the game removes it.\n";

// What a folder's mark file holds: the whole mark, the start of it (a copy killed while it
// wrote its mark: nothing at all, or part of the text), or anything else (none at all too).
enum class eMark { Whole, Unfinished, Other };
eMark MarkOf(const std::string& folder) {
  const std::string mark = folder + "/" + kCopyMarkName;
  // O_NOFOLLOW refuses a link in the mark's place, O_NONBLOCK keeps a fifo there from holding up
  // the open, and S_ISREG below refuses anything but a plain file.
  const int fd = retried::Open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return eMark::Other;
  struct stat st;
  char text[128];
  // A file longer than the text cannot be any start of it, so it is Other without a read.
  const bool fits = retried::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::uint64_t>(st.st_size) <= kCopyMarkText.size() &&
                    kCopyMarkText.size() <= sizeof(text);
  const std::size_t size = fits ? static_cast<std::size_t>(st.st_size) : 0;
  std::size_t got = 0;
  bool read = fits;
  while (read && got < size) {
    const ssize_t n = retried::Read(fd, text + got, size - got);
    // A read that ends early, for example a file that shrank, fails the whole look and gives
    // Other.
    if (n <= 0) read = false;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  CloseDescriptor(fd);
  if (!read || std::string_view(text, got) != kCopyMarkText.substr(0, got)) return eMark::Other;
  // An empty file matches the empty start of the text, so it counts as Unfinished.
  return got == kCopyMarkText.size() ? eMark::Whole : eMark::Unfinished;
}

// Whether a copy's folder holds its mark file and nothing else.
bool HoldsOnlyTheMark(const std::string& folder) {
  std::vector<std::string> names;
  return FolderNames(folder, names) == 0 && names == std::vector<std::string>{kCopyMarkName};
}

}  // namespace

bool WriteCopyMark(const std::string& folder, std::string& why) {
  const std::string mark = folder + "/" + kCopyMarkName;
  // O_EXCL fails where a file of that name already stands, so an existing one is never taken over.
  const int fd = retried::Open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = Failed("creating", mark, Reason(errno));
    return false;
  }
  const int error = WriteAll(fd, kCopyMarkText.data(), kCopyMarkText.size(), mark);
  bool ok = error == 0;
  if (!ok) why = Failed("writing", mark, Reason(error));
  if (const int flushError = ok ? FlushAll(fd) : 0) {
    why = Failed("flushing to disk", mark, Reason(flushError));
    ok = false;
  }
  if (CloseDescriptor(fd) != 0 && ok) {
    why = Failed("closing", mark, Reason(errno));
    ok = false;
  }
  return ok;
}

bool HoldsCopyMark(const std::string& folder) {
  const eMark mark = MarkOf(folder);
  return mark == eMark::Whole || (mark == eMark::Unfinished && HoldsOnlyTheMark(folder));
}

}  // namespace platform::detail
