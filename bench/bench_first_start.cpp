// The first start's copy of a game's default folder to its data folder: 3,000 files in 30
// folders, 256 bytes to 32 KiB each (about 48 MB), copied whole and put in place, as a first
// start makes data/. Its folder is made in TMPDIR (a file system to measure: a FUSE mount too)
// and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/run_benchmarks.h"
#include "platform/host_file.h"

namespace {

constexpr int kFolders = 30, kFiles = 3000;

// The temporary folder holding default/ (and data/ while a copy is measured), and the folder
// current before it (host paths); the folder is removed once the run ends.
std::filesystem::path g_folder, g_previous;
// The files default/ holds, in up to kFolders folders (--files=N: a quick run's few).
int g_nFiles = kFiles;

void RemoveFolder() {
  if (g_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path(g_previous, ignored);
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
}

void Prepare() {
  if (!g_folder.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_first_start_XXXXXX";
  if (!mkdtemp(folder.data())) std::abort();
  g_folder = folder;
  g_previous = std::filesystem::current_path();
  std::filesystem::current_path(g_folder);
  const int folders = std::min(kFolders, g_nFiles);
  std::uint32_t x = 12345;
  std::vector<char> bytes(32768);
  for (int f = 0; f < folders; ++f) {
    const std::string sub = "default/folder" + std::to_string(f);
    std::filesystem::create_directories(sub);
    for (int i = f; i < g_nFiles; i += folders) {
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

// The benchmark's own flag (--files=N) is taken out before the library reads the rest. The
// folder goes before main returns, while everything the copy used still lives.
int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--files=", 0) == 0)
      g_nFiles = std::max(1, std::atoi(argv[i] + 8));
    else
      argv[kept++] = argv[i];
  }
  const int code = RunBenchmarks(kept, argv);
  RemoveFolder();
  return code;
}
