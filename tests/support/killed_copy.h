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
#include <string>
#include <vector>

#include "platform/host_file.h"
#include "tests/support/child_wait.h"

// The copy ends as it is about to copy its second file.
inline void LeaveAKilledCopy(const char* fromProgramPath, const char* toProgramPath) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SetCopyFaultHook([](const std::string&) {
      static int files = 0;
      if (++files == 2) ::_exit(0);
      return true;
    });
    platform::CopyHostFolder(fromProgramPath, toProgramPath);
    ::_exit(1);  // never killed: the folder holds fewer than two files
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy was not killed";
}

// The write ends once its temporary file is complete, before it takes the old file's place.
inline void LeaveAKilledWrite(const std::string& programPath,
                              const std::vector<std::uint8_t>& bytes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SetReplaceFaultHook([](const std::string&) -> bool { ::_exit(0); });
    platform::ReplaceHostFile(programPath, bytes.data(), bytes.size());
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write was not killed";
}

// The write ends just before its bytes go to its temporary file, on a file system that makes no
// file without a name: the temporary file, named from the start, is left without them.
inline void LeaveACutOffWrite(const std::string& programPath) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SetNamelessFileFaultHook([](const std::string&) { return EOPNOTSUPP; });
    platform::SetWriteFaultHook([](const std::string&) -> int { ::_exit(0); });
    const char bytes[] = "a save";
    platform::ReplaceHostFile(programPath, bytes, sizeof(bytes));
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write was not cut off";
}

// No file or folder of a temporary naming ("<name>.tmp.XXXXXX") is left in folder (a host path).
inline bool NoWriteLeftovers(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) return false;
  return true;
}

// Makes every file or folder of a temporary naming in folder (a host path), with what lies
// directly in such a folder, look untouched for 37 hours: where no lock can tell, leftovers that
// old are proven dead.
inline void AgeLeftovers(const std::string& folder) {
  const auto age = [](const std::filesystem::path& path) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 37 * 60 * 60;
    times[1] = times[0];
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp.") == std::string::npos) continue;
    if (entry.is_directory() && !entry.is_symlink())
      for (const auto& inside : std::filesystem::directory_iterator(entry.path())) age(inside.path());
    age(entry.path());
  }
}

// Runs operation in a child process whose copy stops as it is about to copy its second file and
// waits there until Finish lets it go on; meanwhile this process does what the test wants done
// beside a copy under way. The child ends with code 0 when operation returned true.
class cPausedCopy {
 public:
  template <class Operation>
  explicit cPausedCopy(Operation operation) {
    static int s_toParent[2], s_toChild[2];
    if (::pipe(s_toParent) != 0 || ::pipe(s_toChild) != 0) return;
    m_child = ::fork();
    if (m_child == 0) {
      platform::SetCopyFaultHook([](const std::string&) {
        static int files = 0;
        char c = 0;
        if (++files == 2 && (::write(s_toParent[1], "x", 1) != 1 || ::read(s_toChild[0], &c, 1) != 1))
          ::_exit(3);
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
