/*
 * Gives each test a fresh temporary folder as its current folder, plus helpers for the files it
 * makes there. cTempFolder makes the folder with mkdtemp under the run's test prefix, so that
 * RemoveDeadRuns can find it after a killed run. It resolves the folder's physical path,
 * optionally makes a nested place under it, and changes into it. Its destructor returns to the
 * previous folder and deletes the whole tree. The file helpers take paths relative to the current
 * folder, so they work inside that folder. cBytes appends little-endian values to its data for
 * hand-laid fixtures.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/test_home.h"

cTempFolder::cTempFolder() : cTempFolder(std::string()) {}

cTempFolder::cTempFolder(const std::string& under) {
  std::error_code ec;
  // If the current folder cannot be read, this stays empty and the destructor skips changing back.
  m_strPrevious = std::filesystem::current_path(ec).string();
  // Named as the run's own, so that the next run removes it should this one be killed.
  std::string pattern =
      (std::filesystem::temp_directory_path() / (TestFolderPrefix() + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // The mkdtemp folder itself is kept here, not the nested place, so the destructor removes
  // everything made beneath it.
  m_strRoot = pattern;
  // The folder as the host finds it from within, as the program takes it: the temporary folder
  // may be reached through a link. A place too deep to be resolved stays as spelled.
  if (char* physical = ::realpath(pattern.c_str(), nullptr)) {
    m_strHost = physical;
    std::free(physical);
  } else {
    m_strHost = pattern;
  }
  if (!under.empty()) {
    // The nested place is joined to the resolved path, so HostPath shows no link in the temporary
    // part.
    m_strHost += "/" + under;
    std::filesystem::create_directories(m_strHost, ec);
    if (ec) throw std::runtime_error("cannot make " + m_strHost + ": " + ec.message());
  }
  if (::chdir(m_strHost.c_str()) != 0) throw std::runtime_error("chdir failed");
}

cTempFolder::~cTempFolder() {
  if (!m_strPrevious.empty() && ::chdir(m_strPrevious.c_str()) != 0) {
  }
  std::error_code ec;
  // Errors are ignored; this runs after trying to leave the folder being removed.
  std::filesystem::remove_all(m_strRoot, ec);
}

const std::vector<sFolderPlace>& FolderPlaces() {
  static const std::vector<sFolderPlace> places = [] {
    std::string deep;
    // Each of the five segments is 59 letters plus a slash, giving 300 bytes before "game".
    for (int i = 0; i < 5; ++i) deep += std::string(59, static_cast<char>('a' + i)) + "/";
    deep += "game";
    return std::vector<sFolderPlace>{
        {"an accented letter", "Jos\xC3\xA9" "e/game"},
        {"Cyrillic", "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8/game"},
        {"an emoji", "games \xF0\x9F\x8E\xAE/game"},
        {"bytes that are not UTF-8", "old\xFF\xFEname/game"},
        {"a path of 300 characters", deep},
    };
  }();
  return places;
}

std::vector<std::uint8_t> ReadBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  // A file that cannot be opened reads as an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ReadLines(const std::string& hostPath) {
  std::vector<std::string> lines;
  std::ifstream in(hostPath);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

cBytes& cBytes::I32(std::int32_t v) {
  // The lowest byte comes first: 0x01020304 gives 04 03 02 01, and a negative value keeps its
  // two's-complement bits through the unsigned cast.
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  return *this;
}
cBytes& cBytes::I16(std::int16_t v) {
  data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF));
  data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  return *this;
}
cBytes& cBytes::U8(std::uint8_t v) {
  data.push_back(v);
  return *this;
}
cBytes& cBytes::F64(double v) {
  std::uint8_t b[8];
  // Copies the double's bytes in the host's own order, with no conversion.
  std::memcpy(b, &v, 8);
  data.insert(data.end(), b, b + 8);
  return *this;
}
cBytes& cBytes::Str(const std::string& s) {
  // The length counts the NUL: "ab" gives 03 00 00 00 61 62 00, while an empty string writes only
  // a length of 1.
  I32(static_cast<std::int32_t>(s.size() + 1));
  if (!s.empty()) {
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
  }
  return *this;
}
cBytes& cBytes::Raw(const std::vector<std::uint8_t>& b) {
  data.insert(data.end(), b.begin(), b.end());
  return *this;
}

std::string CopyIntoGameFolder(const std::string& hostFile) {
  const std::filesystem::path from(hostFile);
  // The destination is the bare file name, so it lands in the current folder and replaces an
  // earlier copy.
  std::filesystem::copy_file(from, from.filename(), std::filesystem::copy_options::overwrite_existing);
  return from.filename().string();
}
