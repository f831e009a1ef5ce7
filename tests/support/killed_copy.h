#pragma once
// Leaves behind what a copy of a folder, or a write of a file, killed part-way leaves: the copy
// or write runs in a child process that ends at once, with no clean-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_file.h"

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
