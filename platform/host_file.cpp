#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/host_path.h"

namespace platform {
namespace {

std::atomic<ReplaceFaultHook> g_replaceFault{nullptr};
std::atomic<CopyFaultHook> g_copyFault{nullptr};
std::atomic<WriteFaultHook> g_writeFault{nullptr};

// Temporary files and folders are named "<name>.tmp.XXXXXX" (six letters or digits, as
// mkstemp makes them). Those being written by this process are known and never swept.
std::mutex g_tempLock;
std::set<std::string> g_tempsInFlight;

bool IsTemporaryName(const std::string& name) {
  const std::size_t mark = name.rfind(".tmp.");
  if (mark == std::string::npos || mark == 0 || name.size() - mark != 11) return false;
  for (std::size_t i = mark + 5; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Makes a unique temporary file (its descriptor) or folder (0) from pattern and marks it in
// flight; -1 when it could not be made.
int BeginTemp(std::string& pattern, bool folder) {
  std::lock_guard<std::mutex> guard(g_tempLock);
  const int fd = folder ? (::mkdtemp(pattern.data()) ? 0 : -1) : ::mkstemp(pattern.data());
  if (fd >= 0) g_tempsInFlight.insert(pattern);
  return fd;
}

void EndTemp(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_tempLock);
  g_tempsInFlight.erase(path);
}

// The name a temporary file or folder was made for: name without its ".tmp.XXXXXX".
std::string TemporaryBase(const std::string& name) { return name.substr(0, name.size() - 11); }

// What was made for exactly this name.
std::function<bool(const std::string&)> Named(const std::string& own) {
  return [own](const std::string& base) { return base == own; };
}

// A host path without the separators that end it (a folder named "data/" is "data").
std::string WithoutTrailingSeparators(std::string host) {
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Program text of a host file, for a message.
std::string Shown(const std::string& hostFile) { return ProgramPath(hostFile); }

// The system's reason for an errno value.
std::string Reason(int error) { return std::generic_category().message(error); }

// Why a step failed: "<step> <file>: <the system's reason>".
std::string Failed(const char* step, const std::string& hostFile, const std::string& reason) {
  return std::string(step) + " " + Shown(hostFile) + ": " + reason;
}

void SetFailure(std::string* failure, std::string why) {
  if (failure) *failure = std::move(why);
}

// The errno value a test has a write of hostFile fail with; 0 when none.
int InjectedWriteFault(const std::string& hostFile) {
  WriteFaultHook hook = g_writeFault.load();
  return hook ? hook(hostFile) : 0;
}

// Copies the entries of folder from into folder to; on failure why says what failed.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to,
              std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path target = to / it->path().filename();
    const fs::file_status status = it->symlink_status(ec);
    if (ec) {
      why = Failed("reading", it->path().string(), ec.message());
      return false;
    }
    if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target, ec);
      if (ec) why = Failed("copying the link", it->path().string(), ec.message());
    } else if (fs::is_directory(status)) {
      if (!fs::create_directory(target, ec)) {
        why = Failed("creating", target.string(), ec ? ec.message() : Reason(EEXIST));
        return false;
      }
      if (!CopyTree(it->path(), target, why)) return false;
    } else if (fs::is_regular_file(status)) {
      CopyFaultHook hook = g_copyFault.load();
      if (hook && !hook(it->path().string())) {
        why = Failed("copying", it->path().string(), "interrupted");
        return false;
      }
      if (const int injected = InjectedWriteFault(target.string()))
        ec.assign(injected, std::generic_category());
      else
        fs::copy_file(it->path(), target, ec);
      if (ec) why = Failed("copying", it->path().string(), ec.message());
    }
    // Devices, sockets and pipes have no place in a game's data: left out.
    if (ec) return false;
  }
  if (ec) why = Failed("reading", from.string(), ec.message());
  return !ec;
}

// A copy's temporary folder holds this mark, written before anything else, beside the tree
// being copied: a folder of the temporary naming without it was not made by a copy and is never
// removed, whatever it holds.
constexpr const char* kCopyMarkName = "copy.mark";
constexpr const char* kCopyTreeName = "copy";
constexpr std::string_view kCopyMarkText =
    "An unfinished copy of a game's data folder: the next start of the game removes it.\n";

bool WriteCopyMark(const std::string& folder, std::string& why) {
  const std::string mark = folder + "/" + kCopyMarkName;
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = Failed("creating", mark, Reason(errno));
    return false;
  }
  bool ok = WriteAll(fd, kCopyMarkText.data(), kCopyMarkText.size());
  if (!ok) why = Failed("writing", mark, Reason(errno));
  // Flushed, so that the mark survives what kills the copy, a power cut included.
  if (ok && ::fsync(fd) != 0) {
    why = Failed("flushing to disk", mark, Reason(errno));
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    why = Failed("closing", mark, Reason(errno));
    ok = false;
  }
  return ok;
}

