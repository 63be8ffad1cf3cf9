#include "system/applier.h"

#include "system/monitor_layout.h"

#include "platform/desktop_wallpaper.h"
#include "platform/files.h"
#include "platform/picture_file.h"
#include "core/picture/bmp.h"
#include "core/picture/decode.h"
#include "core/placement.h"
#include "platform/registry.h"
#include "platform/scoped.h"
#include "platform/win.h"

#include <algorithm>
#include <functional>
#include <cwctype>

#include <wininet.h>
#include <shlobj.h>

namespace {

constexpr GUID kClsidActiveDesktop = {
    0x75048700, 0xef1f, 0x11d0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};
constexpr GUID kIidActiveDesktop = {
    0xf490eb00, 0x1240, 0x11d1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};
constexpr DWORD kApplyAllForce = 15;  // save, regenerate HTML, refresh, force
constexpr DWORD kInprocOrLocal = 5;

// Each monitor its picture through the desktop's own per-monitor wallpaper
// (Windows 8 and later), matched by rectangle, and the placement for all of
// them. False where it is missing, refuses, or a path is too long for it.
bool ThroughDesktopWallpaper(const std::vector<monitors::Monitor>& layout,
                             const std::vector<std::string>& paths, WallpaperPosition position) {
  ComPtr<IDesktopWallpaperFirst> desktop;
  if (FAILED(CoCreateInstance(kClsidDesktopWallpaper, nullptr, CLSCTX_ALL, kIidDesktopWallpaper,
                              desktop.PutVoid())))
    return false;
  std::vector<std::wstring> wide;
  for (const std::string& path : paths) {
    const std::string shown = files::MaxPathForm(path);
    if (shown.empty()) return false;
    wide.push_back(WidePath(shown));
  }
  UINT count = 0;
  if (FAILED(desktop->GetMonitorDevicePathCount(&count))) return false;
  bool any = false;
  for (UINT i = 0; i < count; ++i) {
    LPWSTR id = nullptr;
    if (FAILED(desktop->GetMonitorDevicePathAt(i, &id)) || !id) continue;
    RECT r;
    // An inactive monitor has no rectangle (S_FALSE) and takes nothing.
    if (desktop->GetMonitorRECT(id, &r) == S_OK) {
      for (size_t k = 0; k < layout.size(); ++k) {
        const picture::Rect& m = layout[k].rect;
        if (m == picture::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}) {
          if (FAILED(desktop->SetWallpaper(id, wide[k].c_str()))) {
            CoTaskMemFree(id);
            return false;
          }
          any = true;
          break;
        }
      }
    }
    CoTaskMemFree(id);
  }
  return any && SUCCEEDED(desktop->SetPosition(static_cast<int>(position)));
}

// True when the component took the wallpaper; false when it is missing or refused.
bool ThroughActiveDesktop(const std::string& path) {
  ComPtr<IUnknown> unknown;
  if (FAILED(CoCreateInstance(kClsidActiveDesktop, nullptr, kInprocOrLocal, IID_IUnknown,
                              unknown.PutVoid())))
    return false;
  ComPtr<IActiveDesktop> desktop;
  if (FAILED(unknown->QueryInterface(kIidActiveDesktop, desktop.PutVoid()))) return false;
  std::wstring wide = WidePath(path);
  HRESULT set = desktop->SetWallpaper(wide.c_str(), 0);
  HRESULT apply = desktop->ApplyChanges(kApplyAllForce);
  return SUCCEEDED(set) && SUCCEEDED(apply);
}

