#include "platform/running_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "../support/live_child.h"

namespace {

using platform::eEndCopy;

// Only a running copy of this program that this user started is ended: never another program
// under an id read from a file (a copy that ended long ago, its id given away), nor another
// user's copy (the superuser could end it).
TEST(RunningCopy, OnlyACopyOfThisProgramOfThisUserIsEnded) {
  const struct {
    const char* what;
    cLiveChild::eKind kind;
    eEndCopy result;
    bool superuser = false;  // a process of another user's takes the superuser to start
  } cases[] = {
      {"a copy of this program", cLiveChild::CopyOfThisProgram, eEndCopy::Ended},
      {"another program", cLiveChild::AnotherProgram, eEndCopy::Refused},
      {"a copy another user started", cLiveChild::CopyOfAnotherUser, eEndCopy::Refused, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.superuser && ::geteuid() != 0) continue;
    cLiveChild child(c.kind);
    EXPECT_EQ(platform::EndRunningCopy(child.Pid()), c.result);
    if (c.result == eEndCopy::Ended) {
      EXPECT_TRUE(child.Killed());
    } else {
      EXPECT_TRUE(child.Alive());
    }
  }
  // An id no process has any more (one that ended while the question stood): nothing to end.
  cLiveChild ended(cLiveChild::CopyOfThisProgram);
  ended.EndAndWait();
  EXPECT_EQ(platform::EndRunningCopy(ended.Pid()), eEndCopy::Gone);
  EXPECT_EQ(platform::EndRunningCopy(0), eEndCopy::Refused);
}

// The same program: the same file wherever it was started from, or the file at the same path
// since replaced (a new build started while an older one runs, or the other way round).
TEST(RunningCopy, TheSameProgramIsTheSameFileOrTheSamePath) {
  platform::sProgramFile self;
  ASSERT_TRUE(platform::ProgramFileOf(0, self));
  EXPECT_EQ(self.path.find(" (deleted)"), std::string::npos);
  const auto with = [&](std::string path, dev_t device, ino_t inode) {
    return platform::sProgramFile{std::move(path), device, inode};
  };
  const struct {
    const char* what;
    platform::sProgramFile other;
    bool same;
  } cases[] = {
      {"itself", self, true},
      {"the same file at another path", with("/elsewhere/program", self.device, self.inode), true},
      {"the file at its path replaced", with(self.path, self.device, self.inode + 1), true},
      {"another file elsewhere", with("/elsewhere/program", self.device, self.inode + 1), false},
      {"another file on another device", with("/elsewhere/program", self.device + 1, self.inode),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::SameProgram(self, c.other), c.same);
    EXPECT_EQ(platform::SameProgram(c.other, self), c.same);
  }
}

}  // namespace
