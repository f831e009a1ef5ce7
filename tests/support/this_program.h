#pragma once
// Runs this test program again, as a process of its own, to run one of its tests: with some
// variables set ("NAME=VALUE") and some removed, both its output streams into a file.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"

extern char** environ;

// The process's id, or -1 when it could not be started.
inline pid_t StartThisProgram(const std::string& filter, const std::vector<std::string>& set,
                              const std::vector<std::string>& removed, const std::string& output) {
  // Everything the child needs is made before it is forked.
  std::vector<std::string> variables = set;
  for (char** v = environ; *v; ++v) {
    bool keep = true;
    for (const std::string& name : removed)
      if (std::strncmp(*v, name.c_str(), name.size()) == 0 && (*v)[name.size()] == '=')
        keep = false;
    for (const std::string& given : set)
      if (std::strncmp(*v, given.c_str(), given.find('=') + 1) == 0) keep = false;
    if (keep) variables.emplace_back(*v);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", filterArgument = "--gtest_filter=" + filter;
  std::vector<char*> argv{program.data(), filterArgument.data(), nullptr};
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  return child;
}

// Runs it to its end: its wait status (-1 when it could not be started). A run that hangs is
// killed after two minutes, however busy the machine is.
inline int RunThisProgram(const std::string& filter, const std::vector<std::string>& set,
                          const std::vector<std::string>& removed, const std::string& output) {
  const pid_t run = StartThisProgram(filter, set, removed, output);
  if (run <= 0) return -1;
  int status = WaitForChild(run, 120000);
  if (status == -1) {
    ::kill(run, SIGKILL);
    ::waitpid(run, &status, 0);
  }
  return status;
}
