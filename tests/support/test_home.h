#pragma once
// A home of the test program's own: its settings, data, cache and state folders lie in a fresh
// temporary folder, made before any toolkit starts and removed when the program ends, so that
// no test reads or writes the user's (the toolkit's stored chooser size, its list of recently
// used files, font and shader caches). The toolkit's settings are kept in memory, and no
// message bus is started for them. Processes the tests start inherit it; a test program started
// by another one (a fresh copy of itself) uses the home of the program that made it.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class cTestHome {
 public:
  cTestHome() {
    if (const char* made = std::getenv(kMarker); made && *made) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tw_home_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    m_strFolder = pattern;
    // The display's key stays where the user's display found it.
    if (const char* home = std::getenv("HOME"); home && !std::getenv("XAUTHORITY")) {
      const std::string key = std::string(home) + "/.Xauthority";
      std::error_code ec;
      if (std::filesystem::exists(key, ec)) setenv("XAUTHORITY", key.c_str(), 1);
    }
    setenv("HOME", m_strFolder.c_str(), 1);
    const struct {
      const char* variable;
      const char* folder;
    } folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                   {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"},
                   {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& f : folders) setenv(f.variable, (m_strFolder + f.folder).c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Without a session bus the toolkit would start one, which outlives the tests.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_strFolder + "/no-bus").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv(kMarker, m_strFolder.c_str(), 1);
  }
  ~cTestHome() {
    if (m_strFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
  }
  cTestHome(const cTestHome&) = delete;
  cTestHome& operator=(const cTestHome&) = delete;

  static constexpr const char* kMarker = "TW_TEST_HOME";

 private:
  std::string m_strFolder;
};
