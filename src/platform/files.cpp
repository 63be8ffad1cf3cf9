#include "platform/files.h"

#include <cstdio>

#include "platform/errors.h"
#include "platform/win.h"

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
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE v) : h(v) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

std::string Quoted(const char* fmt, const std::string& path, DWORD err) {
  std::string msg = fmt;
  msg += " \"" + path + "\". " + SystemErrorText(err);
  return msg;
}
}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadAll(const std::string& path) {
  Handle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.h == INVALID_HANDLE_VALUE)
    throw FileOpenError(Quoted("Cannot open file", path, GetLastError()));
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f.h, buf, sizeof buf, &got, nullptr))
      throw FileOpenError(Quoted("Cannot open file", path, GetLastError()));
    if (got == 0) break;
    data.append(buf, got);
  }
  return data;
}

void ReplaceWith(const std::string& path, std::string_view data) {
  const std::string tmp = path + ".new";
  {
    Handle f(CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.h == INVALID_HANDLE_VALUE)
      throw FileCreateError(Quoted("Cannot create file", path, GetLastError()));
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
      DWORD put = 0;
      ok = WriteFile(f.h, data.data() + done, chunk, &put, nullptr) && put == chunk;
      done += put;
    }
    ok = ok && FlushFileBuffers(f.h);
    if (!ok) {
      CloseHandle(f.h);
      f.h = INVALID_HANDLE_VALUE;
      DeleteFileA(tmp.c_str());
      throw WriteError("Stream write error");
    }
  }
  if (!MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = GetLastError();
    DeleteFileA(tmp.c_str());
    throw FileCreateError(Quoted("Cannot create file", path, err));
  }
}

std::string ModulePath() {
  std::string buf(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace files
