// The first start's copy of a game's default folder to its data folder: 3,000 files in 30
// folders, 256 bytes to 32 KiB each (about 48 MB), copied whole and put in place, as a first
// start makes data/.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_file.h"

namespace {

constexpr int kFolders = 30, kFilesPerFolder = 100;

// The temporary folder holding default/ (and data/ while a copy is measured); removed when the
// run ends.
std::string g_strFolder, g_strPrevious;

void RemoveFolder() {
  if (g_strFolder.empty()) return;
  platform::ChangeCurrentFolder(g_strPrevious);
  std::filesystem::remove_all(g_strFolder);
}

void Prepare() {
  if (!g_strFolder.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_first_start_XXXXXX";
  if (!mkdtemp(folder.data())) std::abort();
  g_strFolder = folder;
  g_strPrevious = platform::CurrentFolder();
  if (!platform::ChangeCurrentFolder(folder)) std::abort();
  std::atexit(&RemoveFolder);
  std::uint32_t x = 12345;
  std::vector<char> bytes(32768);
  for (int f = 0; f < kFolders; ++f) {
    const std::string sub = "default/folder" + std::to_string(f);
    std::filesystem::create_directories(sub);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      x = x * 1103515245u + 12345u;
      const std::size_t size = 256 + (x >> 8) % (bytes.size() - 256);
      for (std::size_t b = 0; b < size; ++b) bytes[b] = static_cast<char>(b * 31 + i);
      std::ofstream(sub + "/file" + std::to_string(i) + ".dat", std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(size));
    }
  }
}

void BM_FirstStartCopy(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (!platform::CopyHostFolder("default", "data")) state.SkipWithError("copy failed");
    state.PauseTiming();
    std::filesystem::remove_all("data");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstStartCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
