#pragma once
// Leaves behind what a copy of a folder killed part-way leaves: the copy runs in a child
// process that ends at once, with no clean-up, as the copy is about to copy its second file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/host_file.h"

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
