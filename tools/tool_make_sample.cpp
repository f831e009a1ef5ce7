// Writes the sample game into the folder given (default: build/sample).
#include <cstdio>
#include <cstring>

#include "foundation/file_data.h"
#include "tools/sample_game.h"

namespace {

// Writes the usage text to the stream given: stdout when help is asked for, stderr before a usage
// error ends the run with status 2.
void PrintUse(std::FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [--] [GAME_FOLDER]\n"
               "Writes the sample game into GAME_FOLDER (made when missing; build/sample when\n"
               "none is given): its default/ data, pictures, sounds, music and System.ini, the\n"
               "same bytes on every run. \"--\" ends the options, before a folder whose name\n"
               "begins with \"-\".\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 && argv[0] ? argv[0] : "tool_make_sample";
  const char* folder = nullptr;
  // Once "--" clears options, every later argument, even one starting with "-", is taken as the
  // folder.
  bool options = true, help = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
      help = true;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "%s: unknown option %s\n", program, arg);
      PrintUse(stderr, program);
      return 2;
    } else if (folder) {
      std::fprintf(stderr, "%s: one game folder only\n", program);
      PrintUse(stderr, program);
      return 2;
    } else {
      folder = arg;
    }
  }
  // Help is acted on only after the whole loop, so a later unknown option or second folder still
  // exits 2 first.
  if (help) {
    PrintUse(stdout, program);
    return 0;
  }
  g_nDataVersion = kDataVersion;
  if (!folder) folder = "build/sample";
  // The folder given is all it needs: the one it was started from is never gone back to.
  if (!WriteSampleGame(folder)) {
    // Status 1 marks a failed write, apart from the 2 of a usage error.
    std::fprintf(stderr, "make_sample: the sample game in %s is incomplete\n", folder);
    return 1;
  }
  std::printf("sample game written to %s\n", folder);
  return 0;
}
