#pragma once
// A fresh folder made the current folder for one test, removed afterwards.
#include <cstdint>
#include <string>
#include <vector>

class cTempFolder {
 public:
  cTempFolder();
  // The fresh folder made at under (a host path, any bytes, any depth) inside a fresh folder.
  explicit cTempFolder(const std::string& under);
  ~cTempFolder();
  cTempFolder(const cTempFolder&) = delete;
  cTempFolder& operator=(const cTempFolder&) = delete;

  // The folder's physical place (no link in it), as the program finds its current folder.
  const std::string& HostPath() const { return m_strHost; }

 private:
  std::string m_strRoot;
  std::string m_strHost;
  std::string m_strPrevious;
};

// Places a game folder may be under, as a user's desktop names them: a name of each kind of
// character and byte, and a depth beyond the program's own path limit.
struct sFolderPlace {
  const char* what;
  std::string under;  // a host path relative to a fresh folder
};
const std::vector<sFolderPlace>& FolderPlaces();

// Whole-file helpers on host paths relative to the current folder.
std::vector<std::uint8_t> ReadBytes(const std::string& hostPath);
void WriteBytes(const std::string& hostPath, const std::vector<std::uint8_t>& bytes);
std::string ReadText(const std::string& hostPath);

// Copies a file of the project's (a recorded replay) into the current folder, a test's game
// folder, and gives the name the game reaches it by there: the project may lie in a folder whose
// name the game's paths cannot spell, as a player's files outside the game folder may.
std::string CopyIntoGameFolder(const std::string& hostFile);
// The lines of a text file, without their line ends.
std::vector<std::string> ReadLines(const std::string& hostPath);

// Little-endian byte building for hand-laid fixtures.
class cBytes {
 public:
  cBytes& I32(std::int32_t v);
  cBytes& I16(std::int16_t v);
  cBytes& U8(std::uint8_t v);
  cBytes& F64(double v);
  cBytes& Str(const std::string& s);  // framed string: length with NUL, bytes
  cBytes& Raw(const std::vector<std::uint8_t>& b);
  std::vector<std::uint8_t> data;
};
