#pragma once
// A copy's mark (internal to the file layer): the file a copy of a folder writes first in its
// temporary folder, beside the tree being copied, by which a sweep knows that folder as a copy's
// own. A folder of a copy's naming without it was not made by a copy and is never removed,
// whatever it holds.
#include <string>

namespace platform::detail {

// The mark's name in the copy's folder.
constexpr const char* kCopyMarkName = "copy.mark";

// Writes the mark in folder, flushed so that it survives what kills the copy, a power cut
// included; false with why on failure.
bool WriteCopyMark(const std::string& folder, std::string& why);
// Whether a folder of a copy's naming is proven a copy's own: it holds the whole mark, or,
// alone in it, the start of the mark (a copy killed while it wrote it: nothing in that folder to
// lose).
bool HoldsCopyMark(const std::string& folder);

}  // namespace platform::detail
