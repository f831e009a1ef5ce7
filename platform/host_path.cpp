#include "platform/host_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "platform/host_file.h"
#include "platform/host_file_internal.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

std::atomic<GameFolderHook> g_gameFolderHook{nullptr};

// Looks at the name path (a link as itself): 0 when it is there, or the errno value of the look.
int LookAt(const std::string& path) {
  struct stat st;
  return retried::Lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

// The small letter of a capital that the host file systems of the games fold: A-Z, and the
// full-width Latin, Greek and Cyrillic capitals of cp932. Other code points stay.
char32_t FoldLetter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Latin
  if (c >= 0x0391 && c <= 0x03A9) return c + 0x20;  // Greek
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // Cyrillic
  if (c == 0x0401) return 0x0451;                   // Cyrillic IO
  return c;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself
// (as a value no letter has), so that any two names still compare byte for byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const size_t length = b0 < 0x80            ? 1
                        : (b0 & 0xE0) == 0xC0 ? 2
                        : (b0 & 0xF0) == 0xE0 ? 3
                        : (b0 & 0xF8) == 0xF0 ? 4
                                              : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0x110000 + b0;
  }
  char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0x110000 + b0;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += length;
  return c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldLetter(NextCodePoint(a, i)) != FoldLetter(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

// Finds the entry of folder whose name equals name but for letter case: 0 with found set, or
// with found left empty when there is none; or the errno value of a listing that failed.
int FindNoCase(const std::string& folder, std::string_view name, std::string& found) {
  std::vector<std::string> names;
  if (const int error = detail::FolderNames(folder, names)) return error;
  for (std::string& entry : names)
    if (EqualsNoCase(entry, name)) {
      found = std::move(entry);
      break;
    }
  return 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The host's current folder, any length, into buffer (grown as it needs); false when it
// cannot be told (the folder was removed). The only place the program asks for it.
bool AskCurrentFolder(std::vector<char>& buffer) {
  if (buffer.empty()) buffer.resize(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return true;
    if (errno != ERANGE || buffer.size() > (1u << 24)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

// The game folder (the current folder) as the host names it and as the program spells it.
struct sGameFolder {
  std::string host;     // the host's own path, no trailing slash but the root's
  std::string program;  // cp932, backslashes; '?' for what cp932 cannot hold
  bool exact = false;   // the spelling names this folder and no other
};

sGameFolder Spelled(const char* host) {
  sGameFolder folder;
  folder.host = host;
  folder.exact = folder.host.find('\\') == std::string::npos &&
                 Utf8ToCp932Exact(folder.host, folder.program);
  if (!folder.exact) folder.program = Utf8ToCp932(folder.host);
  // A slash is never the trail byte of a double-byte character.
  for (char& c : folder.program)
    if (c == '/') c = '\\';
  return folder;
}

// The game folder as it is now. Every call asks the host where the current folder is (a chdir
// anywhere in the process, or a rename of the folder or of one above it, changes that); the
// spelling is made again only when the answer differs from the last one on this thread. The
// reference holds until the next call on the same thread.
const sGameFolder& GameFolder() {
  static const sGameFolder kUnknown;
  thread_local std::vector<char> asked;
  thread_local sGameFolder known;
  if (!AskCurrentFolder(asked)) return kUnknown;
  if (known.host != asked.data()) known = Spelled(asked.data());
  return known;
}

// The room the game's own names below its folder may take in a host path: the longest path the
// program names (259 cp932 bytes, each up to three UTF-8 bytes) and what a save or a copy adds.
constexpr std::size_t kRoomBelowTheGameFolder = 1024;

// Whether paths in the game folder are given relative to it (it is the current folder): its
// place is so long that with the game's names below it a path would pass the longest the
// system's calls take.
bool ReachedFromWithin(const sGameFolder& folder) {
  return folder.host.size() + kRoomBelowTheGameFolder >= PATH_MAX;
}

// The bytes at the start of programPath that spell the game folder: a whole spelling that ends
// the path or is followed by a separator. 0 when the path does not lie in the game folder (or
// the game folder is the root, which every absolute path lies in alike).
size_t GameFolderPrefix(std::string_view programPath, const sGameFolder& folder) {
  const std::string& spelling = folder.program;
  if (spelling.size() < 2 || programPath.size() < spelling.size() ||
      programPath.compare(0, spelling.size(), spelling) != 0)
    return 0;
  return programPath.size() == spelling.size() || IsSeparator(programPath[spelling.size()])
             ? spelling.size()
             : 0;
}

// The host's bytes of a name as a user reads them: UTF-8 as it is, each byte that is no part
// of a UTF-8 character as U+FFFD. On one line, each control character as its picture (U+2400
// to U+241F, U+2421 for DEL).
std::string Readable(std::string_view host, bool oneLine = false) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(host, i);
    if (c >= 0x110000) {
      out += "\xEF\xBF\xBD";
    } else if (oneLine && (c < 0x20 || c == 0x7F)) {
      const char32_t picture = c == 0x7F ? 0x2421 : 0x2400 + c;
      out += static_cast<char>(0xE0 | (picture >> 12));
      out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (picture & 0x3F));
    } else {
      out.append(host.substr(start, i - start));
    }
  }
  return out;
}

// Whether the byte after a path in a message ends the path's last name there: the end of the
// text, a separator, a line end or tab, quotes, brackets and the like, or the closing bracket
// of a name (」, 』).
bool EndsAName(std::string_view text, size_t at) {
  if (at >= text.size()) return true;
  const auto c = static_cast<unsigned char>(text[at]);
  if (c == 0x81 && at + 1 < text.size())
    return text[at + 1] == '\x76' || text[at + 1] == '\x78';
  return IsSeparator(text[at]) || c < 0x20 || std::string_view("\"'():;,<>|").find(text[at]) !=
                                                   std::string_view::npos;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

int ResolveHostPath(std::string_view programPath, std::string& host) {
  size_t skip = 0;
  const sGameFolder* game = nullptr;
  if (!programPath.empty() && IsSeparator(programPath[0])) {
    game = &GameFolder();
    if (GameFolderHook hook = g_gameFolderHook.load()) hook();
    skip = GameFolderPrefix(programPath, *game);
  }
  const bool fromWithin = skip > 0 && ReachedFromWithin(*game);
  std::string utf8 = Cp932ToUtf8(programPath.substr(skip));
  for (char& c : utf8)
    if (c == '\\') c = '/';

  // The game folder's own place is the host's: taken as it is, never spelled again.
  std::string result;
  size_t pos = 0;
  if (skip > 0) {
    if (!fromWithin) result = game->host;
  } else if (!utf8.empty() && utf8[0] == '/') {
    result = "/";
    pos = 1;
  }
  // Once a component is missing, the rest cannot exist either: keep the names as given. A look
  // that fails for another reason tells nothing of what is there: the path stays as far as it
  // was resolved, and the failure is the answer.
  bool resolving = true;
  int failure = 0;
  while (pos <= utf8.size()) {
    size_t next = utf8.find('/', pos);
    if (next == std::string::npos) next = utf8.size();
    std::string_view part(utf8.data() + pos, next - pos);
    if (!part.empty()) {
      const std::string folder = result.empty() ? std::string(".") : result;
      if (!result.empty() && result.back() != '/') result.push_back('/');
      const size_t nameStart = result.size();
      result.append(part.data(), part.size());
      int error = resolving && part != "." && part != ".." ? LookAt(result) : 0;
      if (SaysNoSuchName(error)) {
        std::string found;
        error = FindNoCase(folder, part, found);
        if (error == 0 && !found.empty())
          result.replace(nameStart, std::string::npos, found);
        else if (error == 0 || SaysNoSuchName(error))
          resolving = false;
      }
      if (error != 0 && !SaysNoSuchName(error)) {
        failure = error;
        resolving = false;
      }
    }
    if (next == utf8.size()) break;
    pos = next + 1;
  }
  if (fromWithin && result.empty()) result = ".";
  if ((skip > 0 || utf8.size() > 1) && !utf8.empty() && utf8.back() == '/' &&
      (result.empty() || result.back() != '/'))
    result += '/';
  host = std::move(result);
  return failure;
}

bool SaysNoSuchName(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

std::string HostPath(std::string_view programPath) {
  std::string host;
  ResolveHostPath(programPath, host);
  return host;
}

namespace {

// The part of an absolute host path below the game folder, from its separator on ("" for the
// folder itself); false when the path does not lie in the game folder. The folder may be
// spelled as the host names it, or through a link: a path whose folder at some depth is the
// game folder itself (the current folder) lies in it.
bool BelowGameFolder(std::string_view hostPath, const sGameFolder& game, std::string_view& rest) {
  const std::string& folder = game.host;
  if (folder.size() < 2) return false;
  if (hostPath.size() >= folder.size() && hostPath.compare(0, folder.size(), folder) == 0 &&
      (hostPath.size() == folder.size() || hostPath[folder.size()] == '/')) {
    rest = hostPath.substr(folder.size());
    return true;
  }
  struct stat gameFolder;
  if (hostPath.empty() || hostPath[0] != '/' || retried::Stat(".", &gameFolder) != 0) return false;
  for (size_t end = hostPath.find('/', 1);; end = hostPath.find('/', end + 1)) {
    const size_t length = end == std::string_view::npos ? hostPath.size() : end;
    struct stat st;
    if (retried::Stat(std::string(hostPath.substr(0, length)).c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode) &&
        st.st_dev == gameFolder.st_dev && st.st_ino == gameFolder.st_ino) {
      rest = hostPath.substr(length);
      return true;
    }
    if (end == std::string_view::npos) return false;
  }
}

// Whether the program can hold names (one or more, parted by slashes) exactly: each character
// in cp932, and no backslash, which would part a name.
bool HeldNames(std::string_view names, std::string& held) {
  return names.find('\\') == std::string_view::npos && Utf8ToCp932Exact(names, held);
}

std::string WithBackslashes(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

}  // namespace

// A path in the game folder comes out beginning with the folder's spelling: the spelling is
// made by this very conversion, which takes the host's bytes one character at a time.
std::string ProgramPath(std::string_view hostPath) {
  return WithBackslashes(Utf8ToCp932(hostPath));
}

bool ProgramPathExact(std::string_view hostPath, std::string& programPath) {
  const sGameFolder& game = GameFolder();
  std::string_view rest;
  const bool inside = !hostPath.empty() && hostPath[0] == '/' && BelowGameFolder(hostPath, game, rest);
  const std::string_view named = inside ? rest : hostPath;
  std::string held;
  if (!HeldNames(named, held)) return false;
  held = WithBackslashes(held);
  if (inside) {
    programPath = game.program + held;
    return true;
  }
  // A path outside that the program would take for one in the game folder (its spelling holds
  // a '?' for what cp932 cannot) cannot be named.
  if (!game.exact && GameFolderPrefix(held, game) > 0) return false;
  programPath = held;
  return true;
}

std::string CurrentFolder() { return GameFolder().program; }

GameFolderHook SetGameFolderHook(GameFolderHook hook) { return g_gameFolderHook.exchange(hook); }

size_t GameFolderPrefix(std::string_view programPath) {
  if (programPath.empty() || !IsSeparator(programPath[0])) return 0;
  return GameFolderPrefix(programPath, GameFolder());
}

namespace {

std::string Shown(std::string_view cp932Text, bool oneLine) {
  const sGameFolder& game = GameFolder();
  const std::string& spelling = game.program;
  if (spelling.size() < 2) return Cp932ToUtf8(cp932Text);
  const std::string shownFolder = Readable(game.host, oneLine);
  std::string out;
  size_t done = 0;
  for (size_t i = 0; i < cp932Text.size();) {
    if (cp932Text.compare(i, spelling.size(), spelling) == 0 &&
        EndsAName(cp932Text, i + spelling.size())) {
      out += Cp932ToUtf8(cp932Text.substr(done, i - done));
      out += shownFolder;
      i += spelling.size();
      done = i;
      continue;
    }
    i += IsLeadByte(static_cast<unsigned char>(cp932Text[i])) && i + 1 < cp932Text.size() ? 2 : 1;
  }
  out += Cp932ToUtf8(cp932Text.substr(done));
  return out;
}

}  // namespace

std::string ShownText(std::string_view cp932Text) { return Shown(cp932Text, false); }

std::string ShownHostText(std::string_view hostText) { return Readable(hostText); }

std::string ShownLogText(std::string_view cp932Text) { return Shown(cp932Text, true); }

std::string ShownLogHostText(std::string_view hostText) { return Readable(hostText, true); }

namespace {

// The bytes at the start of an absolute host path that are the game folder's own place; 0 for
// a path that does not lie in it.
size_t GameFolderHostPrefix(std::string_view hostPath) {
  const sGameFolder& game = GameFolder();
  std::string_view rest;
  return !hostPath.empty() && hostPath[0] == '/' && BelowGameFolder(hostPath, game, rest)
             ? hostPath.size() - rest.size()
             : 0;
}

sSavedName CheckChosenName(std::string_view chosenHostPath, bool save) {
  sSavedName saved;
  std::string program;
  if (!ProgramPathExact(chosenHostPath, program)) {
    // Named in the refusal: the path up to its first name the game cannot hold, below the game
    // folder when the path lies in it (the whole path for one outside that would be taken for
    // one in it).
    saved.verdict = eSavedName::UnheldCharacter;
    saved.unheld = std::string(chosenHostPath);
    std::size_t start = GameFolderHostPrefix(chosenHostPath);
    if (start > 0) ++start;
    while (start < chosenHostPath.size()) {
      std::size_t end = chosenHostPath.find('/', start);
      if (end == std::string_view::npos) end = chosenHostPath.size();
      std::string held;
      if (!HeldNames(chosenHostPath.substr(start, end - start), held)) {
        saved.unheld = std::string(chosenHostPath.substr(0, end));
        break;
      }
      start = end + 1;
    }
    return saved;
  }
  saved.hostFile = HostPath(program);
  if (save && !HostCanHoldReplacedName(saved.hostFile)) {
    saved.verdict = eSavedName::TooLong;
    saved.hostFile.clear();
  }
  return saved;
}

}  // namespace

sSavedName CheckSavedName(std::string_view chosenHostPath) {
  return CheckChosenName(chosenHostPath, true);
}

sSavedName CheckOpenedName(std::string_view chosenHostPath) {
  return CheckChosenName(chosenHostPath, false);
}

}  // namespace platform
