// The watch over the window manager, fed looks at the screen's window manager mark as a display
// would give them: which window manager is leaving, and when the one that comes is there,
// whichever order its two signs (its check window, the selection) came in.
#include "platform/manager_watch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Three window managers' check windows, and the windows with which they own the selection.
constexpr unsigned long kA = 0xA0, kB = 0xB0, kC = 0xC0;
constexpr unsigned long kOwnerA = 0xA1, kOwnerB = 0xB1, kOwnerC = 0xC1;

// One look: the mark read, and the check windows gone by the time the watch asks whether the
// leaving one's stands (after the mark was read).
struct sLook {
  unsigned long check, owner;
  std::vector<unsigned long> gone;
};

struct sLooksCase {
  const char* name;
  std::vector<sLook> looks;
  // At each look, whether the one that comes is there ('1'), and the one leaving ('-' for none).
  const char* there;
  const char* leaving;
};
void PrintTo(const sLooksCase& c, std::ostream* out) { *out << c.name; }

char Named(unsigned long check) {
  return check == kA ? 'A' : check == kB ? 'B' : check == kC ? 'C' : check == 0 ? '-' : '?';
}

class ManagerLooks : public ::testing::TestWithParam<sLooksCase> {};

TEST_P(ManagerLooks, TellTheLeavingOneByTheCheckWindowThatStoodBefore) {
  const sLooksCase& c = GetParam();
  platform::sManagerLooks looks;
  std::string there, leaving;
  // As the watch takes each look: the mark, then whether the leaving one's check window stands.
  for (const sLook& look : c.looks) {
    const platform::sWindowManagerMark mark{look.check, look.owner};
    platform::NoteManagerMark(looks, mark);
    bool readAgain = false;
    for (const unsigned long gone : look.gone) {
      if (looks.leaving != 0 && gone == looks.leaving)
        readAgain = !platform::NoteLeavingGone(looks, mark);
    }
    there += !readAgain && platform::ManagerThere(looks, mark) ? '1' : '0';
    leaving += Named(looks.leaving);
  }
  EXPECT_EQ(there, c.there);
  EXPECT_EQ(leaving, c.leaving);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ManagerLooks,
    ::testing::Values(
        // Mutter replacing openbox: its check window named before it takes the selection.
        sLooksCase{"CheckWindowBeforeSelection",
                   {{kA, kOwnerA, {}}, {kB, kOwnerA, {}}, {kB, kOwnerB, {}}, {kB, kOwnerB, {kA}}},
                   "1011",
                   "-AA-"},
        sLooksCase{"SelectionBeforeCheckWindow",
                   {{kA, kOwnerA, {}}, {kA, kOwnerB, {}}, {kB, kOwnerB, {}}, {kB, kOwnerB, {kA}}},
                   "1011",
                   "-AA-"},
        sLooksCase{"SelectionThenNoCheckWindow",
                   {{kA, kOwnerA, {}}, {kA, kOwnerB, {}}, {0, kOwnerB, {kA}}, {kB, kOwnerB, {kA}}},
                   "1001",
                   "-A--"},
        // Killed: the selection has no owner, the root names a window that is gone.
        sLooksCase{"KilledThenCheckWindowBeforeSelection",
                   {{kA, kOwnerA, {}}, {0, 0, {kA}}, {kB, 0, {kA}}, {kB, kOwnerB, {kA}}},
                   "1001",
                   "----"},
        sLooksCase{"KilledThenSelectionBeforeCheckWindow",
                   {{kA, kOwnerA, {}}, {0, 0, {kA}}, {0, kOwnerB, {kA}}, {kB, kOwnerB, {kA}}},
                   "1001",
                   "----"},
        // The leaving one's check window goes between the read of the mark, which names it, and
        // the look at whether it stands: not taken for the one that comes.
        sLooksCase{
            "LeavingGoneAfterTheMarkWasRead",
            {{kA, kOwnerA, {}}, {kA, kOwnerB, {kA}}, {0, kOwnerB, {kA}}, {kB, kOwnerB, {kA}}},
            "1001",
            "-A--"},
        // Replaced again once the first had gone, the other order this time.
        sLooksCase{"ReplacedAgain",
                   {{kA, kOwnerA, {}},
                    {kA, kOwnerB, {}},
                    {kB, kOwnerB, {kA}},
                    {kC, kOwnerB, {kA}},
                    {kC, kOwnerC, {kA}},
                    {kC, kOwnerC, {kA, kB}}},
                   "101011",
                   "-A-BB-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
