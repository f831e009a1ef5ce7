#pragma once
// The file layer's system calls, made again when a signal interrupts them (EINTR) through one
// wrapper; a network file system may answer an interrupted request so too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace platform {

// Test hook: called before each system call the file layer makes for a save, a copy, a sweep or
// a look at a file, with the call's name ("open", "lstat", "readdir", ...) and the path it is
// made on (for a call on a descriptor, the file it opened where the caller names it, otherwise
// empty). Calls made on several threads at once reach it one at a time. A nonzero errno value
// makes that call answer with it, unmade, as the system would (EINTR: an interrupted call, which
// is made again).
using CallFaultHook = int (*)(std::string_view call, std::string_view path);
// Returns the hook it replaces.
CallFaultHook SetCallFaultHook(CallFaultHook hook);

// The errno value the hook has this call answer with; 0 when none.
int InjectedCallFault(std::string_view call, std::string_view path);

// Makes call (a system call: -1, or a null pointer, with errno on failure; errno is cleared
// before it, so that a call answering a null pointer without a failure, as readdir at the end of
// a folder, is told from one that failed) until a signal does not interrupt it. name and path
// are for the test hook.
template <class Call>
auto RetryOnInterrupt(std::string_view name, std::string_view path, Call&& call) {
  using Result = decltype(call());
  for (;;) {
    Result result;
    errno = 0;
    if (const int injected = InjectedCallFault(name, path)) {
      errno = injected;
      if constexpr (std::is_pointer_v<Result>)
        result = nullptr;
      else
        result = static_cast<Result>(-1);
    } else {
      result = call();
    }
    bool failed;
    if constexpr (std::is_pointer_v<Result>)
      failed = result == nullptr;
    else
      failed = result == static_cast<Result>(-1);
    if (!failed || errno != EINTR) return result;
  }
}

// Closes fd: 0, or -1 with errno. Never made again: on Linux the descriptor is gone even when
// close answers EINTR (another thread may already have been given its number), so that answer
// is taken as done. path: the file fd opened, where the caller names it (for the test hook).
int CloseDescriptor(int fd, std::string_view path = {});

// The calls of the file layer, each made through RetryOnInterrupt.
namespace retried {
inline int Open(const char* path, int flags, mode_t mode = 0) {
  return RetryOnInterrupt("open", path, [&] { return ::open(path, flags, mode); });
}
inline int Stat(const char* path, struct stat* st) {
  return RetryOnInterrupt("stat", path, [&] { return ::stat(path, st); });
}
inline int Lstat(const char* path, struct stat* st) {
  return RetryOnInterrupt("lstat", path, [&] { return ::lstat(path, st); });
}
inline int Fstat(int fd, struct stat* st) {
  return RetryOnInterrupt("fstat", {}, [&] { return ::fstat(fd, st); });
}
inline ssize_t Read(int fd, void* buffer, std::size_t size) {
  return RetryOnInterrupt("read", {}, [&] { return ::read(fd, buffer, size); });
}
inline ssize_t Write(int fd, const void* data, std::size_t size) {
  return RetryOnInterrupt("write", {}, [&] { return ::write(fd, data, size); });
}
// path: the file fd opened, where the caller names it (for the test hook).
inline int Fsync(int fd, std::string_view path = {}) {
  return RetryOnInterrupt("fsync", path, [&] { return ::fsync(fd); });
}
inline int Syncfs(int fd) {
  return RetryOnInterrupt("syncfs", {}, [&] { return ::syncfs(fd); });
}
inline int Fstatfs(int fd, struct statfs* fs) {
  return RetryOnInterrupt("fstatfs", {}, [&] { return ::fstatfs(fd, fs); });
}
// path: the file fd opened, where the caller names it (for the test hook).
inline ssize_t Pwrite(int fd, const void* data, std::size_t size, off_t offset,
                      std::string_view path = {}) {
  return RetryOnInterrupt("pwrite", path, [&] { return ::pwrite(fd, data, size, offset); });
}
inline int Ftruncate(int fd, off_t length, std::string_view path = {}) {
  return RetryOnInterrupt("ftruncate", path, [&] { return ::ftruncate(fd, length); });
}
// Asks or sets what fd opened with: F_GETFL, or F_SETFL with its flags (arg).
inline int Fcntl(int fd, int command, int arg = 0) {
  return RetryOnInterrupt("fcntl", {}, [&] { return ::fcntl(fd, command, arg); });
}
inline int Flock(int fd, int operation) {
  return RetryOnInterrupt("flock", {}, [&] { return ::flock(fd, operation); });
}
inline int Fchmod(int fd, mode_t mode) {
  return RetryOnInterrupt("fchmod", {}, [&] { return ::fchmod(fd, mode); });
}
inline int Chmod(const char* path, mode_t mode) {
  return RetryOnInterrupt("chmod", path, [&] { return ::chmod(path, mode); });
}
inline int Mkdir(const char* path, mode_t mode) {
  return RetryOnInterrupt("mkdir", path, [&] { return ::mkdir(path, mode); });
}
// template: a name ending in "XXXXXX", as mkdtemp takes it; those letters are drawn anew for
// each call made.
inline char* Mkdtemp(char* templateName, std::size_t length) {
  return RetryOnInterrupt("mkdtemp", templateName, [&] {
    for (std::size_t i = length - 6; i < length; ++i) templateName[i] = 'X';
    return ::mkdtemp(templateName);
  });
}
inline int Rename(const char* from, const char* to) {
  return RetryOnInterrupt("rename", from, [&] { return ::rename(from, to); });
}
inline int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return RetryOnInterrupt("linkat", to,
                          [&] { return ::linkat(fromFolder, from, toFolder, to, flags); });
}
inline int Symlink(const char* target, const char* path) {
  return RetryOnInterrupt("symlink", path, [&] { return ::symlink(target, path); });
}
inline ssize_t Readlink(const char* path, char* buffer, std::size_t size) {
  return RetryOnInterrupt("readlink", path, [&] { return ::readlink(path, buffer, size); });
}
inline int Unlink(const char* path) {
  return RetryOnInterrupt("unlink", path, [&] { return ::unlink(path); });
}
inline int Rmdir(const char* path) {
  return RetryOnInterrupt("rmdir", path, [&] { return ::rmdir(path); });
}
inline int Chdir(const char* path) {
  return RetryOnInterrupt("chdir", path, [&] { return ::chdir(path); });
}
inline DIR* Opendir(const char* path) {
  return RetryOnInterrupt("opendir", path, [&] { return ::opendir(path); });
}
// A folder's next entry; nullptr with errno 0 at its end. An interrupted read of the folder
// leaves its place as it was, so it is taken up there.
inline dirent* Readdir(DIR* folder) {
  return RetryOnInterrupt("readdir", {}, [&] { return ::readdir(folder); });
}
}  // namespace retried

}  // namespace platform
