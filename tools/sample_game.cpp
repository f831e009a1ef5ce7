/*
 * Builds the sample game in a host folder. It makes and enters that folder, makes each subfolder
 * in kFolders, then runs the data, picture and sound writers, which report through Fail and
 * WriteFileBytes. Problems are counted in g_nFailures and printed to stderr, so success means the
 * count stayed zero. MakeSampleGame wraps this and then returns to the folder it started in.
 */
#include "tools/sample_game.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/text_codec.h"
#include "tools/sample_parts.h"

namespace sample {
namespace {
// Failures since the current WriteSampleGame began; the writers add to it through Fail, and the
// result is read from it.
int g_nFailures = 0;

// The folders of the game, each after its parent.
constexpr const char* kFolders[] = {
    "default", "default\\database", "default\\stg4", "bmp", "bmp\\plt", "wave", "bgm"};
}  // namespace

void Fail(const std::string& problem) {
  ++g_nFailures;
  std::fprintf(stderr, "make_sample: %s\n", platform::ShownText(problem).c_str());
}

void FailToWrite(const std::string& path) { Fail("cannot write " + path); }

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (!platform::ReplaceHostFile(path, bytes.data(), bytes.size())) FailToWrite(path);
}

}  // namespace sample

bool WriteSampleGame(const std::string& hostFolder) {
  std::error_code error;
  std::filesystem::create_directories(hostFolder, error);
  // The folder's place is the host's, whatever its bytes: it is entered as the host names it.
  if (!error) std::filesystem::current_path(hostFolder, error);
  if (error) {
    std::fprintf(stderr, "make_sample: cannot use the folder %s: %s\n", hostFolder.c_str(),
                 error.message().c_str());
    return false;
  }
  // Reset here so that a failure from an earlier call does not fail this one.
  sample::g_nFailures = 0;
  for (const char* sub : sample::kFolders)
    if (!platform::HostFolderExists(sub) && !platform::MakeHostFolder(sub))
      sample::FailToWrite(sub);
  // The writers run only when every folder was made or was already there.
  if (sample::g_nFailures == 0) {
    sample::WriteDataFiles();
    sample::WritePictures();
    sample::WriteSounds();
  }
  return sample::g_nFailures == 0;
}

bool MakeSampleGame(const std::string& hostFolder) {
  std::error_code error;
  const std::filesystem::path previous = std::filesystem::current_path(error);
  if (error) {
    std::fprintf(stderr, "make_sample: cannot tell the current folder: %s\n",
                 error.message().c_str());
    return false;
  }
  const bool written = WriteSampleGame(hostFolder);
  std::filesystem::current_path(previous, error);
  // A failed return to the earlier folder makes the result false even when every file was written.
  return written && !error;
}
