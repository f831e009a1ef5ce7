/*
 * Reads and writes record files of the form: a 4-byte version header, then records made of raw
 * fields and length-prefixed strings. cDataFile holds a whole file in memory, with a read cursor
 * or a growing write buffer. The first failure is kept for good and makes later reads fail, and
 * counts are checked against the bytes left and a memory allowance. cFileData binds its fields and
 * strings to member pointers through SetupItems for a given version, and reads and writes them in
 * that order. DataFileRead reads a damaged file again after short pauses, and ReadRecordRestoring
 * rolls a record back through a snapshot when its read fails.
 */
#include "foundation/file_data.h"

#include <algorithm>

#include "foundation/report.h"
#include "foundation/strings.h"
#include "platform/clock.h"
#include "platform/host_file.h"

int g_nDataVersion = kDataVersion;
// Set from the header each time a file is opened on this thread.
thread_local int g_nReadVersion = kDataVersion;
// Raised when a header is newer than the current version, and cleared when a header is accepted.
std::atomic<int> g_bNewerDataFile{0};
// When set, every string read has its carriage returns removed.
int g_bStripCR = 0;
std::int32_t g_nDummy = 0;
std::int16_t g_wDummy = 0;

namespace {
// No data file the editor writes comes near this (a filled map of the largest size holds a
// few tens of megabytes of placed blocks); a larger one is refused unread.
constexpr std::size_t kMaxDataFileBytes = std::size_t{256} << 20;
// The memory a file's lists may claim: this many times the file's size, and at least the
// floor. A record takes at most about seven times its stored size in memory (one holding
// only an empty name); a whole file, far less.
constexpr std::size_t kClaimPerFileByte = 16;
// A 100 KB file gets the 4 MB floor, since 16 × 100 KB is only 1.6 MB; a 1 MB file may claim 16
// MB.
constexpr std::size_t kClaimFloor = std::size_t{4} << 20;
}  // namespace

// ---- cDataFile -------------------------------------------------------------------------

cDataFile::cDataFile(std::string path, std::vector<std::uint8_t> bytes, int version)
    : m_strPath(std::move(path)), m_Bytes(std::move(bytes)), m_nVersion(version) {
  // Set once here; each Claim uses some of it up.
  m_nAllowance = std::max(kClaimFloor, m_Bytes.size() * kClaimPerFileByte);
}

// A writing file starts empty at the current version; DataFileOpenWrite adds the header.
cDataFile::cDataFile(std::string path) : m_strPath(std::move(path)), m_bWriting(true) {
  m_nVersion = g_nDataVersion;
}

// Only the first reason is kept; once failed, the file fails every later read.
void cDataFile::Fail(const std::string& reason) {
  if (m_bFailed) return;
  m_bFailed = true;
  m_strFailReason = reason;
}

// A writing file, or one that has already failed, returns false without a new reason.
bool cDataFile::ReadBytesShort(void* dest, std::size_t size) {
  if (m_bFailed || m_bWriting) return false;
  if (size > Remaining()) {
    Fail(FormatText("the file ends at byte %zu, inside data that needs %zu bytes", m_Bytes.size(),
                    size));
    return false;
  }
  return ReadBytes(dest, size);
}

// The returned pointer points into the file's buffer. On a short read the call through
// ReadBytesShort records the reason, and null is returned.
const std::uint8_t* cDataFile::TakeBytes(std::size_t size) {
  if (m_bFailed || m_bWriting || size > Remaining()) {
    ReadBytesShort(nullptr, size);
    return nullptr;
  }
  const std::uint8_t* p = m_Bytes.data() + m_nPos;
  m_nPos += size;
  return p;
}

// A failed read gives 0, which looks like real data, so callers check Failed.
std::int32_t cDataFile::ReadInt() {
  std::int32_t value = 0;
  if (!ReadValue(value)) return 0;
  return value;
}

bool cDataFile::Claim(std::size_t bytes, const char* what) {
  if (m_bFailed) return false;
  if (bytes > m_nAllowance) {
    Fail(FormatText("%s at byte %zu: the file's lists need more memory than a file of %zu bytes "
                    "can describe", what, m_nPos, m_Bytes.size()));
    return false;
  }
  m_nAllowance -= bytes;
  return true;
}

