#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <new>
#include <optional>

#include "core/path_rules.h"
#include "core/utf16.h"
#include "platform/errors.h"
#include "platform/scoped.h"
#include "platform/win.h"

#include <shlobj.h>

std::string SystemErrorText(unsigned long code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring w = n && buf ? std::wstring(buf, n) : std::wstring();
  if (buf) LocalFree(buf);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ')) w.pop_back();
  if (w.empty()) return "System error " + std::to_string(code);
  return FromWide(w);
}

namespace files {

namespace {
template <class E>
E Failure(const char* what, const std::wstring& path, DWORD err) {
  std::string reason = SystemErrorText(err);
  return E(std::string(what) + " \"" + FromWide(path) + "\". " + reason, reason, err);
}

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

// A path the system gave back in the \\?\ form, as the user would write it.
std::wstring PlainForm(const std::wstring& path) {
  if (path.rfind(kLongUncPrefix, 0) == 0)
    return L"\\\\" + path.substr(std::size(kLongUncPrefix) - 1);
  if (path.rfind(kLongPrefix, 0) == 0) return path.substr(std::size(kLongPrefix) - 1);
  return path;
}

// A path the system writes into a buffer whose size it gives first (`query`
// called with none), as the user would write it; "" where it gives none.
template <class Query>
std::wstring QueriedPath(Query query) {
  const DWORD n = query(nullptr, 0);
  if (n == 0) return {};
  std::wstring path(n, L'\0');
  const DWORD got = query(path.data(), n);
  if (got == 0 || got >= n) return {};
  path.resize(got);
  return PlainForm(path);
}
}  // namespace

std::wstring UsersForm(const std::wstring& path) {
  const bool drive =
      path.size() > 5 && path.rfind(kLongPrefix, 0) == 0 && path[5] == L':' && iswalpha(path[4]);
  return drive || path.rfind(kLongUncPrefix, 0) == 0 ? PlainForm(path) : path;
}

std::wstring SystemForm(const std::wstring& path) {
  if (path.size() < MAX_PATH || path.rfind(kLongPrefix, 0) == 0) return path;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return kLongUncPrefix + full.substr(2);
  return kLongPrefix + full;
}

std::wstring SystemForm(const std::string& path) {
  return SystemForm(WidePath(path));
}

bool FileExists(const std::string& path) {
  return FileExists(WidePath(path));
}

bool FileExists(const std::wstring& path) {
  if (path.empty()) return false;
  DWORD a = GetFileAttributesW(SystemForm(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

Presence Probe(const std::string& path) {
  if (path.empty()) return Presence::kMissing;
  const DWORD a = GetFileAttributesW(SystemForm(path).c_str());
  if (a != INVALID_FILE_ATTRIBUTES)
    return a & FILE_ATTRIBUTE_DIRECTORY ? Presence::kMissing : Presence::kFile;
  switch (GetLastError()) {
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_SEM_TIMEOUT:
      return Presence::kUnreachable;
    default:
      break;
  }
  const std::string root = paths::VolumeRoot(path);
  if (root.empty()) return Presence::kMissing;
  return GetFileAttributesW(WidePath(root).c_str()) == INVALID_FILE_ATTRIBUTES
             ? Presence::kUnreachable
             : Presence::kMissing;
}

std::wstring Resolved(const std::wstring& entry, const std::wstring& base) {
  const std::u16string e(entry.begin(), entry.end()), b(base.begin(), base.end());
  const std::u16string r = utf16::FromUtf8(paths::Resolve(utf16::ToUtf8(e), utf16::ToUtf8(b)));
  return std::wstring(r.begin(), r.end());
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : ReadOnlyFile(WidePath(path)) {}

ReadOnlyFile::ReadOnlyFile(const std::wstring& path)
    : handle_(CreateFileW(SystemForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE)
    throw Failure<FileOpenError>("Cannot open file", path, GetLastError());
}

ReadOnlyFile::~ReadOnlyFile() {
  CloseHandle(handle_);
}

uint64_t ReadOnlyFile::Size() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle_, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

uint64_t ReadOnlyFile::Written() const {
  FILETIME written{};
  if (!GetFileTime(handle_, nullptr, nullptr, &written)) return 0;
  return (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buf, size_t size) const {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) return false;
  auto* p = static_cast<char*>(buf);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
    DWORD got = 0;
    if (!ReadFile(handle_, p, chunk, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

long FaultInView(void* address);

namespace {
// The views mapped now, for the fault handler to tell a read of one of them.
SRWLOCK views_lock = SRWLOCK_INIT;
std::vector<MappedFile*> views;

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  // An access violation in a view of ours is a page that went too (what a
  // test makes happen); anywhere else, faults go on as they would.
  if ((r->ExceptionCode != EXCEPTION_IN_PAGE_ERROR &&
       r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) ||
      r->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  return FaultInView(reinterpret_cast<void*>(r->ExceptionInformation[1]));
}
}  // namespace

void (*MappedFile::after_map)(std::string_view) = nullptr;

// The faulting read goes on over zeros: the view gives way to fresh memory at
// the same place, so every later read finds a page too.
long FaultInView(void* address) {
  AcquireSRWLockShared(&views_lock);
  MappedFile* hit = nullptr;
  for (MappedFile* v : views) {
    const auto* base = static_cast<const char*>(v->view_);
    if (!v->failed_ && address >= base && address < base + v->view_size_) hit = v;
  }
  bool replaced = false;
  if (hit && UnmapViewOfFile(hit->view_))
    replaced = VirtualAlloc(hit->view_, hit->view_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) ==
               hit->view_;
  if (hit) hit->failed_ = true;
  ReleaseSRWLockShared(&views_lock);
  return replaced ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

MappedFile::MappedFile(const std::string& path) : own_(std::make_unique<ReadOnlyFile>(path)) {
  Map(*own_);
}

MappedFile::MappedFile(const ReadOnlyFile& file) {
  Map(file);
}

void MappedFile::Map(const ReadOnlyFile& file) {
  const uint64_t size = file.Size();
  if (size == 0) return;
  if (size <= SIZE_MAX / 2) {
    if (HANDLE mapping = CreateFileMappingW(file.handle_, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      view_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(mapping);  // the view keeps the mapping
    }
  }
  if (view_) {
    static const PVOID handler = AddVectoredExceptionHandler(1, OnFault);
    (void)handler;
    view_size_ = static_cast<size_t>(size);
    bytes_ = std::string_view(static_cast<const char*>(view_), view_size_);
    AcquireSRWLockExclusive(&views_lock);
    views.push_back(this);
    ReleaseSRWLockExclusive(&views_lock);
    if (after_map) after_map(bytes_);
  } else {
    // Read whole instead; a file that will not read to its end is as a view
    // whose pages went.
    if (size > SIZE_MAX / 2) throw std::bad_alloc();
    copy_.resize(static_cast<size_t>(size));
    failed_ = !file.ReadAt(0, copy_.data(), copy_.size());
    bytes_ = copy_;
  }
}

MappedFile::~MappedFile() {
  if (!view_) return;
  AcquireSRWLockExclusive(&views_lock);
  views.erase(std::find(views.begin(), views.end(), this));
  ReleaseSRWLockExclusive(&views_lock);
  if (failed_)
    VirtualFree(view_, 0, MEM_RELEASE);
  else
    UnmapViewOfFile(view_);
}

std::string ReadAll(const std::string& path) {
  return ReadAll(WidePath(path));
}

std::string ReadAll(const std::wstring& path) {
  ReadOnlyFile f(path);
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f.handle_, buf, sizeof buf, &got, nullptr))
      throw Failure<FileOpenError>("Cannot open file", path, GetLastError());
    if (got == 0) break;
    data.append(buf, got);
  }
  return data;
}

namespace {

// Temporary names are "<target>~<8 hex digits>.tmp": unique enough to be created
// with CREATE_NEW, and recognisable, so the leftovers of an interrupted save (the
// process killed) can be told from any file of the user's.
constexpr wchar_t kTempTail[] = L".tmp";
constexpr size_t kTempDigits = 8;

std::wstring TempName(const std::wstring& target, uint32_t n) {
  wchar_t digits[kTempDigits + 1];
  swprintf(digits, kTempDigits + 1, L"%08x", n);
  return target + L"~" + digits + kTempTail;
}

bool IsTempOf(std::wstring_view name, std::wstring_view target_name) {
  constexpr size_t kTailSize = std::size(kTempTail) - 1;
  const size_t want = target_name.size() + 1 + kTempDigits + kTailSize;
  if (name.size() != want || name.substr(0, target_name.size()) != target_name ||
      name[target_name.size()] != L'~' || name.substr(want - kTailSize) != kTempTail)
    return false;
  for (wchar_t c : name.substr(target_name.size() + 1, kTempDigits))
    if (!iswxdigit(c)) return false;
  return true;
}

// Removes what interrupted saves of `target` left beside it.
void RemoveLeftovers(const std::wstring& target) {
  const size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = target.substr(folder.size());
  WIN32_FIND_DATAW found;
  ScopedFind find(FindFirstFileW(SystemForm(target + L"~*" + kTempTail).c_str(), &found));
  if (!find) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        // Wine matches case-insensitively; the name must be ours exactly.
        IsTempOf(found.cFileName, name))
      DeleteFileW(SystemForm(folder + found.cFileName).c_str());
  } while (FindNextFileW(find.Get(), &found));
}

// A new, empty temporary file beside `target`, open for writing.
HANDLE CreateTemp(const std::wstring& target, std::wstring& name) {
  static uint32_t counter = 0;
  uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (++counter * 40503u);
  DWORD err = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 64; ++attempt) {
    seed = seed * 1664525u + 1013904223u;
    name = TempName(target, seed);
    HANDLE h = CreateFileW(SystemForm(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    err = GetLastError();
    // Taken by a file or a folder: try another name. Anything else is final.
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS && err != ERROR_ACCESS_DENIED)
      break;
  }
  SetLastError(err);
  return INVALID_HANDLE_VALUE;
}

// The file a path names, through any symbolic link: the path itself where it
// is no link, or is missing. (Wine shows a link of the host's file system as
// the file it names, with no mark of a link: only the final path tells it.)
std::wstring LinkedFile(const std::wstring& path) {
  const std::wstring system = SystemForm(path);
  if (GetFileAttributesW(system.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  ScopedHandle h(CreateFileW(system.c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return path;
  const std::wstring final_path = QueriedPath([&](wchar_t* buf, DWORD n) {
    return GetFinalPathNameByHandleW(h.Get(), buf, n, FILE_NAME_NORMALIZED);
  });
  if (final_path.empty()) return path;
  // The same file by another spelling (letter case, a short name) is no link.
  const std::wstring full = PlainForm(FullPath(path));
  return CompareStringOrdinal(full.c_str(), static_cast<int>(full.size()), final_path.c_str(),
                              static_cast<int>(final_path.size()), TRUE) == CSTR_EQUAL
             ? path
             : final_path;
}

// Puts the written temporary file in the target's place in one step (a rename).
// An existing target hands its attributes on, and a folder, a read-only file or a
// file held open without leave to delete is refused. (ReplaceFileW is not used:
// under Wine it moves a folder aside, ignores the sharing of an open file and
// leaves backup files of its own behind.)
bool PutInPlace(const std::wstring& temp, const std::wstring& target) {
  const std::wstring t = SystemForm(target), n = SystemForm(temp);
  const DWORD attrs = GetFileAttributesW(t.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    SetFileAttributesW(n.c_str(), attrs);
  }
  return MoveFileExW(n.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Writes all of `data` at the file's position, and (with `flush`) to the
// disk: 0, or the system's error code.
DWORD WriteWhole(HANDLE f, std::string_view data, bool flush = true) {
  for (size_t done = 0; done < data.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    DWORD put = 0;
    if (!WriteFile(f, data.data() + done, chunk, &put, nullptr)) return GetLastError();
    if (put != chunk) return ERROR_DISK_FULL;  // a short write without an error: no room left
    done += put;
  }
  return !flush || FlushFileBuffers(f) ? 0 : GetLastError();
}

// How many names (hard links) the file has; 1 where it cannot be asked.
DWORD NamesOf(const std::wstring& path) {
  ScopedHandle h(CreateFileW(SystemForm(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return h && GetFileInformationByHandle(h.Get(), &info) ? info.nNumberOfLinks : 1;
}

// Writes `data` over the file's own bytes; false where any step fails.
bool WriteInPlace(const std::wstring& path, std::string_view data) {
  ScopedHandle f(CreateFileW(SystemForm(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr));
  // Flushed once it has its new length.
  return f && WriteWhole(f.Get(), data, false) == 0 && SetEndOfFile(f.Get()) &&
         FlushFileBuffers(f.Get());
}

}  // namespace

void ReplaceWith(const std::string& path, std::string_view data) {
  ReplaceWith(WidePath(path), data);
}

void ReplaceWith(const std::wstring& path, std::string_view data) {
  // A link (a settings folder synced through one) stays a link: the file it
  // names is the one replaced, beside which the temporary file is made.
  const std::wstring target = LinkedFile(path);
  std::wstring temp;
  ScopedHandle f(CreateTemp(target, temp));
  if (!f) throw Failure<FileCreateError>("Cannot create file", target, GetLastError());
  DWORD err = WriteWhole(f.Get(), data);
  f.Reset();  // closed before it is renamed into place
  if (err) {
    DeleteFileW(SystemForm(temp).c_str());
    throw WriteError("Stream write error", SystemErrorText(err), err);
  }
  // A rename would leave the other names with the old text (and a package
  // manager would hand that to the next version). Written in place with the
  // whole new text already safe beside it; should that fail halfway, the
  // rename below still puts a whole file under this name.
  if (NamesOf(target) > 1 && WriteInPlace(target, data)) {
    DeleteFileW(SystemForm(temp).c_str());
    RemoveLeftovers(target);
    return;
  }
  if (!PutInPlace(temp, target)) {
    err = GetLastError();
    DeleteFileW(SystemForm(temp).c_str());
    throw Failure<FileCreateError>("Cannot create file", target, err);
  }
  RemoveLeftovers(target);
}

namespace {
// The path in the ANSI code page, or nothing when a character has no exact
// counterpart there (no best-fit look-alikes: "é" is not "e").
std::optional<std::string> ExactlyAnsi(const std::wstring& w) {
  if (w.empty()) return std::string();
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(),
                                    static_cast<int>(w.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), s.data(),
                      n, nullptr, &lossy);
  if (lossy || WidePath(s) != w) return std::nullopt;
  return s;
}
}  // namespace

namespace {
// The short form of an existing file's path, as the user would write it; ""
// when the system has none.
std::wstring ShortForm(const std::wstring& path) {
  const std::wstring long_form = SystemForm(path);
  return QueriedPath(
      [&](wchar_t* buf, DWORD n) { return GetShortPathNameW(long_form.c_str(), buf, n); });
}
}  // namespace

std::wstring LongNameBeyondCodePage(const std::string& path) {
  // Short names are the system's own, and always hold a tilde: no other path
  // is asked after.
  if (path.find('~') == std::string::npos) return {};
  const std::wstring given = SystemForm(WidePath(path));
  const std::wstring long_form =
      QueriedPath([&](wchar_t* buf, DWORD n) { return GetLongPathNameW(given.c_str(), buf, n); });
  return ExactlyAnsi(long_form) ? std::wstring() : long_form;
}

std::string AnsiPath(const std::wstring& path) {
  if (auto exact = ExactlyAnsi(path)) return *exact;
  return ExactlyAnsi(ShortForm(path)).value_or("");
}

std::string MaxPathForm(const std::string& path) {
  if (WidePath(path).size() < MAX_PATH) return path;
  const std::wstring short_path = ShortForm(WidePath(path));
  if (short_path.empty() || short_path.size() >= MAX_PATH) return {};
  return ExactlyAnsi(short_path).value_or("");
}

bool FolderExists(const std::wstring& path) {
  const DWORD a =
      path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(SystemForm(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> FilesBelow(const std::wstring& folder, const std::atomic<bool>* stop,
                                     std::atomic<size_t>* seen) {
  std::vector<std::wstring> files, folders{folder};
  while (!folders.empty() && !(stop && *stop)) {
    const std::wstring dir = std::move(folders.back());
    folders.pop_back();
    WIN32_FIND_DATAW found;
    ScopedFind find(FindFirstFileW(SystemForm(dir + L"\\*").c_str(), &found));
    if (!find) continue;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        files.push_back(path);
        if (seen) ++*seen;
      } else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        folders.push_back(path);
    } while (!(stop && *stop) && FindNextFileW(find.Get(), &found));
  }
  return files;
}

std::vector<std::wstring> DroppedPaths(void* drop) {
  std::vector<std::wstring> paths;
  const auto hdrop = static_cast<HDROP>(drop);
  const auto* block = static_cast<const char*>(GlobalLock(hdrop));
  SIZE_T size = GlobalSize(hdrop);
  MEMORY_BASIC_INFORMATION region{};
  // Fixed memory that is no heap block (a drop written in by another process)
  // is read as far as its pages go.
  if (block && size == 0 && VirtualQuery(block, &region, sizeof region) &&
      region.State == MEM_COMMIT)
    size = static_cast<SIZE_T>(static_cast<const char*>(region.BaseAddress) + region.RegionSize -
                               block);
  const auto* df = reinterpret_cast<const DROPFILES*>(block);
  if (!block || size < sizeof(DROPFILES) || df->pFiles >= size) {
    // Not a block we can read: the system's own query, one path at a time.
    if (block) GlobalUnlock(hdrop);
    const UINT count = DragQueryFileW(hdrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(hdrop, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      DragQueryFileW(hdrop, i, path.data(), length + 1);
      path.resize(length);
      paths.push_back(std::move(path));
    }
    return paths;
  }
  // Names end with a zero, the list with an empty name; never read past the block.
  const char* at = block + df->pFiles;
  const char* const end = block + size;
  if (df->fWide) {
    for (auto* p = reinterpret_cast<const wchar_t*>(at);
         reinterpret_cast<const char*>(p + 1) <= end && *p;) {
      const auto* q = p;
      while (reinterpret_cast<const char*>(q + 1) <= end && *q) ++q;
      paths.emplace_back(p, q);
      p = q + 1;
    }
  } else {
    for (const char* p = at; p < end && *p;) {
      const char* q = p;
      while (q < end && *q) ++q;
      paths.push_back(WidePath(std::string_view(p, static_cast<size_t>(q - p))));
      p = q + 1;
    }
  }
  GlobalUnlock(hdrop);
  return paths;
}

std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring full(need, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  if (n == 0 || n >= need) return path;
  full.resize(n);
  return full;
}

}  // namespace files
