// A first start's copy that fails says which file failed and why, whichever way it is flushed to
// disk, and leaves nothing behind; a look at the destination that fails is no answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"
#include "platform/retried_call.h"
#include "tests/support/killed_copy.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// File system types as statfs gives them: one whose syncfs reaches the disk, and one where each
// file is flushed through the descriptor that wrote it.
constexpr std::int64_t kExt4 = 0xEF53, kFuse = 0x65735546;
std::int64_t g_type = 0;
std::int64_t TypeOfTest(const std::string&) { return g_type; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The descriptors this process holds open.
int OpenDescriptors() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) n += entry.exists() ? 1 : 0;
  return n;
}

// The call that fails (a system call's name, or "write" through the write hook) and the copied
// file it fails on (the end of its host path).
std::string g_call, g_file;
int CallOnFileFails(std::string_view call, std::string_view path) {
  return call == g_call && EndsWith(path, g_file) ? EIO : 0;
}
int WriteOfFileFails(const std::string& path) {
  return g_call == "write" && EndsWith(path, g_file) ? EIO : 0;
}

}  // namespace

// A write, flush or close of a copied file that fails names the file being written (in the
// copy's temporary folder), never the file it is copied from, whether the copy is flushed by
// one flush of its file system or file by file; nothing is left.
TEST(CopyFailure, AFailedWriteFlushOrCloseNamesTheFileBeingWritten) {
  cTempFolder folder;
  fs::create_directories("default/sub");
  WriteBytes("default/a.dat", {1});
  WriteBytes("default/sub/b.dat", {2, 2});
  WriteBytes("default/sub/c.dat", {3, 3, 3});
  cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook, &TypeOfTest);
  cScopedGlobal<platform::CallFaultHook> calls(&platform::SetCallFaultHook, &CallOnFileFails);
  cScopedGlobal<platform::WriteFaultHook> writes(&platform::SetWriteFaultHook, &WriteOfFileFails);
  const struct {
    std::int64_t type;
    const char* call;
    const char* step;
  } cases[] = {
      {kExt4, "write", "writing"},          {kFuse, "write", "writing"},
      {kExt4, "close", "closing"},          {kFuse, "close", "closing"},
      {kFuse, "fsync", "flushing to disk"},
  };
  g_file = "/copy/sub/b.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " " << c.call);
    g_type = c.type;
    g_call = c.call;
    const int open = OpenDescriptors();
    std::string failure;
    EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
    EXPECT_EQ(failure.rfind(std::string(c.step) + " data.tmp.", 0), 0u) << failure;
    EXPECT_TRUE(EndsWith(failure, "\\copy\\sub\\b.dat: Input/output error")) << failure;
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_TRUE(TemporaryEntries().empty());
    EXPECT_EQ(OpenDescriptors(), open);
  }
}

namespace {

// The copy's files in the order it copies them (their names), and the names of those whose flush
// fails; calls reach the hook one at a time, from the copy and from its flushes.
std::vector<std::string> g_copied;
std::vector<std::string> g_failing;
bool RecordCopied(const std::string& from) {
  g_copied.push_back(fs::path(from).filename().string());
  return true;
}
int FlushOfFailingFails(std::string_view call, std::string_view path) {
  if (call != "fsync") return 0;
  for (const std::string& name : g_failing)
    if (EndsWith(path, "/" + name)) return EIO;
  return 0;
}

}  // namespace

// Where each file is flushed through the descriptor that wrote it, several at once, flushes that
// fail among many fail the copy as flushing one by one would: it names the first of them in the
// order copied, whichever failed first, leaves no destination, no temporary folder and no
// descriptor open, and a copy made again once the flushes succeed is whole.
TEST(CopyFailure, AFlushThatFailsAmongManyFailsTheCopyAsOneByOneWould) {
  cTempFolder folder;
  constexpr int kFiles = 60;
  for (int i = 0; i < kFiles; ++i) {
    const std::string sub = "default/sub" + std::to_string(i % 3);
    fs::create_directories(sub);
    WriteBytes(sub + "/f" + std::to_string(i) + ".dat", std::vector<std::uint8_t>(100 + i, 7));
  }
  cScopedGlobal<platform::FileSystemTypeHook> type(&platform::SetFileSystemTypeHook, &TypeOfTest);
  g_type = kFuse;
  cScopedGlobal<platform::CopyFaultHook> order(&platform::SetCopyFaultHook, &RecordCopied);
  // The order of the copy (the folders' own order), learnt from one that succeeds.
  g_copied.clear();
  ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
  fs::remove_all("data");
  const std::vector<std::string> copied = g_copied;
  ASSERT_EQ(copied.size(), static_cast<std::size_t>(kFiles));
  // Two files side by side in the middle, flushed at about the same time: the later first.
  g_failing = {copied[kFiles / 2 + 1], copied[kFiles / 2]};
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const int open = OpenDescriptors();
    std::string failure;
    {
      cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook,
                                                  &FlushOfFailingFails);
      EXPECT_FALSE(platform::CopyHostFolder("default", "data", &failure));
    }
    EXPECT_EQ(failure.rfind("flushing to disk data.tmp.", 0), 0u) << failure;
    EXPECT_TRUE(EndsWith(failure, "\\" + copied[kFiles / 2] + ": Input/output error")) << failure;
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_TRUE(TemporaryEntries().empty());
    EXPECT_EQ(OpenDescriptors(), open);
  }
  std::string failure;
  ASSERT_TRUE(platform::CopyHostFolder("default", "data", &failure)) << failure;
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(ReadBytes("data/sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".dat"),
              std::vector<std::uint8_t>(100 + i, 7))
        << i;
}

namespace {
int g_lookError = 0;
int LookAtDataFails(std::string_view call, std::string_view path) {
  return call == "lstat" && path == "data" ? g_lookError : 0;
}
}  // namespace

// Only a destination that is not there is copied to: a look at it that fails for another reason
// (a share's stale handle, a fault of the device, a folder the player may not search) fails the
// copy with that reason, nothing made; one that finds no such name lets it go on.
TEST(CopyFailure, ALookAtTheDestinationThatFailsFailsTheCopyWithItsReason) {
  const struct {
    int error;
    const char* failure;
  } cases[] = {{EIO, "creating data: Input/output error"},
               {ESTALE, "creating data: Stale file handle"},
               {EACCES, "creating data: Permission denied"},
               {ENOENT, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    cTempFolder folder;
    fs::create_directories("default");
    WriteBytes("default/a.dat", {1});
    g_lookError = c.error;
    cScopedGlobal<platform::CallFaultHook> fail(&platform::SetCallFaultHook, &LookAtDataFails);
    std::string failure;
    EXPECT_EQ(platform::CopyHostFolder("default", "data", &failure), !*c.failure);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(fs::exists("data/a.dat"), !*c.failure);
    EXPECT_TRUE(TemporaryEntries().empty());
  }
}