// The folder of the converted bitmap, with every missing folder on the way,
// provided it lies below a folder named by a full path that is not a drive's root.
// Without the user's Local AppData folder the path reads "\Microsoft\..." and
// would land at the root of the current drive.
bool PrepareFolderOf(const std::string& path) {
  const std::wstring w = WidePath(path);
  const bool drive = w.size() > 2 && iswalpha(w[0]) && w[1] == L':' && w[2] == L'\\';
  const bool unc = w.rfind(L"\\\\", 0) == 0;
  const size_t folder_end = w.find_last_of(L'\\');
  if (!(drive || unc) || folder_end == std::wstring::npos) return false;
  const size_t parent_end = w.find_last_of(L'\\', folder_end - 1);
  if (parent_end == std::wstring::npos || parent_end <= 2) return false;
  for (size_t at = w.find(L'\\', 3); at != std::wstring::npos && at <= folder_end;
       at = w.find(L'\\', at + 1))
    CreateDirectoryW(w.substr(0, at).c_str(), nullptr);
  const DWORD a = GetFileAttributesW(w.substr(0, folder_end).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

picture::Background DesktopBackground() {
  const COLORREF colour = GetSysColor(COLOR_DESKTOP);
  return {{GetBValue(colour), GetGValue(colour), GetRValue(colour)}};
}

// A picture of a format the program decodes, as much of it as `cover` and
// `crop` ask; transparent parts over `behind` (a GIF's stay white, as they
// always have). False with no reason for a bitmap only the system reads.
// A photo turned as its EXIF block says where `upright`.
bool DecodeFile(PictureFile& file, const picture::CoverFor& cover, const picture::CropFor& crop,
                const picture::Background& behind, bool upright, picture::Decoded& out,
                std::string& error) {
  return file.Decode(cover, crop, false,
                     file.Format() == picture::Format::kGif ? picture::Background{} : behind,
                     upright, out, error);
}

// A picture the desktop would show other than the program does, so the
// program converts it itself: a photo whose EXIF block asks for a turn, which
// the desktop's own painter does not make; and HEIF or AVIF, which Windows
// shows only with codecs a user may not have (the HEVC one is sold), and
// without them takes the path yet shows nothing.
bool OnlyConverted(PictureFile& file, const extras::Options& options) {
  return picture::Heif(file.Format()) || (options.upright && file.Orientation() != 1);
}

// One picture across every monitor through the desktop's per-monitor
// wallpaper: the same path for all of them, spanned.
bool ThroughDesktopSpan(const std::string& path) {
  ComPtr<IDesktopWallpaperFirst> desktop;
  if (FAILED(CoCreateInstance(kClsidDesktopWallpaper, nullptr, CLSCTX_ALL, kIidDesktopWallpaper,
                              desktop.PutVoid())))
    return false;
  const std::string shown = files::MaxPathForm(path);
  return !shown.empty() && SUCCEEDED(desktop->SetWallpaper(nullptr, WidePath(shown).c_str())) &&
         SUCCEEDED(desktop->SetPosition(static_cast<int>(WallpaperPosition::kSpan)));
}

// What the component itself does when it is missing: the picture goes to the
// system as a bitmap, and the system's painter centres or tiles it (the
// placement values say which) but never stretches it. Wine's painter does not
// centre a bitmap larger than the screen either: it puts its corner at the
// screen's. So a bitmap that is tiled, or centred and no larger than the
// screen, goes as it is; any other picture as a bitmap of what the screen
// shows of it: a centred one larger than the screen as the screen's share of
// its middle, a tiled one larger than the screen as the corner the tiles start
// from, and a stretched, filled or fitted one as a bitmap of the primary
// screen's size (the bars of a fit in the desktop's colour). A PNG or WebP,
// where `options.formats` turns it on, goes as a JPEG does, laid over the
// desktop's colour; a photo is turned as its EXIF block says where
// `options.upright`.
// `desktop` is the path the system can be handed, or "" when there is none: then
// even a bitmap goes converted.
enum class Painted { kAsIs, kConverted, kFailed };
Painted Converted(PictureFile& file, const std::string& desktop, place::Placement placement,
                  const extras::Options& options, picture::Pixels& out) {
  using picture::Format;
  using place::Placement;
  const Format format = file.Format();
  const bool centred = placement == Placement::kCentred,
             stretched = !centred && placement != Placement::kTiled;
  const picture::Size screen = PrimaryPixels();
  auto larger = [screen](picture::Size s) {
    return s.width > screen.width || s.height > screen.height;
  };
  // A bitmap whose headers are refused (one that holds less than they say) is
  // no picture to hand on: the decode below says why.
  const picture::Size bitmap = format == Format::kBmp ? file.BitmapSize() : picture::Size{};
  if (bitmap != picture::Size{} && !desktop.empty() && !stretched && !(centred && larger(bitmap)))
    return Painted::kAsIs;
  if (!picture::Decodable(format)) return Painted::kFailed;
  // Only what the screen shows is decoded: the middle of a centred picture,
  // the corner a tiled one starts from, a stretched one reduced to cover the
  // screen. With more than one monitor the others show more of the tiles, so
  // a tiled picture is then decoded whole.
  const picture::CropFor crop = placement == Placement::kTiled && GetSystemMetrics(SM_CMONITORS) > 1
                                    ? nullptr
                                    : place::CropFor(placement, screen);
  const picture::Background behind = DesktopBackground();
  picture::Decoded decoded;
  std::string error;
  if (!DecodeFile(file, place::CoverFor(placement, screen), crop, behind, options.upright, decoded,
                  error)) {
    // A run-length bitmap is not read here: it goes as it is.
    return format == Format::kBmp && error.empty() && !desktop.empty() ? Painted::kAsIs
                                                                       : Painted::kFailed;
  }
  // The system's painter centres and tiles; the rest is drawn here.
  out = stretched ? place::Placed(decoded.pixels, screen, placement, behind.bgr)
                  : std::move(decoded.pixels);
  return out.data.empty() ? Painted::kFailed : Painted::kConverted;
}

bool WriteBitmap(const std::string& file, const picture::Pixels& pixels) {
  if (!PrepareFolderOf(file)) return false;
  files::ReplaceWith(file, picture::EncodeBmp24(pixels));
  return true;
}

bool ThroughSystem(PictureFile& file, const std::string& desktop, place::Placement placement,
                   const extras::Options& options, const std::string& bitmap_path,
                   std::string& written) {
  picture::Pixels pixels;
  switch (Converted(file, desktop, placement, options, pixels)) {
    case Painted::kAsIs:
      return SetThroughSystem(desktop);
    case Painted::kConverted:
      if (!WriteBitmap(bitmap_path, pixels)) return false;
      written = bitmap_path;
      return SetThroughSystem(bitmap_path);
    case Painted::kFailed:
      break;
  }
  return false;
}

// The desktop's own placement values, read by the system's painter.
bool WriteDesktopValues(place::DesktopValues values) {
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKey("Control Panel\\Desktop", true)) return false;
  reg.WriteString("TileWallpaper", values.tile);
  reg.WriteString("WallpaperStyle", values.style);
  reg.CloseKey();
  return true;
}

}  // namespace

