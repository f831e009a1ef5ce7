#include "tests/support/test_home.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view kHomePrefix = "tw_home_";
constexpr std::string_view kFolderPrefix = "tw_test_";
// The folder of a virtual display that tools/on_virtual_display.sh started, locked as a run's
// home is; no test folders carry its name.
constexpr std::string_view kDisplayPrefix = "tw_display_";
constexpr const char* kLockName = "/run.lock";

// The run's id: what follows "tw_home_" in its home's name; empty when home is not one.
std::string RunId(std::string_view home) {
  if (const std::size_t slash = home.rfind('/'); slash != std::string_view::npos)
    home.remove_prefix(slash + 1);
  if (home.substr(0, kHomePrefix.size()) != kHomePrefix) return {};
  return std::string(home.substr(kHomePrefix.size()));
}

// The run's lock, taken shared: a new run makes it under another name and gives it its name
// once it holds it, so that no other run ever finds it unheld while this one lives.
int MakeRunLock(const std::string& home) {
  const std::string made = home + kLockName + ".new";
  const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_SH) != 0 || ::rename(made.c_str(), (home + kLockName).c_str()) != 0) {
    ::close(fd);
    ::unlink(made.c_str());
    return -1;
  }
  return fd;
}

// The lock of the run that made home, taken shared by a process of that run.
int JoinRunLock(const std::string& home) {
  const int fd = ::open((home + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The lock of the run that made home when that run is provably over: its lock file is the
// user's own and no process holds it. Held exclusive until it is closed; -1 otherwise.
int LockOfDeadRun(const std::filesystem::path& home) {
  const std::string lock = home.string() + kLockName;
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat held {
  }, named{};
  // A file system without locks refuses the lock: the run is then taken for alive.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
      ::lstat(lock.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino && held.st_uid == ::geteuid())
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

void RemoveDeadRuns(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  for (const std::string& name : names) {
    const std::string id = RunId(name);
    const bool display = name.size() > kDisplayPrefix.size() &&
                         std::string_view(name).substr(0, kDisplayPrefix.size()) == kDisplayPrefix;
    if (id.empty() && !display) continue;
    const std::filesystem::path home = folder / name;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(home, ec))) continue;
    const int lock = LockOfDeadRun(home);
    if (lock < 0) continue;
    // The run's folders first, its home (with the lock) last: until then, no new run can be
    // given the same name.
    const std::string prefix = std::string(kFolderPrefix) + id + "_";
    for (const std::string& other : names)
      if (!display && other.compare(0, prefix.size(), prefix) == 0)
        std::filesystem::remove_all(folder / other, ec);
    std::filesystem::remove_all(home, ec);
    ::close(lock);
  }
}

std::string TestFolderPrefix() {
  const char* home = std::getenv(cTestHome::kMarker);
  const std::string id = home ? RunId(home) : std::string();
  return std::string(kFolderPrefix) + (id.empty() ? "" : id + "_");
}

cTestHome::cTestHome() {
  if (const char* made = std::getenv(kMarker); made && *made) {
    m_nLock = JoinRunLock(made);
    return;
  }
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  RemoveDeadRuns(temp);
  std::string pattern = (temp / (std::string(kHomePrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return;
  m_strFolder = pattern;
  m_nLock = MakeRunLock(m_strFolder);
  // The display's key stays where the user's display found it.
  if (const char* home = std::getenv("HOME"); home && !std::getenv("XAUTHORITY")) {
    const std::string key = std::string(home) + "/.Xauthority";
    if (std::filesystem::exists(key, ec)) setenv("XAUTHORITY", key.c_str(), 1);
  }
  setenv("HOME", m_strFolder.c_str(), 1);
  const struct {
    const char* variable;
    const char* folder;
  } folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                 {"XDG_DATA_HOME", "/.local/share"},
                 {"XDG_CACHE_HOME", "/.cache"},
                 {"XDG_STATE_HOME", "/.local/state"}};
  for (const auto& f : folders) setenv(f.variable, (m_strFolder + f.folder).c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // Without a session bus the toolkit would start one, which outlives the tests.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_strFolder + "/no-bus").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // The desktop's settings the user exports do not reach the tests: the toolkit draws at scale 1
  // with its default theme, unless a test sets its own (the test entry pins the fonts'
  // resolution, which the display's settings daemon gives).
  setenv("GDK_SCALE", "1", 1);
  setenv("GDK_DPI_SCALE", "1", 1);
  unsetenv("GTK_THEME");
  setenv(kMarker, m_strFolder.c_str(), 1);
}

cTestHome::~cTestHome() {
  if (!m_strFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
  }
  if (m_nLock >= 0) ::close(m_nLock);
}
