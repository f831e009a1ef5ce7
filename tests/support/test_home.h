#pragma once
// A home of the test program's own: its settings, data, cache and state folders lie in a fresh
// temporary folder, made before any toolkit starts and removed when the program ends, so that
// no test reads or writes the user's (the toolkit's stored chooser size, its list of recently
// used files, font and shader caches). The toolkit's settings are kept in memory, and no
// message bus is started for them. Processes the tests start inherit it; a test program started
// by another one (a fresh copy of itself) uses the home of the program that made it.
//
// A run (a test program and the fresh copies it starts) holds a shared lock on the file
// run.lock in its home for as long as any of its processes lives; the folders its tests make
// carry the home's name (tw_home_ID, tw_test_ID_XXXXXX). A run that is killed cannot remove
// them: the next run to start removes those of every run whose lock nobody holds any more.
#include <filesystem>
#include <string>

class cTestHome {
 public:
  cTestHome();
  ~cTestHome();
  cTestHome(const cTestHome&) = delete;
  cTestHome& operator=(const cTestHome&) = delete;

  static constexpr const char* kMarker = "TW_TEST_HOME";

 private:
  std::string m_strFolder;  // the home this process made, or empty
  int m_nLock = -1;         // the run's lock, held shared
};

// The start of the names of the run's temporary folders ("tw_test_ID_"), or "tw_test_" outside
// a run's home.
std::string TestFolderPrefix();

// Removes from folder (the temporary folder) the homes of the runs no longer alive, and the
// folders their tests made, and the folders of virtual displays whose runs are over
// (tw_display_XXXXXX, locked as a home is). A home without a lock file, one whose lock is
// held, and anything not named as a run's are kept.
void RemoveDeadRuns(const std::filesystem::path& folder);
