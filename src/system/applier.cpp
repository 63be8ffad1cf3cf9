#include "system/applier.h"

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win.h"

#include <wininet.h>
#include <shlobj.h>

namespace {

constexpr GUID kClsidActiveDesktop = {
    0x75048700, 0xef1f, 0x11d0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};
constexpr GUID kIidActiveDesktop = {
    0xf490eb00, 0x1240, 0x11d1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};
constexpr DWORD kApplyAllForce = 15;  // save, regenerate HTML, refresh, force
constexpr DWORD kInprocOrLocal = 5;

template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
};

// True when the component took the wallpaper; false when it is missing or refused.
bool ThroughActiveDesktop(const std::string& path) {
  ComPtr<IUnknown> unknown;
  if (FAILED(CoCreateInstance(kClsidActiveDesktop, nullptr, kInprocOrLocal, IID_IUnknown,
                              reinterpret_cast<void**>(&unknown.p))))
    return false;
  ComPtr<IActiveDesktop> desktop;
  if (FAILED(unknown.p->QueryInterface(kIidActiveDesktop, reinterpret_cast<void**>(&desktop.p))))
    return false;
  std::wstring wide = WidePath(path);
  HRESULT set = desktop.p->SetWallpaper(wide.c_str(), 0);
  HRESULT apply = desktop.p->ApplyChanges(kApplyAllForce);
  return SUCCEEDED(set) && SUCCEEDED(apply);
}

// What the component itself does for a bitmap: the system call with the file.
bool ThroughSystem(const std::string& path) {
  if (text::UpperCaseCyr(text::ExtractFileExt(path)) != ".BMP") return false;
  std::string copy = path;
  return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, copy.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

}  // namespace

bool ApplyWallpaper(const std::string& path, int style) {
  if (!files::FileExists(path)) return false;
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey("Control Panel\\Desktop", true)) return false;
    reg.WriteString("TileWallpaper", "0");
    reg.WriteString("WallpaperStyle", "0");
    if (style == 1) reg.WriteString("TileWallpaper", "1");
    if (style == 2) reg.WriteString("WallpaperStyle", "2");
    reg.CloseKey();
    return ThroughActiveDesktop(path) || ThroughSystem(path);
  } catch (...) {
    return false;
  }
}
