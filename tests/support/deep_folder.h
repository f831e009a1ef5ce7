#pragma once
// A fresh folder deeper than the longest path the system's calls take (PATH_MAX), made the
// current folder for one test and removed afterwards. No path can name it whole, so it is made
// one name at a time from the folder above (mkdirat, then fchdir), and removed the same way,
// from the deepest folder up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

class cDeepFolder {
 public:
  cDeepFolder() {
    const std::string name(200, 'd');
    m_strHost = m_Root.HostPath();
    while (m_strHost.size() <= PATH_MAX) {
      if (::mkdirat(AT_FDCWD, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
      const int fd = ::openat(AT_FDCWD, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const bool entered = fd >= 0 && ::fchdir(fd) == 0;
      if (fd >= 0) ::close(fd);
      if (!entered) throw std::runtime_error("fchdir failed");
      m_strHost += "/" + name;
      ++m_nLevels;
    }
  }
  ~cDeepFolder() {
    // Each level is removed from the folder above it, by its short name.
    const std::string name(200, 'd');
    for (; m_nLevels > 0; --m_nLevels) {
      if (::chdir("..") != 0) return;
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    }
  }
  cDeepFolder(const cDeepFolder&) = delete;
  cDeepFolder& operator=(const cDeepFolder&) = delete;

  // The folder's whole host path, longer than PATH_MAX.
  const std::string& HostPath() const { return m_strHost; }
  // The fresh folder it was made in, whose path is short.
  const std::string& RootPath() const { return m_Root.HostPath(); }

 private:
  cTempFolder m_Root;
  std::string m_strHost;
  int m_nLevels = 0;
};