// The count is zeroed first, so any failure leaves 0. Dividing the bytes left avoids overflowing
// the product: with 10 bytes left and 4 bytes each, at most 2 are allowed. m_nPos - 4 points back
// at the count itself.
bool cDataFile::ReadCount(std::int32_t& count, std::size_t minBytesEach, const char* what,
                          std::size_t memoryEach) {
  count = 0;
  std::int32_t n = 0;
  if (!ReadValue(n)) return false;
  if (n < 0) {
    Fail(FormatText("%s: negative count %d at byte %zu", what, n, m_nPos - 4));
    return false;
  }
  if (minBytesEach > 0 && static_cast<std::size_t>(n) > Remaining() / minBytesEach) {
    Fail(FormatText("%s: count %d at byte %zu is more than the %zu bytes left can hold", what, n,
                    m_nPos - 4, Remaining()));
    return false;
  }
  if (memoryEach > 0 && !Claim(static_cast<std::size_t>(n) * memoryEach, what)) return false;
  count = n;
  return true;
}

bool cDataFile::Skip(std::size_t size) {
  if (m_bFailed) return false;
  if (size > Remaining()) {
    Fail(FormatText("the file ends at byte %zu, inside data that needs %zu bytes", m_Bytes.size(),
                    size));
    return false;
  }
  m_nPos += size;
  return true;
}

void cDataFile::WriteBytes(const void* src, std::size_t size) {
  // Calls on a reading file are ignored.
  if (!m_bWriting || size == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(src);
  m_Bytes.insert(m_Bytes.end(), p, p + size);
}

// ---- opening and closing ---------------------------------------------------------------

DataFilePtr DataFileFromBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
  if (bytes.size() < 4) {
    Report("%s : the file is shorter than its 4-byte header", name.c_str());
    return nullptr;
  }
  std::uint32_t header = 0;
  // The header is copied in host byte order.
  std::memcpy(&header, bytes.data(), 4);
  // A newer file is refused without a report; the caller sees only the raised flag.
  if (header > static_cast<std::uint32_t>(g_nDataVersion)) {
    g_bNewerDataFile = 1;
    return nullptr;
  }
  g_bNewerDataFile = 0;
  g_nReadVersion = static_cast<int>(header);
  auto file = std::make_unique<cDataFile>(name, std::move(bytes), static_cast<int>(header));
  // Reading then begins at byte 4.
  file->Skip(4);
  return file;
}

namespace {

// The name a data file is opened by: an empty path names none.
std::string DataFileName(const std::string& path) {
  // An empty path opens the name "err".
  return path.empty() ? std::string("err") : path;
}

// Reads the bytes of the data file name into bytes; false (reported where it is too large) when
// it cannot be read.
bool ReadDataFileBytes(const std::string& name, std::vector<std::uint8_t>& bytes, int* readError) {
  const platform::eReadResult result =
      platform::ReadHostFile(name, bytes, kMaxDataFileBytes, readError);
  if (result == platform::eReadResult::TooLarge)
    Report("%s : the file is larger than any data file can be", name.c_str());
  return result == platform::eReadResult::Ok;
}

// Three reads of a damaged file within about half a second.
std::atomic<int> g_DamagedReadPauseMs{200};

}  // namespace

// A single read with no retries; a damaged file is left for the caller to detect.
DataFilePtr DataFileOpenRead(const std::string& path, int* readError) {
  const std::string name = DataFileName(path);
  std::vector<std::uint8_t> bytes;
  if (!ReadDataFileBytes(name, bytes, readError)) return nullptr;
  return DataFileFromBytes(name, std::move(bytes));
}

DataFilePtr DataFileRead(const std::string& path, const std::function<void(cDataFile&)>& read,
                         int* readError) {
  const std::string name = DataFileName(path);
  // null is returned when the bytes cannot be read or the header is refused. Otherwise the file is
  // handed back once read succeeds, or on the last read, failed or not.
  for (int reads = 1;; ++reads) {
    const bool last = reads == kDamagedFileReads;
    std::vector<std::uint8_t> bytes;
    if (!ReadDataFileBytes(name, bytes, readError)) return nullptr;
    // The header's check reports a file too short for it: only the last read's is told.
    if (bytes.size() >= 4 || last) {
      DataFilePtr file = DataFileFromBytes(name, std::move(bytes));
      if (!file) return nullptr;
      read(*file);
      if (!file->Failed() || last) return file;
    }
    // A negative pause counts as 0.
    platform::SleepMs(static_cast<std::uint32_t>(std::max(0, g_DamagedReadPauseMs.load())));
  }
}

