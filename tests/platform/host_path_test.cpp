#include "platform/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_file.h"
#include "platform/text_codec.h"
#include "tests/support/deep_folder.h"
#include "tests/support/shown_host.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

using platform::HostPath;

namespace {

// "Josée": cp932 has no e with an acute accent.
const std::string kJosee = "Jos\xC3\xA9\x65";

// How the program spells a host path: each character whose cp932 bytes read back as itself in
// cp932 (but a backslash and control characters), every other byte as 0xFF and its two
// hexadecimal digits; backslashes for slashes.
std::string Spelling(const std::string& host) {
  std::string spelling;
  for (std::size_t i = 0; i < host.size();) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    std::string held;
    std::size_t length = 0;
    for (std::size_t n = c < 0x80 ? 1 : 2; n <= 4 && length == 0 && i + n <= host.size(); ++n)
      if (platform::Utf8ToCp932Exact(host.substr(i, n), held)) length = n;
    if (c == '/') {
      spelling += '\\';
    } else if (length > 0 && c != '\\' && c >= 0x20 && c != 0x7F) {
      spelling += held;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%02X", c);
      spelling += '\xFF';
      spelling += escaped;
      length = 1;
    }
    i += length == 0 ? 1 : length;
  }
  return spelling;
}

}  // namespace

