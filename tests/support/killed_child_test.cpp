#include "tests/support/killed_child.h"

#include <signal.h>

#include <cstdlib>

// The child's end is told apart: ended at its hook (0), returned from its body (the body's own
// code), or crashed, killed or aborted (-1), which is never taken for an end at the hook.
TEST(KilledInAChild, TellsAnEndAtTheHookFromAReturnAndFromACrash) {
  EXPECT_EQ(KilledInAChild([] {
              EndHere();
              return 5;
            }),
            0);
  EXPECT_EQ(KilledInAChild([] { return 3; }), 3);
  EXPECT_EQ(KilledInAChild([] {
              ::raise(SIGKILL);
              return 0;
            }),
            -1);
  EXPECT_EQ(KilledInAChild([] {
              ::signal(SIGABRT, SIG_DFL);
              std::abort();
              return 0;
            }),
            -1);
}