bool SetThroughSystem(const std::string& bmp) {
  std::string copy = bmp;
  return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, copy.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

bool ApplyWallpaper(const std::string& path, int style, const std::string& bitmap_path,
                    const extras::Options& options, const std::string& prepared, Handed* handed) {
  Handed ignored;
  Handed& out = handed ? *handed : ignored;
  out = {};
  if (!files::FileExists(path)) return false;
  try {
    const place::Placement placement = place::PlacementOf(style, options.stretch);
    if (!WriteDesktopValues(place::ValuesOf(placement))) return false;
    // The desktop takes no path past MAX_PATH; the list keeps the path as given.
    const std::string desktop = files::MaxPathForm(path);
    PictureFile file(path, options.formats);
    if (!desktop.empty() && !OnlyConverted(file, options) && ThroughActiveDesktop(desktop))
      return out.component = true;
    if (!prepared.empty()) {
      out.bitmap = prepared;
      return SetThroughSystem(prepared);
    }
    return ThroughSystem(file, desktop, placement, options, bitmap_path, out.bitmap);
  } catch (...) {
    return false;
  }
}

bool PrepareWallpaper(const std::string& path, int style, const std::string& file,
                      const extras::Options& options) {
  try {
    const std::string desktop = files::MaxPathForm(path);
    PictureFile picture(path, options.formats);
    picture::Pixels pixels;
    return Converted(picture, desktop, place::PlacementOf(style, options.stretch), options,
                     pixels) == Painted::kConverted &&
           WriteBitmap(file, pixels);
  } catch (...) {
    return false;
  }
}

namespace {
std::vector<PictureFile> PicturesOf(const std::vector<std::string>& paths,
                                    const extras::Options& options) {
  std::vector<PictureFile> pictures;
  for (const std::string& path : paths) pictures.emplace_back(path, options.formats);
  return pictures;
}

// The bitmap of the virtual screen with `pictures[i]` on `layout[i]`, written to
// `file`, that the system tiles from the primary monitor's corner.
bool ComposePerMonitor(const std::vector<monitors::Monitor>& layout,
                       std::vector<PictureFile>& pictures, place::Placement placement,
                       const extras::Options& options, const std::string& file) {
  if (layout.empty() || layout.size() != pictures.size()) return false;
  const picture::Background behind = DesktopBackground();
  std::vector<picture::Pixels> shown;
  for (size_t i = 0; i < layout.size(); ++i) {
    const picture::Size screen{layout[i].rect.width, layout[i].rect.height};
    const picture::CropFor crop = place::CropFor(placement, screen);
    const picture::CoverFor cover = place::CoverFor(placement, screen);
    picture::Decoded decoded;
    std::string error;
    if (!picture::Decodable(pictures[i].Format()) ||
        !DecodeFile(pictures[i], cover, crop, behind, options.upright, decoded, error))
      return false;
    shown.push_back(place::Placed(decoded.pixels, screen, placement, behind.bgr));
    if (shown.back().data.empty()) return false;
  }
  const picture::Pixels screen = monitors::VirtualScreen(layout, shown, behind.bgr);
  return !screen.data.empty() && WriteBitmap(file, screen);
}

// The bitmap of the virtual screen with one picture spanning every monitor,
// written to `file`, that the system tiles from the primary monitor's corner.
bool ComposeSpanned(const std::vector<monitors::Monitor>& layout, PictureFile& picture,
                    const extras::Options& options, const std::string& file) {
  const picture::Rect bounds = monitors::Bounds(layout);
  const picture::Background behind = DesktopBackground();
  picture::Decoded decoded;
  std::string error;
  if (layout.empty() || !picture::Decodable(picture.Format()) ||
      !DecodeFile(picture, place::CoverFor(place::Placement::kFill, {bounds.width, bounds.height}),
                  nullptr, behind, options.upright, decoded, error))
    return false;
  const picture::Pixels screen = monitors::VirtualScreen(
      layout, monitors::SpannedParts(decoded.pixels, layout, behind.bgr), behind.bgr);
  return !screen.data.empty() && WriteBitmap(file, screen);
}

// The virtual screen's bitmap handed to the system, which tiles it from the
// primary monitor's corner: `prepared`, or what `compose` writes to
// `bitmap_path` now.
bool HandVirtualScreen(const std::string& prepared, const std::string& bitmap_path,
                       const std::function<bool(const std::string&)>& compose, Handed& out) {
  const std::string& file = prepared.empty() ? bitmap_path : prepared;
  if (prepared.empty() && !compose(file)) return false;
  out.bitmap = file;
  return WriteDesktopValues(place::ValuesOf(place::Placement::kTiled)) && SetThroughSystem(file);
}
}  // namespace

bool PrepareSpanned(const std::vector<monitors::Monitor>& layout, const std::string& path,
                    const std::string& file, const extras::Options& options) {
  try {
    PictureFile picture(path, options.formats);
    return ComposeSpanned(layout, picture, options, file);
  } catch (...) {
    return false;
  }
}

bool ApplySpanned(const std::vector<monitors::Monitor>& layout, const std::string& path,
                  const std::string& bitmap_path, const extras::Options& options,
                  const std::string& prepared, Handed* handed) {
  Handed ignored;
  Handed& out = handed ? *handed : ignored;
  out = {};
  if (layout.empty() || !files::FileExists(path)) return false;
  try {
    PictureFile picture(path, options.formats);
    if (!OnlyConverted(picture, options) && WriteDesktopValues(place::kSpanValues) &&
        ThroughDesktopSpan(path))
      return out.component = true;
    return HandVirtualScreen(
        prepared, bitmap_path,
        [&](const std::string& file) { return ComposeSpanned(layout, picture, options, file); },
        out);
  } catch (...) {
    return false;
  }
}

bool PreparePerMonitor(const std::vector<monitors::Monitor>& layout,
                       const std::vector<std::string>& paths, int style, const std::string& file,
                       const extras::Options& options) {
  try {
    std::vector<PictureFile> pictures = PicturesOf(paths, options);
    return ComposePerMonitor(layout, pictures, place::PlacementOf(style, options.stretch), options,
                             file);
  } catch (...) {
    return false;
  }
}

bool ApplyPerMonitor(const std::vector<monitors::Monitor>& layout,
                     const std::vector<std::string>& paths, int style,
                     const std::string& bitmap_path, const extras::Options& options,
                     const std::string& prepared, Handed* handed) {
  using place::Placement;
  Handed ignored;
  Handed& out = handed ? *handed : ignored;
  out = {};
  if (layout.empty() || layout.size() != paths.size()) return false;
  const Placement placement = place::PlacementOf(style, options.stretch);
  const WallpaperPosition position = placement == Placement::kCentred ? WallpaperPosition::kCenter
                                     : placement == Placement::kTiled ? WallpaperPosition::kTile
                                     : placement == Placement::kFill  ? WallpaperPosition::kFill
                                     : placement == Placement::kFit   ? WallpaperPosition::kFit
                                                                      : WallpaperPosition::kStretch;
  try {
    std::vector<PictureFile> pictures = PicturesOf(paths, options);
    const bool converted = std::any_of(pictures.begin(), pictures.end(), [&](PictureFile& picture) {
      return OnlyConverted(picture, options);
    });
    if (!converted && ThroughDesktopWallpaper(layout, paths, position)) return out.component = true;
    return HandVirtualScreen(
        prepared, bitmap_path,
        [&](const std::string& file) {
          return ComposePerMonitor(layout, pictures, placement, options, file);
        },
        out);
  } catch (...) {
    return false;
  }
}
