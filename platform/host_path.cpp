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
// (as a value no code point has), so that any two names still compare byte for byte. A
// sequence is valid in its shortest form only, and never for a surrogate or past U+10FFFF:
// other bytes decoding to a character (0xC1 0x81 to "A") are another name.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const size_t length = b0 < 0x80            ? 1
                        : (b0 & 0xE0) == 0xC0 ? 2
                        : (b0 & 0xF0) == 0xE0 ? 3
                        : (b0 & 0xF8) == 0xF0 ? 4
                                              : 0;
  const char32_t invalid = 0x110000 + b0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return invalid;
  }
  char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return invalid;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    ++i;
    return invalid;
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

// A host byte the program's text cannot hold is written there as this byte (never one of cp932's)
// and the byte's two hexadecimal digits.
constexpr char kHostByte = '\xFF';

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether a host byte is written at text[i]; its value in byte.
bool HostByteAt(std::string_view text, size_t i, char& byte) {
  if (text[i] != kHostByte || i + 3 > text.size()) return false;
  const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
  if (high < 0 || low < 0) return false;
  byte = static_cast<char>(high * 16 + low);
  return true;
}

void AppendHostByte(std::string& out, char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(byte);
  out += kHostByte;
  out += kDigits[b >> 4];
  out += kDigits[b & 0x0F];
}

// Host text (a name, or names parted by slashes, which stay) as the program writes it: each
// character whose cp932 bytes read back as that very character in cp932, and each other byte
// as a host byte of its own: what cp932 cannot hold or maps one way only, what is no UTF-8, a
// backslash (the program's separator) and a control character (one entry of a log stays one
// line). The host's bytes come back whole from it (HostText), and no two host texts are
// written alike.
std::string ProgramText(std::string_view host) {
  std::string out;
  bool plainText = true;  // no backslash, no control character
  for (const char c : host)
    plainText = plainText && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  if (plainText && Utf8ToCp932Exact(host, out)) return out;
  out.clear();
  out.reserve(host.size());
  std::string held;
  for (size_t i = 0; i < host.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(host, i);
    const std::string_view character = host.substr(start, i - start);
    const bool plain = c >= 0x20 && c < 0x7F && c != '\\';
    if (plain) {
      out += static_cast<char>(c);
    } else if (c >= 0x80 && c < 0x110000 && Utf8ToCp932Exact(character, held)) {
      out += held;
    } else {
      for (const char byte : character) AppendHostByte(out, byte);
    }
  }
  return out;
}

// The bytes of the character at text[i]: 2 for a cp932 lead byte and the trail byte after it
// (which may be a backslash, never a slash nor a host byte's 0xFF), else 1.
size_t CharacterSize(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) || i + 1 >= text.size())
    return 1;
  const auto trail = static_cast<unsigned char>(text[i + 1]);
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

// The host's bytes of the program's text: cp932 as UTF-8, each host byte written in it as
// itself.
std::string HostText(std::string_view program) {
  std::string out;
  size_t done = 0;
  char byte = 0;
  for (size_t i = 0; i < program.size();) {
    if (HostByteAt(program, i, byte)) {
      out += Cp932ToUtf8(program.substr(done, i - done));
      out += byte;
      i += 3;
      done = i;
      continue;
    }
    i += CharacterSize(program, i);
  }
  out += Cp932ToUtf8(program.substr(done));
  return out;
}

bool HoldsHostBytes(std::string_view program) {
  return program.find(kHostByte) != std::string_view::npos;
}