// Returns the pause it replaces.
int SetDamagedReadPause(int milliseconds) {
  return g_DamagedReadPauseMs.exchange(milliseconds);
}

void ReportDamagedDataFile(const cDataFile& file) {
  Report("%s : damaged data file (version %d): %s", file.Path().c_str(), file.Version(),
         file.FailReason().c_str());
}

// With no error code the reason is empty; otherwise it goes on a new line in parentheses.
std::string ReadFailureReason(int readError) {
  return readError != 0 ? "\n(" + platform::SystemReason(readError) + ")" : std::string();
}

DataFilePtr DataFileOpenWrite(const std::string& path) {
  if (path.empty()) return nullptr;
  auto file = std::make_unique<cDataFile>(path);
  file->WriteValue(static_cast<std::uint32_t>(g_nDataVersion));
  return file;
}

// The file is always released. A failed or reading file writes nothing, and a null file counts as
// success. A write failure is reported, and its reason goes to the caller when asked for.
bool DataFileClose(DataFilePtr& file, std::string* reason) {
  if (reason) reason->clear();
  if (!file) return true;
  bool ok = !file->Failed();
  if (file->IsWriting() && ok) {
    std::string why;
    ok = platform::ReplaceHostFile(file->Path(), file->Bytes().data(), file->Bytes().size(), &why);
    if (!ok) {
      Report("%s : the file could not be written: %s", file->Path().c_str(), why.c_str());
      if (reason) *reason = platform::FailureReason(why);
    }
  }
  file.reset();
  return ok;
}

// ---- cFileData -------------------------------------------------------------------------

namespace {
// The room reserved when no spare list is free.
constexpr std::size_t kTypicalFieldCount = 32;
// Binding lists given back by records read by the thousand, handed to the next record read on
// the same thread, so that a large file does not allocate two lists for each of its records.
constexpr std::size_t kSpareLists = 16;
// The pools are per thread, so records read on different threads never share a list.
thread_local std::vector<cVector<sItemInfo>> g_SpareItems;
thread_local std::vector<cVector<sStrItemInfo>> g_SpareStrItems;

// A spare list brings its capacity and is emptied; without a spare the list reserves the given
// room.
template <class T>
void TakeSpare(cVector<T>& list, std::vector<cVector<T>>& spares, std::size_t reserve) {
  if (spares.empty()) {
    list.reserve(reserve);
    return;
  }
  list.swap(spares.back());
  spares.pop_back();
  list.clear();
}

template <class T>
void GiveSpare(cVector<T>& list, std::vector<cVector<T>>& spares) {
  // Only lists that have memory are kept, up to 16; any other list has its memory freed by the
  // swap.
  if (list.capacity() > 0 && spares.size() < kSpareLists) {
    spares.emplace_back();
    spares.back().swap(list);
  } else {
    cVector<T>().swap(list);
  }
}
}  // namespace

// Empties the bindings but keeps their capacity.
void cFileData::ClearItems() {
  m_Items.clear();
  m_StrItems.clear();
}

// Afterwards the record holds no bindings until SetupItems runs again.
void cFileData::ReleaseItems() {
  GiveSpare(m_Items, g_SpareItems);
  GiveSpare(m_StrItems, g_SpareStrItems);
}

void cFileData::TakeSpareItems() { TakeSpare(m_Items, g_SpareItems, kTypicalFieldCount); }
void cFileData::TakeSpareStrItems() { TakeSpare(m_StrItems, g_SpareStrItems, 4); }

void cFileData::AddString(std::string* member) {
  // The first string bound takes a spare list.
  if (m_StrItems.capacity() == 0) TakeSpareStrItems();
  sStrItemInfo info;
  info.pOwner = this;
  info.pStr = member;
  m_StrItems.push_back(info);
}

