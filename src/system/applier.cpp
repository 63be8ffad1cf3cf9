#include "system/applier.h"

#include "platform/files.h"
#include "platform/picture_decode.h"
#include "platform/registry.h"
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

bool SetThroughSystem(const std::string& bmp) {
  std::string copy = bmp;
  return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, copy.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

// Every missing folder on the way to `path`'s folder.
void CreateFoldersFor(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryW(WidePath(path.substr(0, at)).c_str(), nullptr);
}

// What the component itself does for a picture that is not a bitmap: decode it,
// write it as a bitmap and hand that to the system. A stretched picture only
// needs to cover the screen, so a large JPEG is reduced on the way.
bool ThroughSystem(const std::string& path, int style, const std::string& bitmap_path) {
  picture::Format format = picture::FormatOf(path);
  if (format == picture::Format::kBmp) return SetThroughSystem(path);
  if (format != picture::Format::kJpeg && format != picture::Format::kGif) return false;
  picture::Decoded decoded;
  std::string error;
  picture::CoverFor screen;
  if (style == 2)
    screen = [](picture::Size) {
      return picture::Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    };
  if (!picture::Decode(format, files::ReadAll(path), screen, decoded, error)) return false;
  CreateFoldersFor(bitmap_path);
  files::ReplaceWith(bitmap_path, picture::EncodeBmp24(decoded.pixels));
  return SetThroughSystem(bitmap_path);
}

}  // namespace

bool ApplyWallpaper(const std::string& path, int style, const std::string& bitmap_path) {
  if (!files::FileExists(path)) return false;
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey("Control Panel\\Desktop", true)) return false;
    reg.WriteString("TileWallpaper", "0");
    reg.WriteString("WallpaperStyle", "0");
    if (style == 1) reg.WriteString("TileWallpaper", "1");
    if (style == 2) reg.WriteString("WallpaperStyle", "2");
    reg.CloseKey();
    return ThroughActiveDesktop(path) || ThroughSystem(path, style, bitmap_path);
  } catch (...) {
    return false;
  }
}
