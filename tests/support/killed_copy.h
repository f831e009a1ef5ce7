#pragma once
// Leaves behind what a copy of a folder, or a write of a file, killed part-way leaves: the copy
// or write runs in a child process that ends at once, with no clean-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"
#include "tests/support/child_wait.h"
#include "tests/support/killed_child.h"

// The copy ends as it is about to copy its second file.
inline void LeaveAKilledCopy(const char* fromProgramPath, const char* toProgramPath) {
  const int code = KilledInAChild([&] {
    platform::SetCopyFaultHook([](const std::string&) {
      static int files = 0;
      if (++files == 2) EndHere();
      return true;
    });
    platform::CopyHostFolder(fromProgramPath, toProgramPath);
    return 1;  // never killed: the folder holds fewer than two files
  });
  ASSERT_EQ(code, 0) << "the copy was not killed";
}

// The write ends once its temporary file is complete, before it takes the old file's place.
inline void LeaveAKilledWrite(const std::string& programPath,
                              const std::vector<std::uint8_t>& bytes) {
  const int code = KilledInAChild([&] {
    platform::SetReplaceFaultHook([](const std::string&) -> bool { EndHere(); });
    platform::ReplaceHostFile(programPath, bytes.data(), bytes.size());
    return 1;
  });
  ASSERT_EQ(code, 0) << "the write was not killed";
}

// The write ends just before its bytes go to its temporary file, on a file system that makes no
// file without a name: the temporary file, named from the start, is left without them.
inline void LeaveACutOffWrite(const std::string& programPath, std::string_view bytes = "a save") {
  const int code = KilledInAChild([&] {
    platform::SetNamelessFileFaultHook([](const std::string&) { return EOPNOTSUPP; });
    platform::SetWriteFaultHook([](const std::string&) -> int { EndHere(); });
    platform::ReplaceHostFile(programPath, bytes.data(), bytes.size());
    return 1;
  });
  ASSERT_EQ(code, 0) << "the write was not cut off";
}

// The names of the files and folders of a temporary naming in the current folder.
inline std::set<std::string> TemporaryEntries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos)
      names.insert(entry.path().filename().string());
  return names;
}

// No file or folder of a temporary naming ("<name>.tmp.XXXXXX") is left in folder (a host path).
inline bool NoWriteLeftovers(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) return false;
  return true;
}

// Dates path (a host path; not followed when a link) seconds before now (after, when
// negative) on this machine's clock, which is the disk's for a local folder.
inline void Backdate(const std::filesystem::path& path, long long seconds) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Makes every file or folder of a temporary naming in folder (a host path), with everything in
// such a folder, look untouched for 37 hours (or the hours given): where no lock can tell,
// leftovers unchanged for 36 hours are proven dead.
inline void AgeLeftovers(const std::string& folder, long long hours = 37) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp.") == std::string::npos) continue;
    if (entry.is_directory() && !entry.is_symlink())
      for (const auto& inside : std::filesystem::recursive_directory_iterator(entry.path()))
        Backdate(inside.path(), hours * 3600);
    Backdate(entry.path(), hours * 3600);
  }
}

// Where a paused copy waits: as it is about to copy its second file, or with its tree whole and
// checked, as it is about to put it in place.
enum class eCopyPause { AtSecondFile, AtRename };

// Runs operation in a child process whose first copy stops where pause says and waits there
// until Finish lets it go on; meanwhile this process does what the test wants done beside a copy
// under way. The child ends with code 0 when operation returned true.
class cPausedCopy {
 public:
  template <class Operation>
  explicit cPausedCopy(Operation operation, eCopyPause pause = eCopyPause::AtSecondFile) {
    static int s_toParent[2], s_toChild[2];
    if (::pipe(s_toParent) != 0 || ::pipe(s_toChild) != 0) return;
    m_child = ::fork();
    if (m_child == 0) {
      static const auto wait = [] {
        char c = 0;
        if (::write(s_toParent[1], "x", 1) != 1 || ::read(s_toChild[0], &c, 1) != 1) ::_exit(3);
      };
      if (pause == eCopyPause::AtSecondFile)
        platform::SetCopyFaultHook([](const std::string&) {
          static int files = 0;
          if (++files == 2) wait();
          return true;
        });
      else
        platform::SetReplaceFaultHook([](const std::string&) {
          static int renames = 0;
          if (++renames == 1) wait();
          return true;
        });
      ::_exit(operation() ? 0 : 1);
    }
    // The child's ends closed here: a child that ends early is seen at once, not waited for.
    ::close(s_toParent[1]);
    ::close(s_toChild[0]);
    m_fromChild = s_toParent[0];
    m_toChild = s_toChild[1];
    char c = 0;
    m_halfway = m_child > 0 && ::read(m_fromChild, &c, 1) == 1;
  }
  ~cPausedCopy() {
    if (m_child > 0 && !m_finished) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
    for (int fd : {m_fromChild, m_toChild})
      if (fd >= 0) ::close(fd);
  }
  cPausedCopy(const cPausedCopy&) = delete;
  cPausedCopy& operator=(const cPausedCopy&) = delete;

  // True once the copy waits half-way.
  bool Halfway() const { return m_halfway; }

  // Lets the copy go on and waits for the child: true when operation returned true.
  bool Finish() {
    m_finished = true;
    if (::write(m_toChild, "x", 1) != 1) ::kill(m_child, SIGKILL);
    const int status = WaitForChild(m_child, 60000);
    if (status == -1) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t m_child = -1;
  int m_fromChild = -1, m_toChild = -1;
  bool m_halfway = false, m_finished = false;
};