bool HoldsCopyMark(const std::string& folder) {
  const std::string mark = folder + "/" + kCopyMarkName;
  const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char text[128];
  bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
             static_cast<std::uint64_t>(st.st_size) == kCopyMarkText.size() &&
             kCopyMarkText.size() <= sizeof(text);
  std::size_t got = 0;
  while (own && got < kCopyMarkText.size()) {
    const ssize_t n = ::read(fd, text + got, kCopyMarkText.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) own = false;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return own && std::string_view(text, got) == kCopyMarkText;
}

// Removes what killed writes left in folder: the temporary files (folders == false) or the
// copies' temporary folders (true) made for a name that isOwn accepts (a host name, without
// folder). Nothing of another naming or kind, and nothing still being written, is touched; a
// folder of the naming without a copy's mark is let be and added to kept (host paths).
void SweepTemps(const std::filesystem::path& folder, bool folders,
                const std::function<bool(const std::string&)>& isOwn,
                std::vector<std::string>* kept = nullptr) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return;
  std::lock_guard<std::mutex> guard(g_tempLock);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name) || !isOwn(TemporaryBase(name))) continue;
    const std::string path = (folder.empty() ? fs::path(name) : folder / name).string();
    if (g_tempsInFlight.count(path)) continue;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) continue;
    if (folders ? !fs::is_directory(status) : !fs::is_regular_file(status)) continue;
    if (folders && !HoldsCopyMark(path)) {
      if (kept) kept->push_back(path);
      continue;
    }
    std::error_code removed;
    fs::remove_all(path, removed);
  }
}

}  // namespace

FILE* OpenHostFile(std::string_view programPath, const char* mode) {
  if (programPath.empty() || !mode) return nullptr;
  const std::string host = HostPath(programPath);
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return nullptr;
  }
  // Only a regular file is one of the program's files. A folder opens as a file on Linux, and
  // a pipe or a device would keep the open waiting (for a writer, a reader, a medium): the
  // open does not wait, and what it opened is refused unless it is a regular file. The file
  // then reads and writes as any other, waiting where it must.
  const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status == -1 ||
      ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

eReadResult ReadHostFile(std::string_view programPath, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes) {
  FILE* f = OpenHostFile(programPath, "rb");
  if (!f) return eReadResult::CannotOpen;
  // A file already larger than allowed is refused before a byte of it is read.
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    std::fclose(f);
    return eReadResult::TooLarge;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  eReadResult result = eReadResult::Ok;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof(chunk), f);
    if (n > 0) {
      if (bytes.size() + n > maxBytes) {
        result = eReadResult::TooLarge;
        break;
      }
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (n < sizeof(chunk)) {
      if (std::ferror(f)) result = eReadResult::ReadError;
      break;
    }
  }
  std::fclose(f);
  if (result == eReadResult::Ok) out.swap(bytes);
  return result;
}

bool ReplaceHostFile(std::string_view programPath, const void* data, std::size_t size,
                     std::string* failure) {
  if (programPath.empty()) {
    SetFailure(failure, "no file name was given");
    return false;
  }
  std::string host = HostPath(programPath);
  std::string temp = host + ".tmp.XXXXXX";
  const int fd = BeginTemp(temp, false);
  if (fd < 0) {
    SetFailure(failure, Failed("creating a temporary file for", host, Reason(errno)));
    return false;
  }
  std::string why;
  int error = InjectedWriteFault(temp);
  if (error == 0 && !WriteAll(fd, data, size)) error = errno;
  if (error != 0)
    why = Failed("writing", temp, Reason(error));
  else if (::fsync(fd) != 0)
    why = Failed("flushing to disk", temp, Reason(errno));
  if (::close(fd) != 0 && why.empty()) why = Failed("closing", temp, Reason(errno));
  if (why.empty()) {
    ::chmod(temp.c_str(), 0644);
    const std::string step = "renaming " + Shown(temp) + " over";
    ReplaceFaultHook hook = g_replaceFault.load();
    if (hook && !hook(temp))
      why = Failed(step.c_str(), host, "interrupted");
    else if (::rename(temp.c_str(), host.c_str()) != 0)
      why = Failed(step.c_str(), host, Reason(errno));
  }
  const bool ok = why.empty();
  if (!ok) ::unlink(temp.c_str());
  EndTemp(temp);
  // What an earlier, killed write left beside its file goes once this one is done.
  if (ok) {
    const std::filesystem::path target(host);
    SweepTemps(target.parent_path(), false, Named(target.filename().string()));
  }
  if (!ok) SetFailure(failure, std::move(why));
  return ok;
}

