// The desktop's per-monitor wallpaper (Windows 8 and later), declared here up to
// the methods the program calls: the system headers declare it only for builds
// that require Windows 8, and this program runs on Windows 7 as well, where
// creating it fails and the caller goes another way.
#pragma once
#include "platform/win.h"

#include <unknwn.h>

inline constexpr GUID kClsidDesktopWallpaper = {
    0xc2cf3110, 0x460e, 0x4fc1, {0xb9, 0xd0, 0x8a, 0x1c, 0x0c, 0x9c, 0xc4, 0xbd}};
inline constexpr GUID kIidDesktopWallpaper = {
    0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

// DESKTOP_WALLPAPER_POSITION's values.
enum class WallpaperPosition : int {
  kCenter = 0,
  kTile = 1,
  kStretch = 2,
  kFit = 3,
  kFill = 4,
  kSpan = 5
};

struct IDesktopWallpaperFirst : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitor, LPCWSTR path) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR monitor, LPWSTR* path) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* monitor) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR monitor, RECT* rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF colour) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF* colour) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPosition(int position) = 0;
  // Further methods (position, slideshow) are never called.
};
