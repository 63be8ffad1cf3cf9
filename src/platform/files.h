// File-system operations on 8-bit paths in the system's ANSI code page, and on
// UTF-16 paths where a name need not fit that code page (a list file's). Any
// length works: past MAX_PATH a path reaches the system in its \\?\ form.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The form in which a path reaches the file system: as given while it is
// shorter than MAX_PATH (so relative paths keep working), else the \\?\ or
// \\?\UNC\ form of its full path, which the system takes at any length.
std::wstring SystemForm(const std::wstring& path);
std::wstring SystemForm(const std::string& path);

// True only for an existing file; folders and the empty path are not files.
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);

// What a full path finds: a file; nothing, on a volume that is there; or a
// volume that is not there now (a drive without a root, a card reader without
// its card, a share that does not answer), whose files may well come back.
enum class Presence { kFile, kMissing, kUnreachable };
Presence Probe(const std::string& path);

// paths::Resolve on UTF-16 paths.
std::wstring Resolved(const std::wstring& entry, const std::wstring& base);

// A file open for reading, so that others may read but not write it meanwhile.
class ReadOnlyFile {
 public:
  // Throws FileOpenError ("Cannot open file "%s". %s") when it cannot be opened.
  explicit ReadOnlyFile(const std::string& path);
  explicit ReadOnlyFile(const std::wstring& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  uint64_t Size() const;
  // When it was last written, in the system's ticks; 0 where it cannot say.
  uint64_t Written() const;
  // Exactly `size` bytes at `offset`; false when the file has not that many.
  bool ReadAt(uint64_t offset, void* buf, size_t size) const;

 private:
  friend std::string ReadAll(const std::wstring& path);
  friend class MappedFile;
  void* handle_;
};

// A whole file seen in memory, opened as ReadOnlyFile opens it: its bytes are
// the file's own pages, mapped, so reading a large picture takes none of the
// program's memory (where it cannot be mapped, it is read whole instead).
// A page the system cannot bring in (the USB stick pulled, the share gone, a
// cloud file that cannot be fetched) would end the process; here the view
// then reads as zeros from that moment, and Failed() says so: whatever was
// made of the bytes is to be thrown away.
class MappedFile {
 public:
  // Throws as ReadOnlyFile does.
  explicit MappedFile(const std::string& path);
  // A view of a file open already, which is to stay open while the view lives.
  explicit MappedFile(const ReadOnlyFile& file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view Bytes() const { return bytes_; }
  bool Failed() const { return failed_; }

  // Tests: runs on every view just mapped, to make its pages fail.
  static void (*after_map)(std::string_view bytes);

 private:
  friend long FaultInView(void* address);
  void Map(const ReadOnlyFile& file);
  // Its own file, where it was given a path: open while mapped, so that no one
  // writes it meanwhile.
  std::unique_ptr<ReadOnlyFile> own_;
  void* view_ = nullptr;
  size_t view_size_ = 0;
  bool failed_ = false;  // the view's pages were put in place of the file's
  std::string copy_;
  std::string_view bytes_;
};

// The whole file, opened as ReadOnlyFile opens it; throws as it does.
std::string ReadAll(const std::string& path);
std::string ReadAll(const std::wstring& path);

// Writes `data` to a new temporary file beside `path` and then puts it in `path`'s
// place in one step, so a failure or a kill at any moment leaves either the old file
// or the new one whole, and no other file is touched. A replaced file keeps its
// attributes; a read-only one is refused, as writing it in place would be. Throws FileCreateError
// or WriteError; the target is then unchanged. A file of several names (hard links: a
// package manager keeps a settings file across versions so) is written in place once
// the whole new text is safe beside it, so that every name sees it; where that fails,
// the new text takes this name's place as above.
void ReplaceWith(const std::string& path, std::string_view data);
void ReplaceWith(const std::wstring& path, std::string_view data);

// The long form of an existing file named by a path whose names include
// short (8.3) ones, where that long form lies beyond the ANSI code page (the
// name the short one stands in for); "" for any other path.
std::wstring LongNameBeyondCodePage(const std::string& path);

// An existing file's path in the ANSI code page: the path itself when it
// survives the round trip through the code page exactly; otherwise its short
// (8.3) form when the volume keeps one and that survives; otherwise "" (the
// file cannot be named in the code page at all).
std::string AnsiPath(const std::wstring& path);

// The path for a consumer that takes none past MAX_PATH (the desktop, the
// system's own picture loaders): the path itself below MAX_PATH, else the
// existing file's short (8.3) form in the ANSI code page; "" when the volume
// keeps no short names, the file is missing, or even the short form is too
// long or leaves the page.
std::string MaxPathForm(const std::string& path);

// Whether the path names an existing folder.
bool FolderExists(const std::wstring& path);
// Every file inside `folder` and its sub-folders, by full path, in no set
// order; folders reached through links are not entered, so no cycle is walked.
// `stop`, once set, ends the walk with what was found so far; `seen` counts
// the files met, for a progress shown elsewhere.
std::vector<std::wstring> FilesBelow(const std::wstring& folder,
                                     const std::atomic<bool>* stop = nullptr,
                                     std::atomic<size_t>* seen = nullptr);

// The full paths of a drop (an HDROP), in order, read from its block in one
// pass: the system's query by index walks the block from its start each time,
// which made a drop of 10,000 files take seconds.
std::vector<std::wstring> DroppedPaths(void* drop);

// A path in the \\?\X:\ or \\?\UNC\ form as the user writes it; any other as
// it is.
std::wstring UsersForm(const std::wstring& path);

// The executable's full path as the system reports the module's file name.
std::wstring ModulePath();

// `path` made full against the current folder (as the system resolves it, at
// any length); the path itself when the system cannot.
std::wstring FullPath(const std::wstring& path);

}  // namespace files
