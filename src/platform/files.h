// File-system operations on 8-bit paths in the system's ANSI code page.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// True only for an existing file; folders and the empty path are not files.
bool FileExists(const std::string& path);

// A file open for reading, so that others may read but not write it meanwhile.
class ReadOnlyFile {
 public:
  // Throws FileOpenError ("Cannot open file "%s". %s") when it cannot be opened.
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  uint64_t Size() const;
  // Exactly `size` bytes at `offset`; false when the file has not that many.
  bool ReadAt(uint64_t offset, void* buf, size_t size) const;

 private:
  friend std::string ReadAll(const std::string& path);
  void* handle_;
};

// The whole file, opened as ReadOnlyFile opens it; throws as it does.
std::string ReadAll(const std::string& path);

// Writes `data` to a new temporary file beside `path` and then puts it in `path`'s
// place in one step, so a failure or a kill at any moment leaves either the old file
// or the new one whole, and no other file is touched. A replaced file keeps its
// attributes; a read-only one is refused, as writing it in place would be. Throws FileCreateError
// or WriteError; the target is then unchanged.
void ReplaceWith(const std::string& path, std::string_view data);

// An existing file's path in the ANSI code page: the path itself when it
// survives the round trip through the code page exactly; otherwise its short
// (8.3) form when the volume keeps one and that survives; otherwise "" (the
// file cannot be named in the code page at all).
std::string AnsiPath(const std::wstring& path);

// The executable's full path as the system reports the module's file name.
std::string ModulePath();

}  // namespace files
