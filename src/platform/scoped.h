// Owners of Windows handles and COM pointers: each is released exactly once, by
// its owner's destructor, on every path out of the scope, exceptions included.
#pragma once
#include <utility>

#include "platform/libraries.h"
#include "platform/win.h"

#include <unknwn.h>

// A handle of type T, valid when Traits::Valid says so, given back with
// Traits::Close. Movable, not copyable.
template <class T, class Traits>
class Scoped {
 public:
  Scoped() = default;
  explicit Scoped(T h) : h_(h) {}
  ~Scoped() { Reset(); }
  Scoped(Scoped&& other) noexcept : h_(other.Release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

  T Get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }
  T Release() { return std::exchange(h_, T{}); }
  void Reset(T h = T{}) {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }

 private:
  T h_{};
};

namespace scoped_traits {
struct KernelHandle {
  // Creation functions answer failure with one or the other.
  static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindHandle {
  static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
template <class G>
struct GdiObject {
  static bool Valid(G h) { return h != nullptr; }
  static void Close(G h) { DeleteObject(h); }
};
struct MemoryDc {
  static bool Valid(HDC h) { return h != nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};
struct Icon {
  static bool Valid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { DestroyIcon(h); }
};
struct Menu {
  static bool Valid(HMENU h) { return h != nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};
struct ImageList {
  static bool Valid(HIMAGELIST h) { return h != nullptr; }
  static void Close(HIMAGELIST h) { comctl::ImageList_Destroy(h); }
};
struct Metafile {
  static bool Valid(HENHMETAFILE h) { return h != nullptr; }
  static void Close(HENHMETAFILE h) { DeleteEnhMetaFile(h); }
};
struct RegistryKey {
  static bool Valid(HKEY h) { return h != nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct Drop {
  static bool Valid(HDROP h) { return h != nullptr; }
  static void Close(HDROP h) { DragFinish(h); }
};
}  // namespace scoped_traits

using ScopedHandle = Scoped<HANDLE, scoped_traits::KernelHandle>;
using ScopedFind = Scoped<HANDLE, scoped_traits::FindHandle>;
template <class G>
using GdiObject = Scoped<G, scoped_traits::GdiObject<G>>;
using ScopedFont = GdiObject<HFONT>;
using ScopedBitmap = GdiObject<HBITMAP>;
using ScopedBrush = GdiObject<HBRUSH>;
using MemoryDC = Scoped<HDC, scoped_traits::MemoryDc>;
using ScopedIcon = Scoped<HICON, scoped_traits::Icon>;
using ScopedMenu = Scoped<HMENU, scoped_traits::Menu>;
using ScopedImageList = Scoped<HIMAGELIST, scoped_traits::ImageList>;
using ScopedMetafile = Scoped<HENHMETAFILE, scoped_traits::Metafile>;
using ScopedKey = Scoped<HKEY, scoped_traits::RegistryKey>;
using ScopedDrop = Scoped<HDROP, scoped_traits::Drop>;

// A memory device context compatible with `dc` (the screen's for none).
inline MemoryDC CompatibleDC(HDC dc) {
  return MemoryDC(CreateCompatibleDC(dc));
}

// A window's device context (its client area, or the whole window with the
// frame), given back to the window.
class WindowDC {
 public:
  explicit WindowDC(HWND window, bool whole_window = false)
      : window_(window), dc_(whole_window ? GetWindowDC(window) : GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A window's painting between BeginPaint and EndPaint.
class PaintDC {
 public:
  explicit PaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
  ~PaintDC() { EndPaint(window_, &ps_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// An object selected into a device context, and the one it replaced put back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A COM interface pointer holding one reference.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For a function that hands out a new reference: the old one is dropped first.
  I** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  I* p_ = nullptr;
};
