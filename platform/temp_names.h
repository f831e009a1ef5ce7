#pragma once
// Temporary names of the file layer (internal to it): the names a write or a copy gives what it
// makes before it takes its place, the check letters that prove a file a write's own, and the
// letters drawn for a write alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::detail {

// Temporary files and folders are named "<name>.tmp.XXXXXXYYYY": six letters or digits, then
// four more. Whoever writes one holds a lock on it (flock) from before it has its name until it
// is gone; the system drops the lock of a writer that was killed. A sweep takes only what no
// writer holds, and of that only what proves to be the game's own: a copy's folder holds the
// copy's mark, and a file's first six letters are a check of the bytes it holds (a file the user
// named so passes that check about once in 3 * 10^9). The four letters after them are the
// write's own, drawn at random, so that no other write (of this player or another, of the same
// bytes too) comes to make the same name: a name taken away never comes back holding another's
// file. Names of earlier versions ("<name>.tmp.XXXXXX", the check alone) are still recognised.
// On a file system without locks nothing is held: a sweep then also waits until what it would
// take has not changed for far longer than any write takes, read on the disk's own clock
// (AgeOf), and a write renames its file only while the name still holds it, so no write ever
// puts another's file in place.
constexpr std::size_t kCheckLength = 6, kOwnLength = 4;
constexpr std::string_view kTempMark = ".tmp.";

constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;

// Names tried for one temporary file before a write gives up: each is another's only by a draw
// of about one in 15 million.
constexpr int kNamesTried = 64;

// Names tried for a copy's temporary folder, or for a copy's folder taken from its name, before
// giving up: six letters drawn at random, each name another's only by a draw of one in 5 * 10^10.
constexpr int kFolderNamesTried = 16;

// The length of the letters after ".tmp." in a temporary name; 0 for another name.
std::size_t TemporaryLetters(const std::string& name);
bool IsTemporaryName(const std::string& name);
// The check letters of a temporary name.
std::string CheckLettersOf(const std::string& name);
// count letters or digits drawn at random: a name's own part.
std::string OwnLetters(std::size_t count);
std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size);
// The six letters of the temporary name of a write: a check of its bytes (their hash and
// size), in one of the variants names of earlier versions carry.
std::string CheckLetters(std::uint64_t hash, std::uint64_t size, std::uint64_t variant);
// A temporary name of a write of host: the check of its bytes, and a part of its own, drawn
// anew for each name tried.
std::string TempName(const std::string& host, std::uint64_t hash, std::uint64_t size);
// The name a temporary file or folder was made for: name without its ".tmp." and letters.
std::string TemporaryBase(const std::string& name);
// What was made for exactly this name.
std::function<bool(const std::string&)> Named(const std::string& own);
// Whether the file fd opened holds the bytes the check letters of its name (letters) stand for.
bool HoldsCheckedBytes(int fd, const std::string& letters);

}  // namespace platform::detail