// Finds the entry of folder that a name of the program names where no entry has its very bytes
// (host): one equal to it but for letter case; or else, for a name the program spells in cp932
// (program), one whose cp932 form equals it but for letter case, as a game unpacked by a tool
// that reads cp932 by another table has its names (U+301C where cp932 reads U+FF5E). Among
// several alike, the first in byte order. 0 with found set, or with found left empty when there
// is none; or the errno value of a listing that failed.
int FindNamed(const std::string& folder, std::string_view program, std::string_view host,
              std::string& found) {
  std::vector<std::string> names;
  if (const int error = detail::FolderNames(folder, names)) return error;
  const bool byForm = !IsAscii(program) && !HoldsHostBytes(program);
  int foundRank = 0;  // 1: but for letter case; 2: by its cp932 form
  std::string form;
  for (std::string& entry : names) {
    const int rank = EqualsNoCase(entry, host) ? 1
                     : byForm && !IsAscii(entry) && Utf8ToCp932Form(entry, form) &&
                             EqualsNoCase(Cp932ToUtf8(form), host)
                         ? 2
                         : 0;
    if (rank != 0 && (foundRank == 0 || rank < foundRank || (rank == foundRank && entry < found))) {
      found = std::move(entry);
      foundRank = rank;
    }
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

std::string WithBackslashes(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// The game folder (the current folder) as the host names it and as the program spells it.
struct sGameFolder {
  std::string host;     // the host's own path, no trailing slash but the root's
  std::string program;  // its program text (ProgramText), backslashes
};

sGameFolder Spelled(const char* host) {
  sGameFolder folder;
  folder.host = host;
  // A slash is never a byte of a double-byte character nor of a host byte written.
  folder.program = WithBackslashes(ProgramText(folder.host));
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

// The names of a program path, parted at its separators (a backslash that is the second byte of a
// double-byte character is none), and whether a separator starts and ends it.
struct sProgramNames {
  std::vector<std::string_view> names;
  bool leading = false;
  bool trailing = false;
};

sProgramNames SplitNames(std::string_view path) {
  sProgramNames split;
  size_t start = 0;
  for (size_t i = 0; i < path.size();) {
    if (IsSeparator(path[i])) {
      if (i > start) split.names.push_back(path.substr(start, i - start));
      if (i == 0) split.leading = true;
      start = ++i;
      split.trailing = true;
      continue;
    }
    split.trailing = false;
    i += CharacterSize(path, i);
  }
  if (path.size() > start) split.names.push_back(path.substr(start));
  return split;
}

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
  const std::string_view named = programPath.substr(skip);
  const sProgramNames split = SplitNames(named);

  // The game folder's own place is the host's: taken as it is, never spelled again.
  std::string result;
  if (skip > 0) {
    if (!fromWithin) result = game->host;
  } else if (split.leading) {
    result = "/";
  }
  // Once a component is missing, the rest cannot exist either: keep the names as given. A look
  // that fails for another reason tells nothing of what is there: the path stays as far as it
  // was resolved, and the failure is the answer.
  bool resolving = true;
  int failure = 0;
  for (const std::string_view name : split.names) {
    const std::string part = HostText(name);
    const std::string folder = result.empty() ? std::string(".") : result;
    if (!result.empty() && result.back() != '/') result.push_back('/');
    const size_t nameStart = result.size();
    result += part;
    int error = resolving && part != "." && part != ".." ? LookAt(result) : 0;
    if (SaysNoSuchName(error)) {
      std::string found;
      error = FindNamed(folder, name, part, found);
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
  if (fromWithin && result.empty()) result = ".";
  if ((skip > 0 || named.size() > 1) && split.trailing && (result.empty() || result.back() != '/'))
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

// Whether the program can hold names (one or more, parted by slashes) exactly in cp932: each
// character's cp932 bytes read back as itself, and no backslash, which would part a name.
bool HeldNames(std::string_view names, std::string& held) {
  return names.find('\\') == std::string_view::npos && Utf8ToCp932Exact(names, held);
}

}  // namespace

// A path in the game folder comes out beginning with the folder's spelling, the rest with
// backslashes; a path outside it is the host's own, its slashes kept.
std::string ProgramPath(std::string_view hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return WithBackslashes(ProgramText(hostPath));
  const sGameFolder& game = GameFolder();
  std::string_view rest;
  if (BelowGameFolder(hostPath, game, rest)) return game.program + WithBackslashes(ProgramText(rest));
  return ProgramText(hostPath);
}

bool ProgramPathExact(std::string_view hostPath, std::string& programPath) {
  std::string_view rest = hostPath;
  if (!hostPath.empty() && hostPath[0] == '/') {
    const sGameFolder& game = GameFolder();
    if (!BelowGameFolder(hostPath, game, rest)) {
      programPath = ProgramText(hostPath);
      return true;
    }
    std::string held;
    if (!HeldNames(rest, held)) return false;
    programPath = game.program + WithBackslashes(held);
    return true;
  }
  std::string held;
  if (!HeldNames(rest, held)) return false;
  programPath = WithBackslashes(held);
  return true;
}

std::string CurrentFolder() { return GameFolder().program; }

GameFolderHook SetGameFolderHook(GameFolderHook hook) { return g_gameFolderHook.exchange(hook); }

size_t GameFolderPrefix(std::string_view programPath) {
  if (programPath.empty() || !IsSeparator(programPath[0])) return 0;
  return GameFolderPrefix(programPath, GameFolder());
}

namespace {

// The game folder's spelling where it ends a name is shown as the host spells the folder, and
// host bytes written in the text (a path outside the game folder) as the host's bytes.
std::string Shown(std::string_view cp932Text, bool oneLine) {
  const sGameFolder& game = GameFolder();
  const std::string& spelling = game.program;
  const bool findFolder = spelling.size() >= 2;
  std::string out;
  size_t done = 0;
  char byte = 0;
  for (size_t i = 0; i < cp932Text.size();) {
    if (findFolder && cp932Text.compare(i, spelling.size(), spelling) == 0 &&
        EndsAName(cp932Text, i + spelling.size())) {
      out += Cp932ToUtf8(cp932Text.substr(done, i - done));
      out += Readable(game.host, oneLine);
      i += spelling.size();
      done = i;
      continue;
    }
    if (HostByteAt(cp932Text, i, byte)) {
      out += Cp932ToUtf8(cp932Text.substr(done, i - done));
      std::string bytes;
      for (; i < cp932Text.size() && HostByteAt(cp932Text, i, byte); i += 3) bytes += byte;
      out += Readable(bytes, oneLine);
      done = i;
      continue;
    }
    i += CharacterSize(cp932Text, i);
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
    // Named in the refusal: the path up to its first name below the game folder that the game
    // cannot hold (a path outside is the host's own, always named).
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
