#include "platform/display_reach.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

// How long a Wayland display has to announce its globals. A compositor answers at once; the wait
// is spent only where the socket takes connections and never answers, once in the process's life.
constexpr std::uint64_t kAnswerWaitMs = 2000;
// More than any compositor announces: a server that keeps talking is not one.
constexpr std::size_t kMostAnswerBytes = 1 << 20;

// The socket the Wayland client library connects to: WAYLAND_DISPLAY where it is an absolute
// path, else that name (wayland-0 unset) in the runtime folder; empty without a runtime folder.
std::string WaylandSocketPath() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const std::string name = display ? display : "wayland-0";
  if (!name.empty() && name[0] == '/') return name;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!(runtime && *runtime)) return {};
  return std::string(runtime) + "/" + name;
}

class cSocket {
 public:
  explicit cSocket(int fd) : m_Fd(fd) {}
  ~cSocket() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  cSocket(const cSocket&) = delete;
  cSocket& operator=(const cSocket&) = delete;
  int Fd() const { return m_Fd; }

 private:
  int m_Fd;
};

// A connection to the socket at path, made without waiting (a server whose queue of connections
// is full takes none); -1 where none is made.
int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t word;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

// The Wayland protocol's objects the question names: the display itself, the registry that
// announces the globals, and the callback that tells that all were announced.
constexpr std::uint32_t kDisplay = 1, kRegistry = 2, kDone = 3;

// What the messages received so far tell: kAsking while the answer is not whole.
enum class eAnswer { kAsking, kCompositor, kOther };

// Reads the whole messages at the front of bytes (removing them) as a compositor's answer to
// the question: globals announced by the registry, then the callback's done.
eAnswer ReadMessages(std::vector<std::uint8_t>& bytes, bool& compositor, bool& seat) {
  std::size_t at = 0;
  eAnswer answer = eAnswer::kAsking;
  while (answer == eAnswer::kAsking && bytes.size() - at >= 8) {
    const std::uint32_t object = Word(bytes, at);
    const std::uint32_t sizeAndCode = Word(bytes, at + 4);
    const std::size_t size = sizeAndCode >> 16;
    const std::uint32_t code = sizeAndCode & 0xFFFF;
    if (size < 8 || size % 4 != 0) return eAnswer::kOther;
    if (bytes.size() - at < size) break;
    if (object == kRegistry && code == 0) {
      // global(name, interface, version): the interface a string of its length (with its
      // ending zero), padded to whole words.
      if (size < 20) return eAnswer::kOther;
      const std::size_t length = Word(bytes, at + 12);
      if (length == 0 || length > size - 20 || bytes[at + 16 + length - 1] != 0)
        return eAnswer::kOther;
      const char* name = reinterpret_cast<const char*>(bytes.data() + at + 16);
      compositor = compositor || std::strcmp(name, "wl_compositor") == 0;
      seat = seat || std::strcmp(name, "wl_seat") == 0;
    } else if (object == kDone && code == 0) {
      answer = compositor && seat ? eAnswer::kCompositor : eAnswer::kOther;
    } else if (!(object == kDisplay && code == 1)) {  // anything but an id given back
      return eAnswer::kOther;
    }
    at += size;
  }
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return answer;
}

// True when the server at the socket fd is connected to answers, within the wait, as a Wayland
// compositor: asked for its globals, it announces a compositor and a seat.
bool AnswersAsCompositor(int fd) {
  // wl_display.get_registry(registry), then wl_display.sync(callback): the callback's done
  // follows the last global.
  const std::uint32_t question[] = {kDisplay, (12u << 16) | 1, kRegistry,
                                    kDisplay, (12u << 16) | 0, kDone};
  ssize_t sent;
  do {
    sent = ::send(fd, question, sizeof question, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(sizeof question)) return false;
  std::vector<std::uint8_t> bytes;
  bool compositor = false, seat = false;
  const std::uint64_t start = MonotonicMs();
  for (;;) {
    const std::uint64_t waited = MonotonicMs() - start;
    if (waited >= kAnswerWaitMs) return false;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(kAnswerWaitMs - waited));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    std::uint8_t chunk[4096];
    iovec part{chunk, sizeof chunk};
    alignas(cmsghdr) char control[CMSG_SPACE(28 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    // Files sent along are none of the question's: closed.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); got >= 0 && c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int passed;
        std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
        ::close(passed);
      }
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMostAnswerBytes) return false;
    switch (ReadMessages(bytes, compositor, seat)) {
      case eAnswer::kAsking:
        break;
      case eAnswer::kCompositor:
        return true;
      case eAnswer::kOther:
        return false;
    }
  }
}

// The answer kept for the socket last asked: its path and the file that was there (made anew
// for another server).
struct sKeptAnswer {
  bool bKept = false;
  std::string strPath;
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
  bool bCompositor = false;
};
std::mutex g_KeptLock;
sKeptAnswer g_Kept;

}  // namespace

bool WaylandReachable() {
  const std::string path = WaylandSocketPath();
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  const std::lock_guard<std::mutex> hold(g_KeptLock);
  const bool same = g_Kept.bKept && g_Kept.strPath == path && g_Kept.device == st.st_dev &&
                    g_Kept.inode == st.st_ino && g_Kept.changed.tv_sec == st.st_ctim.tv_sec &&
                    g_Kept.changed.tv_nsec == st.st_ctim.tv_nsec;
  // The same socket file is the same server's for as long as it takes connections (another
  // server there makes a file of its own): the answer it gave stands. One that did not answer
  // as a compositor is not asked again.
  if (same && !g_Kept.bCompositor) return false;
  const cSocket connection(Connect(path));
  if (connection.Fd() < 0) return false;
  if (same) return true;
  g_Kept = {true, path, st.st_dev, st.st_ino, st.st_ctim, AnswersAsCompositor(connection.Fd())};
  return g_Kept.bCompositor;
}

}  // namespace platform
