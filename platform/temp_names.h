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

// A write's temporary file is named "<name>.tmp.XXXXXXYYYY": six letters or digits that check
// the bytes it holds (a file the user named so passes that check about once in 3 * 10^9), then
// four drawn at random, the write's own, so that no other write (of this player or another, of
// the same bytes too) comes to make the same name: a name taken away never comes back holding
// another's file. Names of earlier versions ("<name>.tmp.XXXXXX", the check alone) are still
// recognised. A copy's temporary folder is named "<name>.tmp.XXXXXX", six letters drawn at
// random, and "<name>.tmp." with ten once a sweep took it from its name. What a sweep takes of
// them: leftover_sweep.h.
constexpr std::size_t kCheckLength = 6, kOwnLength = 4;
constexpr std::string_view kTempMark = ".tmp.";

constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;

// Names tried for one temporary file before a write gives up: each is another's only by a draw
// of about one in 15 million.
constexpr int kNamesTried = 64;

// Names tried for a copy's temporary folder (six letters drawn at random: each name another's
// only by a draw of one in 5 * 10^10), or for a copy's folder taken from its name (ten: one in
// 8 * 10^17), before giving up.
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