void SetReplaceFaultHook(ReplaceFaultHook hook) { g_replaceFault.store(hook); }
void SetWriteFaultHook(WriteFaultHook hook) { g_writeFault.store(hook); }

bool HostFileExists(std::string_view programPath) {
  struct stat st;
  return !programPath.empty() && ::stat(HostPath(programPath).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

bool HostFolderExists(std::string_view programPath) {
  struct stat st;
  return !programPath.empty() && ::stat(HostPath(programPath).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

bool MakeHostFolder(std::string_view programPath) {
  if (programPath.empty()) return false;
  return ::mkdir(HostPath(programPath).c_str(), 0755) == 0;
}

bool RemoveHostFile(std::string_view programPath) {
  return !programPath.empty() && ::unlink(HostPath(programPath).c_str()) == 0;
}

bool ListHostFolder(std::string_view programPath, std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(programPath.empty() ? std::string(".") : HostPath(programPath), ec);
  if (ec) return false;
  std::vector<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    found.push_back(ProgramPath(it->path().filename().string()));
  }
  names.swap(found);
  return true;
}

bool CopyHostFolder(std::string_view fromProgramPath, std::string_view toProgramPath,
                    std::string* failure) {
  namespace fs = std::filesystem;
  if (fromProgramPath.empty() || toProgramPath.empty()) {
    SetFailure(failure, "no folder name was given");
    return false;
  }
  const std::string from = WithoutTrailingSeparators(HostPath(fromProgramPath));
  const std::string to = WithoutTrailingSeparators(HostPath(toProgramPath));
  struct stat st;
  const int fromError = ::stat(from.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (fromError != 0) {
    SetFailure(failure, Failed("reading", from, Reason(fromError)));
    return false;
  }
  if (::lstat(to.c_str(), &st) == 0) {
    SetFailure(failure, Failed("creating", to, Reason(EEXIST)));
    return false;
  }
  std::string temp = to + ".tmp.XXXXXX";
  if (BeginTemp(temp, true) < 0) {
    SetFailure(failure, Failed("creating a temporary folder for", to, Reason(errno)));
    return false;
  }
  ::chmod(temp.c_str(), 0755);
  // The mark first, then the tree beside it: whatever kills the copy, its folder is known as
  // the copy's own.
  std::string why;
  const std::string tree = temp + "/" + kCopyTreeName;
  if (WriteCopyMark(temp, why) && ::mkdir(tree.c_str(), 0755) != 0)
    why = Failed("creating", tree, Reason(errno));
  if (why.empty() && CopyTree(from, tree, why) && ::rename(tree.c_str(), to.c_str()) != 0) {
    const std::string reason = Reason(errno);
    why = Failed(("renaming " + Shown(tree) + " to").c_str(), to, reason);
  }
  std::error_code ec;
  fs::remove_all(temp, ec);
  EndTemp(temp);
  const bool ok = why.empty();
  // A copy killed half-way left its temporary folder: it goes once this one is done.
  if (ok) {
    const fs::path target(to);
    SweepTemps(target.parent_path(), true, Named(target.filename().string()));
  }
  if (!ok) SetFailure(failure, std::move(why));
  return ok;
}

void SetCopyFaultHook(CopyFaultHook hook) { g_copyFault.store(hook); }

void RemoveWriteLeftovers(std::string_view folderProgramPath,
                          const std::function<bool(const std::string&)>& isOwn) {
  const std::string folder = folderProgramPath.empty()
                                 ? std::string()
                                 : WithoutTrailingSeparators(HostPath(folderProgramPath));
  SweepTemps(folder, false, [&](const std::string& base) { return isOwn(ProgramPath(base)); });
}

std::vector<std::string> RemoveCopyLeftovers(std::string_view toProgramPath) {
  if (toProgramPath.empty()) return {};
  const std::filesystem::path target(WithoutTrailingSeparators(HostPath(toProgramPath)));
  std::vector<std::string> kept;
  SweepTemps(target.parent_path(), true, Named(target.filename().string()), &kept);
  for (std::string& folder : kept) folder = Shown(folder);
  return kept;
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof(buffer))) return std::string();
  return ProgramPath(buffer);
}

bool ChangeCurrentFolder(std::string_view programPath) {
  return !programPath.empty() && ::chdir(HostPath(programPath).c_str()) == 0;
}

}  // namespace platform