void cFileData::Read(cDataFile& file) {
  SetupItems(file.Version());
  std::int32_t n = 0;
  if (!file.ReadValue(n)) return;
  // A file may list fewer fields than the version binds; the remaining fields are not read.
  if (n > static_cast<std::int32_t>(m_Items.size())) {
    // Fields carry no sizes, so a file that lists more of them than this version binds
    // cannot be followed any further.
    file.Fail(FormatText("a record lists %d fields where version %d has %d", n, file.Version(),
                         static_cast<int>(m_Items.size())));
    return;
  }
  ReadFields(file, n);
  if (file.Failed()) return;
  ReadStrings(file);
  if (file.Failed()) return;
  // The record is bound again for the current version, so that later writes and copies use the
  // current layout.
  if (file.Version() != g_nDataVersion) SetupItems(g_nDataVersion);
}

// The sizes of the first n bindings are summed, and a binding with a count of 0 or less takes no
// bytes.
void cFileData::ReadFields(cDataFile& file, int n) {
  const sItemInfo* items = m_Items.data();
  std::size_t total = 0;
  for (int i = 0; i < n; ++i)
    if (items[i].nCount > 0) total += static_cast<std::size_t>(items[i].nCount) * items[i].nSize;
  if (total <= file.Remaining() && !file.Failed()) {
    // All there: one bounds test for the whole record, and copies of the common sizes that
    // the compiler lays out as single moves.
    const std::uint8_t* p = file.TakeBytes(total);
    for (int i = 0; i < n; ++i) {
      const sItemInfo& item = items[i];
      if (item.nCount <= 0) continue;
      const std::size_t size = static_cast<std::size_t>(item.nCount) * item.nSize;
      switch (size) {
        case 1:
          std::memcpy(item.pField, p, 1);
          break;
        case 2:
          std::memcpy(item.pField, p, 2);
          break;
        case 4:
          std::memcpy(item.pField, p, 4);
          break;
        case 8:
          std::memcpy(item.pField, p, 8);
          break;
        default:
          std::memcpy(item.pField, p, size);
          break;
      }
      p += size;
    }
    return;
  }
  // The file ends inside the record: field by field, so that it fails where the data ends.
  for (int i = 0; i < n; ++i) {
    const sItemInfo& item = items[i];
    if (item.nCount <= 0) continue;
    if (!file.ReadBytes(item.pField, static_cast<std::size_t>(item.nCount) * item.nSize)) return;
  }
}

