// The first start's copy of a game's default folder to its data folder: 3,000 files in 30
// folders, 256 bytes to 32 KiB each (about 48 MB), copied whole and put in place, as a first
// start makes data/. Measured in a folder made in TMPDIR (a file system to measure), and through
// a FUSE mount of such a folder (bindfs, as a share's folder is seen): one whose server serves
// one request at a time, and one that serves several at once (-o multithreaded). Each folder is
// removed, and each mount undone, once its benchmark ends; one that cannot be mounted is an error
// of the run, which then ends with 1.
#include <benchmark/benchmark.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/run_benchmarks.h"
#include "platform/host_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 30, kFiles = 3000;

// The files default/ holds, in up to kFolders folders (--files=N: a quick run's few).
int g_nFiles = kFiles;
// Whether a benchmark failed: the run then ends with 1.
bool g_failed = false;

// Runs a program (found on PATH) with its arguments: true when it ended with 0.
bool Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "%s cannot be run: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeDefault(const fs::path& game) {
  const int folders = std::min(kFolders, g_nFiles);
  std::uint32_t x = 12345;
  std::vector<char> bytes(32768);
  for (int f = 0; f < folders; ++f) {
    const fs::path sub = game / ("default/folder" + std::to_string(f));
    fs::create_directories(sub);
    for (int i = f; i < g_nFiles; i += folders) {
      x = x * 1103515245u + 12345u;
      const std::size_t size = 256 + (x >> 8) % (bytes.size() - 256);
      for (std::size_t b = 0; b < size; ++b) bytes[b] = static_cast<char>(b * 31 + i);
      std::ofstream(sub / ("file" + std::to_string(i) + ".dat"), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(size));
    }
  }
}

enum class eThrough { Folder, Fuse, FuseMultithreaded };

// A game folder holding default/, made in TMPDIR and current while it lives; seen through a FUSE
// mount of it when through says so. Error() says why it could not be made ready.
class cGameFolder {
 public:
  explicit cGameFolder(eThrough through) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_first_start_XXXXXX";
    if (!::mkdtemp(base.data())) {
      m_error = "no folder can be made in TMPDIR";
      return;
    }
    m_base = base;
    m_disk = m_base / "disk";
    fs::create_directory(m_disk);
    MakeDefault(m_disk);
    fs::path game = m_disk;
    if (through != eThrough::Folder) {
      game = m_base / "mount";
      fs::create_directory(game);
      m_bindfs = {"bindfs"};
      if (through == eThrough::FuseMultithreaded)
        m_bindfs.insert(m_bindfs.end(), {"-o", "multithreaded"});
      m_bindfs.insert(m_bindfs.end(), {m_disk.string(), game.string()});
      if (!Run(m_bindfs)) {
        m_error = "bindfs could not mount a folder through FUSE (its message above): not measured";
        return;
      }
      m_mount = game;
    }
    m_previous = fs::current_path();
    fs::current_path(game);
  }
  ~cGameFolder() {
    std::error_code ignored;
    if (!m_previous.empty()) fs::current_path(m_previous, ignored);
    // What the mount showed stays where it is while the mount cannot be undone.
    if (!Unmount()) {
      std::fprintf(stderr, "The FUSE mount at %s could not be undone: it stays, with its folder.\n",
                   m_mount.c_str());
      g_failed = true;
      return;
    }
    if (!m_base.empty()) fs::remove_all(m_base, ignored);
  }
  cGameFolder(const cGameFolder&) = delete;
  cGameFolder& operator=(const cGameFolder&) = delete;

  const std::string& Error() const { return m_error; }
  // Removes the copy's data/, beside the mount where there is one.
  void RemoveData() const { fs::remove_all(m_disk / "data"); }

  // Whether the mount's server has ended under it: libfuse's server that serves several
  // requests at once can stop on an assertion of its own ("delete_node: Assertion
  // `node->treelock == 0' failed") while a folder is renamed, and every request then fails with
  // ECONNABORTED or ENOTCONN. The copy said so, as it must; the benchmark mounts again.
  bool ServerEnded() const {
    struct statvfs st;
    return !m_mount.empty() && ::statvfs(m_mount.c_str(), &st) != 0 &&
           (errno == ECONNABORTED || errno == ENOTCONN);
  }
  // Mounts the folder again where its server ended, with what the copy left removed, and makes
  // it current again; false where it cannot.
  bool MountAgain() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);  // a mount that is current cannot be undone
    if (!Unmount()) return false;
    for (const auto& entry : fs::directory_iterator(m_disk, ignored))
      if (entry.path().filename() != "default") fs::remove_all(entry.path(), ignored);
    if (!Run(m_bindfs)) return false;
    fs::current_path(m_mount, ignored);
    return !ignored;
  }

 private:
  bool Unmount() const {
    return m_mount.empty() || Run({"fusermount3", "-u", m_mount.string()}) ||
           Run({"fusermount", "-u", m_mount.string()});
  }

  fs::path m_base, m_disk, m_mount, m_previous;
  std::vector<std::string> m_bindfs;
  std::string m_error;
};

void BM_FirstStartCopy(benchmark::State& state, eThrough through) {
  cGameFolder game(through);
  if (!game.Error().empty()) {
    g_failed = true;
    state.SkipWithError(game.Error().c_str());
    return;
  }
  // Copies made again because the mount's server ended under them (at most a few: a server
  // that keeps ending is an error of the run). Their time is counted with the copy they were
  // made again for.
  int mountedAgain = 0;
  for (auto _ : state) {
    std::string failure;
    bool copied = platform::CopyHostFolder("default", "data", &failure);
    while (!copied && game.ServerEnded() && mountedAgain < 3) {
      ++mountedAgain;
      std::fprintf(stderr, "The FUSE server ended under the copy (%s): mounted again.\n",
                   failure.c_str());
      state.PauseTiming();
      const bool mounted = game.MountAgain();
      state.ResumeTiming();
      if (!mounted) break;
      failure.clear();
      copied = platform::CopyHostFolder("default", "data", &failure);
    }
    if (!copied) {
      g_failed = true;
      state.SkipWithError(failure.c_str());
      break;
    }
    state.PauseTiming();
    game.RemoveData();
    state.ResumeTiming();
  }
  state.counters["mounted_again"] = mountedAgain;
}
BENCHMARK_CAPTURE(BM_FirstStartCopy, folder, eThrough::Folder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstStartCopy, fuse, eThrough::Fuse)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstStartCopy, fuse_multithreaded, eThrough::FuseMultithreaded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

// The benchmark's own flag (--files=N) is taken out before the library reads the rest. 1 when
// a benchmark failed (a copy, or a mount).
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
  return code != 0 ? code : g_failed ? 1 : 0;
}
