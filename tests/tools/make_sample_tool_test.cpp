// The sample maker as a user runs it: its use asked for, an option it does not know refused,
// and the game written into the folder given whatever folder it was started from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/temp_folder.h"

namespace {

struct sToolRun {
  int code = -1;  // the exit code; -1 when it did not exit by itself
  std::string out, err;
};

// Runs the sample maker with these arguments in the current folder, or, when gone is given, in
// that folder removed once entered.
sToolRun RunMakeSample(const std::vector<std::string>& args, const std::string& gone = "") {
  std::string program = TW_MAKE_SAMPLE;
  std::vector<std::string> words = args;
  std::vector<char*> argv{program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string outFile = std::filesystem::absolute("tool.out").string();
  const std::string errFile = std::filesystem::absolute("tool.err").string();
  const std::string goneFolder = gone.empty() ? "" : std::filesystem::absolute(gone).string();
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  sToolRun run;
  if (out < 0 || err < 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!goneFolder.empty() && (::chdir(goneFolder.c_str()) != 0 || ::rmdir(goneFolder.c_str()) != 0))
      ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err);
  int status = WaitForChild(child, 120000);
  if (status == -1) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  run.out = ReadText(outFile);
  run.err = ReadText(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

bool IsGame(const std::string& folder) {
  return std::filesystem::is_regular_file(folder + "/default/System.dat") &&
         std::filesystem::is_regular_file(folder + "/System.ini");
}

// Its use on standard output when asked for; an option it does not know, or a second folder,
// refused with its use on standard error and exit code 2. Nothing is written either way.
TEST(MakeSampleTool, GivesItsUseAndRefusesWhatItDoesNotKnow) {
  struct sCase {
    std::vector<std::string> args;
    int code;
    const char* err;  // what standard error must hold besides the use; empty when nothing
  };
  const std::vector<sCase> cases = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"folder", "--help"}, 0, ""},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"-x", "folder"}, 2, "unknown option -x"},
      {{"one", "two"}, 2, "one game folder only"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    cTempFolder folder;
    const sToolRun run = RunMakeSample(c.args);
    EXPECT_EQ(run.code, c.code);
    const std::string& use = c.code == 0 ? run.out : run.err;
    EXPECT_NE(use.find("usage: "), std::string::npos) << use;
    EXPECT_EQ(c.code == 0 ? run.err : run.out, "");
    if (*c.err) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.HostPath()))
        << "written: " << std::filesystem::directory_iterator(folder.HostPath())->path();
  }
}

// The game goes into the folder given, also one whose name begins with "-" after "--", and
// from a folder that was removed after the maker was started there: the folder given is all it
// needs.
TEST(MakeSampleTool, WritesIntoTheFolderGivenFromAnyFolder) {
  cTempFolder folder;
  const std::string host = folder.HostPath();
  sToolRun run = RunMakeSample({"--", "-game"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(IsGame(host + "/-game"));

  ASSERT_TRUE(std::filesystem::create_directory("gone"));
  run = RunMakeSample({host + "/game"}, "gone");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(IsGame(host + "/game"));
  EXPECT_FALSE(std::filesystem::exists("gone"));
}

}  // namespace
