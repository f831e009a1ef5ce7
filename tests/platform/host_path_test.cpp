#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host_file.h"
#include "platform/text_codec.h"

#include "tests/support/temp_folder.h"

using platform::HostPath;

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
    std::string shownPlace = host;
    for (std::size_t at; (at = shownPlace.find("\xFF\xFE")) != std::string::npos;)
      shownPlace.replace(at, 2, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(platform::ShownText("\x81\x75" + game + "\\Data\\a.dat\x81\x76 : " + game),
              "\xE3\x80\x8C" + shownPlace + "\\Data\\a.dat\xE3\x80\x8D : " + shownPlace);
    EXPECT_EQ(platform::ShownText(game + "2\\a"), platform::Cp932ToUtf8(game + "2\\a"));

    // Outside the folder, the whole path goes through cp932; one the program would take for a
    // path in the game folder cannot be named.
    const std::string parent = host.substr(0, host.rfind('/'));
    const bool heldAbove = platform::ProgramPathExact(parent + "/other", named);
    std::string exact;
    EXPECT_EQ(heldAbove, platform::Utf8ToCp932Exact(parent, exact));
    if (!heldAbove) {
      const std::string lookalike = platform::Cp932ToUtf8(game);  // '?' in place of each
      EXPECT_FALSE(platform::ProgramPathExact(lookalike + "/x.dat", named)) << lookalike;
    }
  }
}

TEST(ProgramPath, TurnsHostNamesIntoProgramText) {
  EXPECT_EQ(platform::ProgramPath("data/\xE3\x82\xBD/a.txt"), "data\\\x83\x5C\\a.txt");
}

// One rule tells whether the game can save under a path the user chose: every name in it held
// by cp932 without a backslash, and the file with the temporary file a save makes beside it
// (".tmp." and six letters more) within the folder's longest name. A held path answers with
// the file the save writes, found as every write finds it.
TEST(SavedName, OneRuleForTheCharactersAndTheLengthOfEveryName) {
  cTempFolder folder;
  ::mkdir("Rpl", 0755);
  WriteBytes("Rpl/Mine.rpl4_821", {1});
  const std::string at = folder.HostPath() + "/";
  const long nameMax = ::pathconf(".", _PC_NAME_MAX);
  ASSERT_GT(nameMax, 40);
  const std::size_t longest = static_cast<std::size_t>(nameMax) - 11;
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
    std::string written = "untouched";
    EXPECT_EQ(platform::SavedHostFile(c.chosen, written), c.verdict == eSavedName::Held);
    EXPECT_EQ(written, c.verdict == eSavedName::Held ? c.result : "untouched") << c.chosen;
  }
}
