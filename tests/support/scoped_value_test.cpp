#include "tests/support/scoped_value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

std::string g_text = "before";
std::atomic<int> g_count{7};
int g_cells[3] = {1, 2, 3};
int g_hooked = 10;

int SetHooked(int value) {
  const int old = g_hooked;
  g_hooked = value;
  return old;
}

}  // namespace

// Each kind of global a guard takes is put back as it was when the guard ends, however it was
// changed meanwhile: a plain value, an atomic, an array element by element, and a hook behind
// its setter, where guards of one hook nest.
TEST(ScopedGlobal, EveryKindOfGlobalIsPutBackWhenTheGuardEnds) {
  {
    cScopedGlobal text(g_text, "during");
    EXPECT_EQ(g_text, "during");
    g_text = "changed again";
  }
  EXPECT_EQ(g_text, "before");
  {
    cScopedGlobal text(g_text);
    g_text = "free to change";
  }
  EXPECT_EQ(g_text, "before");

  {
    cScopedGlobal count(g_count, 1);
    EXPECT_EQ(g_count.load(), 1);
    g_count.store(99);
  }
  EXPECT_EQ(g_count.load(), 7);
  {
    cScopedGlobal count(g_count);
    g_count.fetch_add(5);
  }
  EXPECT_EQ(g_count.load(), 7);

  {
    cScopedGlobal cells(g_cells);
    g_cells[0] = 10;
    g_cells[2] = 30;
  }
  EXPECT_EQ(g_cells[0], 1);
  EXPECT_EQ(g_cells[1], 2);
  EXPECT_EQ(g_cells[2], 3);

  {
    cScopedGlobal outer(&SetHooked, 20);
    EXPECT_EQ(g_hooked, 20);
    {
      cScopedGlobal inner(&SetHooked, 30);
      EXPECT_EQ(g_hooked, 30);
    }
    EXPECT_EQ(g_hooked, 20);
  }
  EXPECT_EQ(g_hooked, 10);
}