TEST(HostPath, ResolvesCaseBackslashesAndCp932) {
  cTempFolder folder;
  ::mkdir("Data", 0755);
  ::mkdir("Data/stg4", 0755);
  // A folder named U+30BD (cp932 0x83 0x5C) holding "Stage.STG4_001".
  ::mkdir("Data/\xE3\x82\xBD", 0755);
  WriteBytes("Data/\xE3\x82\xBD/Stage.STG4_001", {1});

  struct Case {
    const char* program;
    const char* host;
  } cases[] = {
      {"data\\STG4", "Data/stg4"},
      {"DATA\\stg4\\", "Data/stg4/"},
      {"data\\\x83\x5C\\stage.stg4_001", "Data/\xE3\x82\xBD/Stage.STG4_001"},
      // Missing parts keep the names given; what exists before them is still resolved.
      {"data\\new\\File.dat", "Data/new/File.dat"},
      {"plain.txt", "plain.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.program), c.host) << c.program;
}

TEST(HostPath, FoldsFullWidthGreekAndCyrillicLetters) {
  cTempFolder folder;
  // "ｓｔａｇｅ/ａ.dat", and a file named with small Greek alpha and Cyrillic io and o.
  ::mkdir("\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x81\xEF\xBD\x87\xEF\xBD\x85", 0755);
  WriteBytes("\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x81\xEF\xBD\x87\xEF\xBD\x85/\xEF\xBD\x81.dat", {1});
  WriteBytes("\xCE\xB1\xD1\x91\xD0\xBE.dat", {1});
  struct Case {
    const char* program;  // cp932
    const char* host;
  } cases[] = {
      // "ＳＴＡＧＥ\Ａ.dat"
      {"\x82\x72\x82\x73\x82\x60\x82\x66\x82\x64\\\x82\x60.dat",
       "\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x81\xEF\xBD\x87\xEF\xBD\x85/\xEF\xBD\x81.dat"},
      // Greek capital alpha, Cyrillic capitals IO and O.
      {"\x83\x9F\x84\x46\x84\x4F.DAT", "\xCE\xB1\xD1\x91\xD0\xBE.dat"},
      // Cyrillic capital N is not small o: not found, kept as given.
      {"\x83\x9F\x84\x46\x84\x4E.dat", "\xCE\x91\xD0\x81\xD0\x9D.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.program), c.host) << c.program;
}

TEST(HostPath, AbsolutePathsStayAbsolute) {
  cTempFolder folder;
  ::mkdir("Sub", 0755);
  std::string program = platform::ProgramPath(folder.HostPath()) + "\\sub";
  EXPECT_EQ(HostPath(program), folder.HostPath() + "/Sub");
}

// Wherever the game folder is, its own place is the host's: an absolute path the program forms
// in it reaches the host's file, a file the host names in it is named by the program, and the
// program's messages show the place as the host spells it. Below the folder, names go through
// cp932 as anywhere.
TEST(HostPath, TheGameFolderPlaceIsTheHostsWhateverItsBytesAndDepth) {
  for (const sFolderPlace& place : FolderPlaces()) {
    SCOPED_TRACE(place.what);
    cTempFolder folder(place.under);
    const std::string host = folder.HostPath();
    ::mkdir("Data", 0755);
    ::mkdir("Data/\xE3\x82\xBD", 0755);  // U+30BD, cp932 0x83 0x5C
    WriteBytes("Data/\xE3\x82\xBD/A.dat", {1});
    const std::string game = platform::CurrentFolder();
    ASSERT_FALSE(game.empty());

    EXPECT_EQ(HostPath(game), host);
    EXPECT_EQ(HostPath(game + "\\"), host + "/");
    EXPECT_EQ(HostPath(game + "\\data\\\x83\x5C\\a.DAT"), host + "/Data/\xE3\x82\xBD/A.dat");
    EXPECT_EQ(ReadBytes(HostPath(game + "\\DATA\\\x83\x5C\\a.dat")), std::vector<std::uint8_t>{1});
    EXPECT_EQ(platform::ProgramPath(host + "/Data/\xE3\x82\xBD"), game + "\\Data\\\x83\x5C");
    std::string named;
    ASSERT_TRUE(platform::ProgramPathExact(host + "/Data/\xE3\x82\xBD/A.dat", named));
    EXPECT_EQ(named, game + "\\Data\\\x83\x5C\\A.dat");
    // A name below the folder that cp932 cannot hold, or with a backslash, cannot be named.
    EXPECT_FALSE(platform::ProgramPathExact(host + "/Data/\xF0\x9F\x98\x80.dat", named));
    EXPECT_FALSE(platform::ProgramPathExact(host + "/Data/a\\b.dat", named));
    EXPECT_EQ(platform::GameFolderPrefix(game + "\\Data"), game.size());
    EXPECT_EQ(platform::GameFolderPrefix(game + "x\\Data"), 0u);
    EXPECT_EQ(platform::GameFolderPrefix("Data\\x"), 0u);

    // Shown: the place as the host spells it (a byte that is no UTF-8 as U+FFFD), the names
    // below in the program's form.
    const std::string shownPlace = ShownHostPath(host);
    EXPECT_EQ(platform::ShownText("\x81\x75" + game + "\\Data\\a.dat\x81\x76 : " + game),
              "\xE3\x80\x8C" + shownPlace + "\\Data\\a.dat\xE3\x80\x8D : " + shownPlace);
    EXPECT_EQ(platform::ShownText(game + "2\\a").find(shownPlace), std::string::npos);

    // Outside the folder, the whole path is the host's.
    const std::string parent = host.substr(0, host.rfind('/'));
    EXPECT_TRUE(platform::ProgramPathExact(parent + "/other", named));
    EXPECT_EQ(platform::GameFolderPrefix(named), 0u);
    EXPECT_EQ(HostPath(named), parent + "/other");
  }
}

// A path outside the game folder is never taken for one in it: the game folder .../Josée/game
// and a real folder .../Jos??e/game beside it (as a spelling with a '?' for what cp932 cannot
// hold would name both) are each themselves, and a save chosen in one writes there.
TEST(ProgramPath, AnOutsidePathIsNeverTakenForOneInTheGameFolder) {
  const std::string place = kJosee + "/game";
  cTempFolder folder(place);
  const std::string root = folder.HostPath().substr(0, folder.HostPath().size() - place.size());
  const std::string lookalike = root + "Jos??e/game/x.dat";
  std::filesystem::create_directories(root + "Jos??e/game");
  WriteBytes(lookalike, {2});
  WriteBytes("x.dat", {1});

  std::string named;
  ASSERT_TRUE(platform::ProgramPathExact(lookalike, named));
  EXPECT_EQ(platform::GameFolderPrefix(named), 0u) << named;
  EXPECT_EQ(HostPath(named), lookalike);
  for (const auto check : {&platform::CheckSavedName, &platform::CheckOpenedName}) {
    const platform::sSavedName chosen = check(lookalike);
    EXPECT_EQ(chosen.verdict, platform::eSavedName::Held);
    EXPECT_EQ(chosen.hostFile, lookalike);
  }
  EXPECT_TRUE(platform::ReplaceHostFile(named, "\x03", 1));
  EXPECT_EQ(ReadBytes("x.dat"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(ReadBytes(lookalike), std::vector<std::uint8_t>{3});
}

// The game folder is the current folder as it is at each call, however it changed: a chdir of
// any kind, a rename of the folder or of one above it, its removal. The program's answers are
// those of the folder found anew, and the folder before is the game folder no more.
TEST(HostPath, TheGameFolderIsTheCurrentFolderAfterEveryChange) {
  struct sFound {
    std::string host, spelling;  // empty when the current folder cannot be told
  };
  const auto findAnew = [] {
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    return ec ? sFound{} : sFound{here, Spelling(here)};
  };
  // The length of the game folder's spelling at the start of the file a.dat of folder, found
  // anew on the host's side: the whole spelling when that file lies in the current folder (its
  // host path is inside the current folder's), otherwise none. The folders here are spelled
  // apart from each other.
  const auto prefix = [](const sFound& now, const sFound& folder) -> std::size_t {
    const std::filesystem::path inside =
        std::filesystem::path(folder.host + "/a.dat").lexically_relative(now.host);
    return !inside.empty() && *inside.begin() != ".." ? now.spelling.size() : 0;
  };
  sFound before;
  const auto expectAnew = [&](const char* change) {
    SCOPED_TRACE(change);
    const sFound now = findAnew();
    EXPECT_EQ(platform::CurrentFolder(), now.spelling);
    for (const sFound& game : {before, now}) {
      if (game.spelling.empty()) continue;
      const std::string path = game.spelling + "\\a.dat";
      EXPECT_EQ(platform::GameFolderPrefix(path), prefix(now, game)) << path;
    }
    if (!now.host.empty()) {
      EXPECT_EQ(HostPath(now.spelling + "\\a.dat"), now.host + "/a.dat");
      std::string named;
      EXPECT_TRUE(platform::ProgramPathExact(now.host + "/a.dat", named));
      EXPECT_EQ(named, now.spelling + "\\a.dat");
    }
    before = now;
  };

  cTempFolder folder(kJosee + "/game");
  std::filesystem::create_directories("Sub/Gone");
  expectAnew("the start");
  ASSERT_EQ(::chdir("Sub"), 0);
  expectAnew("chdir");
  ASSERT_TRUE(platform::ChangeCurrentFolder(".."));
  expectAnew("the program's own change");
  const int sub = ::open("Sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(sub, 0);
  ASSERT_EQ(::fchdir(sub), 0);
  ::close(sub);
  expectAnew("fchdir");
  std::filesystem::current_path("..");
  expectAnew("the library's change");
  // The same folder under another name, and under another name above it.
  ASSERT_EQ(::rename("../game", "../Game2"), 0);
  expectAnew("the folder renamed");
  ASSERT_EQ(::rename(("../../" + kJosee).c_str(), "../../Zo\xC3\xAB"), 0);
  expectAnew("a folder above renamed");
  // A folder removed while it is the current one cannot be told.
  ASSERT_EQ(::chdir("Sub/Gone"), 0);
  expectAnew("into a folder");
  ASSERT_EQ(::rmdir("../Gone"), 0);
  expectAnew("the folder removed");
  EXPECT_EQ(platform::CurrentFolder(), "");
  ASSERT_EQ(::chdir(".."), 0);
  expectAnew("out of the removed folder");
}

// A game folder deeper than the longest path the system's calls take is a game folder as any
// other: the program spells it whole, and what it names there (the report log, a save, a file
// the user chose) is the folder's own file.
TEST(HostPath, AGameFolderDeeperThanTheLongestPathIsAGameFolderAsAnyOther) {
  cDeepFolder folder;
  const std::string& host = folder.HostPath();
  const std::string game = platform::CurrentFolder();
  ASSERT_EQ(game, Spelling(host));
  ASSERT_EQ(::mkdir("User_Data", 0755), 0);

  FILE* log = platform::OpenHostFile(game + "\\Report_Game.txt", "w");
  ASSERT_NE(log, nullptr) << std::strerror(errno);
  EXPECT_GE(std::fputs("started", log), 0);
  EXPECT_EQ(std::fclose(log), 0);
  EXPECT_EQ(ReadText("Report_Game.txt"), "started");

  const std::uint8_t option = 7;
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile(game + "\\user_data\\Option.dat", &option, 1, &failure))
      << failure;
  EXPECT_EQ(ReadBytes("User_Data/Option.dat"), std::vector<std::uint8_t>{7});
  EXPECT_TRUE(platform::HostFileExists(game + "\\USER_DATA\\option.dat"));

  std::string named;
  ASSERT_TRUE(platform::ProgramPathExact(host + "/User_Data/Option.dat", named));
  EXPECT_EQ(named, game + "\\User_Data\\Option.dat");
  const platform::sSavedName saved = platform::CheckSavedName(host + "/user_data/run.rpl4_821");
  ASSERT_EQ(saved.verdict, platform::eSavedName::Held);
  WriteBytes(saved.hostFile, {8});
  EXPECT_EQ(ReadBytes("User_Data/run.rpl4_821"), std::vector<std::uint8_t>{8});
}

// Two threads resolve paths in the game folder while a third changes the current folder: each
// resolves against the folder it found, whatever another thread found meanwhile. One thread is
// held between finding the folder and using it while the folder changes and the other resolves.
TEST(HostPath, ThreadsResolvingWhileTheFolderChangesEachUseTheFolderTheyFound) {
  cTempFolder folder(kJosee);
  std::filesystem::create_directories("A\xC3\xA9/x");
  std::filesystem::create_directories("B\xC3\xA9\xC3\xA9\xC3\xA9/x");
  const std::string root = folder.HostPath();
  const std::string a = root + "/A\xC3\xA9", b = root + "/B\xC3\xA9\xC3\xA9\xC3\xA9";
  ASSERT_EQ(::chdir(a.c_str()), 0);
  static std::atomic<bool> s_holding{false};
  static std::promise<void>* s_held = nullptr;
  static std::shared_future<void> s_goOn;
  std::promise<void> held, goOn;
  s_held = &held;
  s_goOn = goOn.get_future().share();
  s_holding = true;
  cScopedGlobal<platform::GameFolderHook> hold(&platform::SetGameFolderHook, [] {
    if (!s_holding.exchange(false)) return;
    s_held->set_value();
    s_goOn.wait();
  });
  std::string first, second;
  std::thread one([&] { first = HostPath(Spelling(a) + "\\X"); });
  held.get_future().wait();
  // The folder changes, and another thread resolves in the new one. The held thread is let go
  // and joined before anything is judged, so that a failure is told, not cut short.
  const bool changed = ::chdir(b.c_str()) == 0;
  if (changed) {
    std::thread two([&] { second = HostPath(Spelling(b) + "\\X"); });
    two.join();
  }
  goOn.set_value();
  one.join();
  ASSERT_TRUE(changed) << b;
  EXPECT_EQ(first, a + "/x");
  EXPECT_EQ(second, b + "/x");
  ASSERT_EQ(::chdir(root.c_str()), 0);
}

// A game folder 3,072 to 4,096 bytes deep, where a path with a long name below it would pass the
// longest path the system's calls take: a replay with a 240-letter name is saved there.
TEST(HostPath, AGameFolderNearlyAsDeepAsTheLongestPathSavesALongName) {
  cTempFolder root;
  const std::string name(200, 'd');
  std::string host = root.HostPath();
  // Deep enough that the folder, a separator and the replay's name with its temporary part pass
  // PATH_MAX, as far as the test's own folder leaves room.
  const std::size_t target = PATH_MAX - 200;
  while (host.size() + 1 < target) {
    const std::string level = host.size() + 1 + name.size() <= target
                                  ? name
                                  : std::string(target - host.size() - 1, 'e');
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
    host += "/" + level;
  }
  ASSERT_EQ(::mkdir("rpl4", 0755), 0);
  const std::string replay = std::string(240 - 9, 'r') + ".rpl4_821";
  const std::string game = platform::CurrentFolder();
  const std::uint8_t bytes[] = {1, 2, 3};
  std::string failure;
  EXPECT_TRUE(platform::ReplaceHostFile(game + "\\rpl4\\" + replay, bytes, sizeof(bytes), &failure))
      << failure;
  EXPECT_EQ(ReadBytes("rpl4/" + replay), std::vector<std::uint8_t>(bytes, bytes + 3));
  const platform::sSavedName saved = platform::CheckSavedName(host + "/rpl4/" + replay);
  EXPECT_EQ(saved.verdict, platform::eSavedName::Held);
  ASSERT_EQ(::chdir(root.HostPath().c_str()), 0);
}

// A chooser may reach the game folder through a link to it: a name spelled so lies in the game
// folder, and is judged as the same name spelled as the host finds the folder, even where the
// link's spelling is too long for a save. A link to another folder stays outside.
TEST(HostPath, ANameSpelledThroughALinkToTheGameFolderLiesInIt) {
  cTempFolder root;
  std::string parent = root.HostPath();
  // The game folder deep enough that, through a link with a 250-letter name beside it, a save's
  // file and its temporary name pass the longest path; spelled as the host finds it, they fit.
  const std::string level(200, 'd');
  while (parent.size() + 1 + level.size() < PATH_MAX - 400) {
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
    parent += "/" + level;
  }
  const std::string link(250, 'l');
  ASSERT_EQ(::mkdir("game", 0755), 0);
  ASSERT_EQ(::mkdir("other", 0755), 0);
  ASSERT_EQ(::symlink("game", link.c_str()), 0);
  ASSERT_EQ(::symlink("other", "elsewhere"), 0);
  ASSERT_EQ(::chdir("game"), 0);
  ASSERT_EQ(::mkdir("rpl4", 0755), 0);
  const std::string game = platform::CurrentFolder();
  const std::string replay = std::string(240 - 9, 'r') + ".rpl4_821";
  const std::string throughLink = parent + "/" + link;

  std::string named;
  EXPECT_TRUE(platform::ProgramPathExact(throughLink + "/rpl4/x.dat", named));
  EXPECT_EQ(named, game + "\\rpl4\\x.dat");
  EXPECT_TRUE(platform::ProgramPathExact(throughLink, named));
  EXPECT_EQ(named, game);
  // Outside, it is the host's own path.
  named.clear();
  EXPECT_TRUE(platform::ProgramPathExact(parent + "/elsewhere/x.dat", named));
  EXPECT_EQ(HostPath(named), parent + "/elsewhere/x.dat");
  for (const auto check : {&platform::CheckSavedName, &platform::CheckOpenedName}) {
    const platform::sSavedName chosen = check(throughLink + "/rpl4/" + replay);
    EXPECT_EQ(chosen.verdict, platform::eSavedName::Held);
    EXPECT_EQ(chosen.hostFile, HostPath(game + "\\rpl4\\" + replay));
  }
  // A name the game cannot hold is refused from the name on, below the link.
  const platform::sSavedName refused =
      platform::CheckSavedName(throughLink + "/rpl4/\xE2\x82\xAC\xF0\x9F\x8E\xAE");
  EXPECT_EQ(refused.verdict, platform::eSavedName::UnheldCharacter);
  EXPECT_EQ(refused.unheld, throughLink + "/rpl4/\xE2\x82\xAC\xF0\x9F\x8E\xAE");
  ASSERT_EQ(::chdir(root.HostPath().c_str()), 0);
}

// The game folder's spelling in a message is shown as the host spells the folder where it ends
// a name: before a separator, at the end, before a quote or a bracket, and before the closing
// brackets 」 and 』, whose second bytes are letters in cp932. Where the spelling runs on into
// a longer name (the opening bracket 『, or ソ and ―, whose second bytes are backslashes), or
// where its first byte is the second of a double-byte character, it is not the folder.
TEST(ShownText, TheGameFolderIsShownWhereItEndsANameAndOnlyThere) {
  cTempFolder folder(kJosee + "/game");
  const std::string game = platform::CurrentFolder();
  const std::string shown = platform::ShownText(game);
  ASSERT_NE(shown, platform::Cp932ToUtf8(game));
  struct sCase {
    std::string before, after;  // cp932 around the folder's spelling
    bool isTheFolder;
  } cases[] = {
      {"\x81\x75", "\x81\x76", true},  // 「 ... 」
      {"\x81\x77", "\x81\x78", true},  // 『 ... 』
      {"", "\x81\x78\\a.dat", true},
      {"", "\\a.dat\x81\x76", true},
      {"", "\x81\x77x", false},        // 『
      {"", "\x83\x5C", false},         // ソ
      {"", "\x81\x5C\\a.dat", false},  // ―
      {"\x83", "", false},             // ソ, and the rest of the spelling
      {"\x83", "\x81\x76", false},
  };
  const std::string shownFolder = ShownHostPath(folder.HostPath());
  for (const sCase& c : cases) {
    const std::string text = c.before + game + c.after;
    const std::string shownText = platform::ShownText(text);
    if (c.isTheFolder) {
      EXPECT_EQ(shownText, platform::Cp932ToUtf8(c.before) + shown + platform::Cp932ToUtf8(c.after));
    } else {
      EXPECT_EQ(shownText.find(shownFolder), std::string::npos) << shownText;
    }
  }
}

TEST(ProgramPath, TurnsHostNamesIntoProgramText) {
  EXPECT_EQ(platform::ProgramPath("data/\xE3\x82\xBD/a.txt"), "data\\\x83\x5C\\a.txt");
}

// One rule tells whether the game can save under a path the user chose: every name in it held
// by cp932 without a backslash, and the file with the temporary file a save makes beside it
// (".tmp." and ten letters more) within the folder's longest name. A held path answers with
// the file the save writes, found as every write finds it.
TEST(SavedName, OneRuleForTheCharactersAndTheLengthOfEveryName) {
  cTempFolder folder;
  ::mkdir("Rpl", 0755);
  WriteBytes("Rpl/Mine.rpl4_821", {1});
  const std::string at = folder.HostPath() + "/";
  const long nameMax = ::pathconf(".", _PC_NAME_MAX);
  ASSERT_GT(nameMax, 40);
  const std::size_t longest = static_cast<std::size_t>(nameMax) - 15;
  using platform::eSavedName;
  struct sCase {
    std::string chosen;
    eSavedName verdict;
    std::string result;  // Held: the file written; UnheldCharacter: the path up to its name
  };
  const sCase cases[] = {
      {at + "Rpl/MINE.rpl4_821", eSavedName::Held, at + "Rpl/Mine.rpl4_821"},
      {at + "rpl/new.rpl4_821", eSavedName::Held, at + "Rpl/new.rpl4_821"},
      {at + "Rpl/" + std::string(longest, 'a'), eSavedName::Held,
       at + "Rpl/" + std::string(longest, 'a')},
      {at + "Rpl/" + std::string(longest + 1, 'a'), eSavedName::TooLong, ""},
      // Counted in the host's bytes: three for each of these letters.
      {at + "Rpl/" + std::string(longest - longest % 3 + 3, 'a').replace(0, 3, "\xE3\x81\x82"),
       eSavedName::TooLong, ""},
      {at + "Rpl/\xC3\xA9\xF0\x9F\x98\x80x", eSavedName::UnheldCharacter,
       at + "Rpl/\xC3\xA9\xF0\x9F\x98\x80x"},
      {at + "Rpl/a\\b", eSavedName::UnheldCharacter, at + "Rpl/a\\b"},
      {at + "\xE4\xBB\xAE\xF0\x9F\x98\x80/mine", eSavedName::UnheldCharacter,
       at + "\xE4\xBB\xAE\xF0\x9F\x98\x80"},
  };
  for (const sCase& c : cases) {
    const platform::sSavedName saved = platform::CheckSavedName(c.chosen);
    EXPECT_EQ(saved.verdict, c.verdict) << c.chosen;
    EXPECT_EQ(c.verdict == eSavedName::Held ? saved.hostFile : saved.unheld, c.result) << c.chosen;
  }
}

// A name that no file can have where it is asked for (a name on the way that is a file, a name
// longer than any the folder holds) is no file, as a name that is missing: nothing is there, and
// no look failed.
TEST(HostPath, ANameNoFileCanHaveIsNoFileAndNoFailure) {
  cTempFolder folder;
  ::mkdir("data", 0755);
  WriteBytes("data/a.dat", {1});
  const long nameMax = ::pathconf(".", _PC_NAME_MAX);
  ASSERT_GT(nameMax, 0);
  const std::string tooLong(static_cast<std::size_t>(nameMax) + 1, 'a');
  for (const std::string& name :
       {std::string("data\\missing.dat"), std::string("missing\\a.dat"),
        std::string("data\\a.dat\\b.dat"), "data\\" + tooLong, tooLong + "\\a.dat"}) {
    int error = -1;
    EXPECT_FALSE(platform::HostFileExists(name, &error)) << name;
    EXPECT_EQ(error, 0) << name << ": " << std::strerror(error);
    EXPECT_FALSE(platform::HostFolderExists(name)) << name;
  }
}

// cp932 maps some characters one way only: a name with one converts to the bytes of a look-alike
// (U+2014 to those of U+2015), and a name made of those bytes names the look-alike's file. Each
// such name, chosen for a save: outside the game folder it is written exactly where chosen; in
// the game folder it is refused; the game folder itself named with one is its own place. A twin
// named with the look-alike, holding a file, is never written.
TEST(SavedName, ANameIsWrittenWhereChosenAndNeverInALookAlike) {
  const struct {
    const char* what;
    std::string chosen, twin;
  } pairs[] = {
      {"em dash", "a\xE2\x80\x94" "b", "a\xE2\x80\x95" "b"},
      {"wave dash", "a\xE3\x80\x9C" "b", "a\xEF\xBD\x9E" "b"},
      {"pound sign", "\xC2\xA3" "5", "\xEF\xBF\xA1" "5"},
  };
  const std::vector<std::uint8_t> twins(9, 7);
  const std::uint8_t replay[] = {1, 2, 3};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.what);
    cTempFolder root;
    const std::string at = root.HostPath() + "/";
    // Outside the game folder: a folder named with it, empty, and its twin holding the file.
    std::filesystem::create_directories(pair.chosen);
    std::filesystem::create_directories(pair.twin);
    WriteBytes(pair.twin + "/mine.rpl4_821", twins);
    // The game folder named with it, and its twin holding the file the game would save.
    std::filesystem::create_directories("game" + pair.chosen + "/Rpl");
    std::filesystem::create_directories("game" + pair.twin);
    WriteBytes("game" + pair.twin + "/Option.dat", twins);
    WriteBytes("game" + pair.chosen + "/Rpl/" + pair.twin + ".rpl4_821", twins);
    ASSERT_EQ(::chdir(("game" + pair.chosen).c_str()), 0);
    const std::string game = at + "game" + pair.chosen;

    const platform::sSavedName outside = platform::CheckSavedName(at + pair.chosen + "/mine.rpl4_821");
    ASSERT_EQ(outside.verdict, platform::eSavedName::Held);
    EXPECT_EQ(outside.hostFile, at + pair.chosen + "/mine.rpl4_821");
    // The chooser's answer, as the game takes it and writes it.
    const std::string program = platform::ProgramPath(outside.hostFile);
    EXPECT_FALSE(platform::HostFileExists(program));
    EXPECT_TRUE(platform::ReplaceHostFile(program, replay, sizeof replay));
    EXPECT_EQ(ReadBytes(at + pair.chosen + "/mine.rpl4_821"), std::vector<std::uint8_t>(replay, replay + 3));
    // The twin can be chosen as well, and is itself.
    std::string twin;
    ASSERT_TRUE(platform::ProgramPathExact(at + pair.twin + "/mine.rpl4_821", twin));
    EXPECT_EQ(HostPath(twin), at + pair.twin + "/mine.rpl4_821");
    EXPECT_NE(twin, program);

    // In the game folder a name the game cannot hold is refused, to save or to open.
    const std::string inside = game + "/Rpl/" + pair.chosen + ".rpl4_821";
    for (const auto check : {&platform::CheckSavedName, &platform::CheckOpenedName}) {
      const platform::sSavedName chosen = check(inside);
      EXPECT_EQ(chosen.verdict, platform::eSavedName::UnheldCharacter);
      EXPECT_EQ(chosen.unheld, inside);
      EXPECT_TRUE(chosen.hostFile.empty()) << chosen.hostFile;
    }
    // The game folder's own file is its own, and the twin beside it is outside.
    EXPECT_TRUE(platform::ReplaceHostFile(platform::CurrentFolder() + "\\Option.dat", replay, 1));
    EXPECT_EQ(ReadBytes(game + "/Option.dat"), std::vector<std::uint8_t>{1});
    const std::string beside = platform::ProgramPath(at + "game" + pair.twin + "/Option.dat");
    EXPECT_EQ(platform::GameFolderPrefix(beside), 0u) << beside;
    EXPECT_EQ(HostPath(beside), at + "game" + pair.twin + "/Option.dat");

    EXPECT_EQ(ReadBytes(at + pair.twin + "/mine.rpl4_821"), twins);
    EXPECT_EQ(ReadBytes(at + "game" + pair.twin + "/Option.dat"), twins);
    EXPECT_EQ(ReadBytes(game + "/Rpl/" + pair.twin + ".rpl4_821"), twins);
    ASSERT_EQ(::chdir(root.HostPath().c_str()), 0);
  }
}

// Whatever the bytes of a path outside the game folder, the program's name of it is the host's
// path, every byte kept: what the host hands over comes back whole, is shown as the system
// spells it (in a box as in a log), and a name of it never names another file.
TEST(ProgramPath, APathOutsideTheGameFolderKeepsTheHostsBytes) {
  cTempFolder root;
  ::mkdir("game", 0755);
  ASSERT_EQ(::chdir("game"), 0);
  const std::string at = root.HostPath() + "/";
  const std::string names[] = {
      "plain/x.dat",
      "\xE3\x82\xBD/x.dat",                      // U+30BD: cp932 0x83 0x5C
      "a\xE2\x80\x94" "b/\xF0\x9F\x98\x80.dat",  // an em dash, an emoji
      "back\\slash/x.dat",
      "line\nend/x.dat",
      "no\xFFutf8/\xC3.dat",
      "percent%41\xFF" "41/x.dat",
  };
  for (const std::string& name : names) {
    const std::string host = at + name;
    const std::string program = platform::ProgramPath(host);
    std::string exact;
    ASSERT_TRUE(platform::ProgramPathExact(host, exact)) << name;
    EXPECT_EQ(exact, program);
    EXPECT_EQ(HostPath(program), host);
    EXPECT_EQ(platform::ShownText("\x81\x75" + program + "\x81\x76"),
              "\xE3\x80\x8C" + ShownHostPath(host) + "\xE3\x80\x8D");
    EXPECT_EQ(platform::ShownLogText(program), platform::ShownLogHostText(host));
    for (const std::string& other : names) {
      if (other != name) {
        EXPECT_NE(platform::ProgramPath(at + other), program) << other;
      }
    }
  }
  ASSERT_EQ(::chdir(root.HostPath().c_str()), 0);
}

// A game's files named in cp932 and unpacked by a tool that reads cp932 by another table (the JIS
// one: U+301C for 0x81 0x60, U+2212 for 0x81 0x7C) are found by the names the game gives: a name
// on the disk whose cp932 form is the game's name. Where two names share that form, the one of
// the very bytes (or, but for letter case, of the bytes) comes first. A name the program holds
// as the host's bytes (outside the game folder) takes no look-alike.
TEST(HostPath, FindsAFileByItsCp932Form) {
  cTempFolder folder;
  std::filesystem::create_directories("Data/BMP");
  std::filesystem::create_directories("Data/stg4");
  WriteBytes("Data/BMP/a\xE3\x80\x9C" "b.bmp", {1});       // U+301C
  WriteBytes("Data/stg4/x\xE2\x88\x92y.stg4_821", {2});    // U+2212
  WriteBytes("Data/BMP/c\xE3\x80\x9C" "d.bmp", {3});
  WriteBytes("Data/BMP/c\xEF\xBD\x9E" "d.bmp", {4});       // U+FF5E, cp932's own
  WriteBytes("Data/BMP/e\xE3\x80\x9C" "f.bmp", {5});
  WriteBytes("Data/BMP/E\xEF\xBD\x9E" "F.bmp", {6});
  WriteBytes("g\xE2\x80\x95h.dat", {7});                   // U+2015
  struct sCase {
    const char* program;  // cp932
    std::vector<std::uint8_t> read;
  } cases[] = {
      {"data\\bmp\\a\x81\x60" "b.bmp", {1}},
      {"DATA\\STG4\\X\x81\x7CY.STG4_821", {2}},
      {"data\\bmp\\c\x81\x60" "d.bmp", {4}},
      {"data\\bmp\\e\x81\x60" "f.bmp", {6}},
  };
  for (const sCase& c : cases) {
    std::vector<std::uint8_t> read;
    EXPECT_EQ(platform::ReadHostFile(c.program, read, 1 << 20), platform::eReadResult::Ok) << c.program;
    EXPECT_EQ(read, c.read) << c.program;
    EXPECT_TRUE(platform::HostFileExists(c.program)) << c.program;
  }
  const std::string emDash = folder.HostPath() + "/g\xE2\x80\x94h.dat";
  EXPECT_EQ(HostPath(platform::ProgramPath(emDash)), emDash);
  EXPECT_FALSE(platform::HostFileExists(platform::ProgramPath(emDash)));
}

// A folder's names listed are the program's names of those very entries.
TEST(ProgramPath, AFolderListedNamesEachEntryItself) {
  cTempFolder folder;
  ::mkdir("list", 0755);
  WriteBytes("list/a\xE2\x80\x94" "b.dat", {1});
  WriteBytes("list/a\xE2\x80\x95" "b.dat", {2});
  WriteBytes("list/\xF0\x9F\x98\x80.dat", {3});
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListHostFolder("list", names));
  ASSERT_EQ(names.size(), 3u);
  std::vector<std::vector<std::uint8_t>> read;
  for (const std::string& name : names) read.push_back(ReadBytes(HostPath("list\\" + name)));
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::vector<std::uint8_t>>{{1}, {2}, {3}}));
}

// A host name is one name: bytes that only decode to a character (an overlong UTF-8 form, a
// surrogate, a code point past U+10FFFF) are no character, and a character cp932 drops without a
// word (a tag character) is no part of another name's form. A folder's names listed are as many
// as its entries, each naming its own; a name the game asks for is never found as such a twin.
TEST(ProgramPath, EachHostNameIsOneName) {
  cTempFolder folder;
  ::mkdir("list", 0755);
  const std::string twins[] = {
      "A.dat",
      "\xC1\x81.dat",                      // "A" in two bytes
      "\xE0\x81\x81.dat",                  // in three
      "\xF0\x80\x81\x81.dat",              // in four
      "\xED\xA0\x80.dat",                  // the surrogate U+D800
      "\xED\xA0\xBD\xED\xB8\x80.dat",      // U+1F600 as two surrogates
      "\xF0\x9F\x98\x80.dat",              // U+1F600
      "\xF4\x90\x83\xB4.dat",              // past U+10FFFF
      "\xF4.dat",
      "\xE8\x83\x8C.bmp",                  // U+80CC
      "\xE8\x83\x8C\xF3\xA0\x80\x81.bmp",  // U+80CC and the language tag
      "\xE8\x83\x8C\xF3\xA0\x81\xBF.bmp",  // U+80CC and the cancel tag
  };
  std::uint8_t content = 0;
  for (const std::string& name : twins) WriteBytes("list/" + name, {++content});
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListHostFolder("list", names));
  std::vector<std::vector<std::uint8_t>> read;
  for (const std::string& name : names) read.push_back(ReadBytes(HostPath("list\\" + name)));
  std::sort(read.begin(), read.end());
  std::vector<std::vector<std::uint8_t>> written;
  for (std::uint8_t c = 1; c <= content; ++c) written.push_back({c});
  EXPECT_EQ(read, written);

  // Alone in its folder, the twin is not the file the game names.
  const struct {
    const char* host;     // the only entry
    const char* program;  // the name asked for
  } alone[] = {
      {"\xC1\x81.dat", "a.dat"},
      {"\xE0\x81\x81.dat", "A.dat"},
      {"\xF0\x80\x81\x81.dat", "a.dat"},
      {"\xF4\x90\x83\xB4.dat", "\xFF" "F4.dat"},
      {"\xE8\x83\x8C\xF3\xA0\x80\x81.bmp", "\x94\x77.bmp"},
      {"\xE8\x83\x8C\xF3\xA0\x81\xBF.bmp", "\x94\x77.BMP"},
  };
  int n = 0;
  for (const auto& c : alone) {
    const std::string at = "alone" + std::to_string(++n);
    ::mkdir(at.c_str(), 0755);
    WriteBytes(at + "/" + c.host, {1});
    EXPECT_FALSE(platform::HostFileExists(at + "\\" + c.program)) << at << ": " << c.program;
    EXPECT_EQ(HostPath(platform::ProgramPath(at + "/" + c.host)), at + "/" + c.host);
  }
}