void cFileData::ReadStrings(cDataFile& file) {
  std::int32_t m = 0;
  if (!file.ReadValue(m)) return;
  if (m > static_cast<std::int32_t>(m_StrItems.size())) {
    file.Fail(FormatText("a record lists %d strings where version %d has %d", m, file.Version(),
                         static_cast<int>(m_StrItems.size())));
    return;
  }
  for (std::int32_t i = 0; i < m; ++i) {
    std::string& target = *m_StrItems[i].pStr;
    std::int32_t length = 0;
    if (!file.ReadValue(length)) return;
    // The stored length counts the terminating NUL, so 1 means an empty string with no bytes:
    // "abc" is stored as 4 followed by 4 bytes.
    if (length == 1) {
      target.clear();
      continue;
    }
    // A length of 0 or less, or one past the end of the file, fails.
    if (length < 1 || static_cast<std::size_t>(length) > file.Remaining()) {
      file.Fail(FormatText("a string of length %d at byte %zu does not fit the file", length,
                           file.Position() - 4));
      return;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    file.ReadBytes(text.data(), text.size());
    // Text after an embedded NUL is dropped.
    text.resize(std::strlen(text.c_str()));
    target = std::move(text);
  }
  if (g_bStripCR) StripCR();
}

// Every field of the current version is written, whatever version the record was read from.
void cFileData::Write(cDataFile& file) {
  SetupItems(g_nDataVersion);
  file.WriteInt(static_cast<std::int32_t>(m_Items.size()));
  for (const sItemInfo& item : m_Items) {
    if (item.nCount > 0)
      file.WriteBytes(item.pField, static_cast<std::size_t>(item.nCount) * item.nSize);
  }
  WriteStrings(file);
}

void cFileData::WriteStrings(cDataFile& file) {
  file.WriteInt(static_cast<std::int32_t>(m_StrItems.size()));
  for (const sStrItemInfo& info : m_StrItems) {
    std::string& text = *info.pStr;
    StrLength(text);  // a string holding a NUL is cut there, in memory too
    file.WriteInt(static_cast<std::int32_t>(text.size() + 1));
    // An empty string is written as length 1 alone, which the length-1 case of ReadStrings reads
    // back.
    if (!text.empty()) file.WriteBytes(text.c_str(), text.size() + 1);
  }
}

// Zeros every field and empties every string of the current layout.
void cFileData::Clear() {
  SetupItems(g_nDataVersion);
  for (const sItemInfo& item : m_Items) {
    if (item.nCount > 0)
      std::memset(item.pField, 0, static_cast<std::size_t>(item.nCount) * item.nSize);
  }
  for (const sStrItemInfo& info : m_StrItems) info.pStr->clear();
}

// The source is bound again too, hence the const_cast. A field is copied only when the sizes match
// and the source has at least as many elements; extra fields or strings on either side are left
// alone.
void cFileData::Copy(const cFileData& source) {
  if (&source == this) return;
  auto& src = const_cast<cFileData&>(source);
  SetupItems(g_nDataVersion);
  src.SetupItems(g_nDataVersion);
  const int fields =
      std::min(static_cast<int>(m_Items.size()), static_cast<int>(src.m_Items.size()));
  for (int i = 0; i < fields; ++i) {
    const sItemInfo& to = m_Items[i];
    const sItemInfo& from = src.m_Items[i];
    if (to.nCount > 0 && from.nCount >= to.nCount && from.nSize == to.nSize)
      std::memmove(to.pField, from.pField, static_cast<std::size_t>(to.nCount) * to.nSize);
  }
  const int strings =
      std::min(static_cast<int>(m_StrItems.size()), static_cast<int>(src.m_StrItems.size()));
  for (int i = 0; i < strings; ++i) *m_StrItems[i].pStr = *src.m_StrItems[i].pStr;
}

// Bindings always point at this record's own members, so taking another record's bindings
// comes down to binding this record for the current version.
void cFileData::CopyItems(const cFileData&) { SetupItems(g_nDataVersion); }
void cFileData::CopyStringItems(const cFileData&) { SetupItems(g_nDataVersion); }

// Removes carriage returns only; other line endings remain.
void cFileData::StripCR() {
  for (const sStrItemInfo& info : m_StrItems) {
    std::string& text = *info.pStr;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  }
}

// Returns 1 on success. It returns 0 when the file cannot be read, is newer, or is damaged; a
// damaged file is reported and the record rolled back.
int cFileData::LoadFile(const std::string& path, int* readError) {
  DataFilePtr file =
      DataFileRead(path, [this](cDataFile& f) { ReadRecordRestoring(*this, f); }, readError);
  if (!file) return 0;
  const bool damaged = file->Failed();
  if (damaged) ReportDamagedDataFile(*file);
  DataFileClose(file);
  return damaged ? 0 : 1;
}

// Returns 0 when the path is empty or the file cannot be replaced on disk.
int cFileData::SaveFile(const std::string& path) {
  DataFilePtr file = DataFileOpenWrite(path);
  if (!file) return 0;
  Write(*file);
  return DataFileClose(file) ? 1 : 0;
}

// ---- snapshots -------------------------------------------------------------------------

cRecordSnapshot::cRecordSnapshot(cFileData& record) : m_Record(record) {
  // The snapshot is the record written in the current version's layout.
  cDataFile image("snapshot");
  record.Write(image);
  m_Bytes = image.Bytes();
}

void cRecordSnapshot::Restore() {
  const int savedStrip = g_bStripCR;
  // Stripping is turned off, so that restored strings come back exactly as they were saved.
  g_bStripCR = 0;
  cDataFile image("snapshot", m_Bytes, g_nDataVersion);
  m_Record.Read(image);
  g_bStripCR = savedStrip;
}

// Returns 1 when the record was read whole. On failure the record goes back to its earlier
// contents and 0 is returned; the file stays failed.
int ReadRecordRestoring(cFileData& record, cDataFile& file) {
  cRecordSnapshot snapshot(record);
  record.Read(file);
  if (!file.Failed()) return 1;
  snapshot.Restore();
  return 0;
}

// As above, and a damaged file is reported as well.
int ReadRecordChecked(cFileData& record, cDataFile& file) {
  if (ReadRecordRestoring(record, file)) return 1;
  ReportDamagedDataFile(file);
  return 0;
}
