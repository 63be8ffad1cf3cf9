// Makes one picture file (or HTML page) the desktop wallpaper.
#pragma once
#include <string>

#include <vector>

#include "core/extras.h"
#include "core/monitors.h"

// Hands a bitmap to the system's painter, kept for the next logon.
bool SetThroughSystem(const std::string& bmp);

// Writes the placement to the registry (style 1 tiled, 2 stretched, any other
// value centred), then hands the path to the Active Desktop component. When the
// component is missing or refuses, the picture goes through SystemParametersInfo
// instead, whose painter only centres or tiles: a bitmap to be centred or tiled
// as it is; a JPEG or GIF, and any stretched picture scaled to the primary
// screen (its real pixels, whatever the display's scaling), as a 24-bit
// bitmap at `bitmap_path` (its folder created when missing, but only below a
// folder named by a full path: nothing is written anywhere else); a page has
// no such way. A path past MAX_PATH, which neither takes, goes as its short
// form, or where even that is too long, as the bitmap.
// True only when one of the two accepted the wallpaper.
// The additions (off by default): `options.stretch` makes style 2 fill or fit
// the screen instead: WallpaperStyle "10" or "6", and a bitmap composed so
// where the component is missing; `options.formats` lets a PNG or WebP be
// converted too, its transparent parts laid over the desktop's colour, and a
// HEIF or AVIF picture, which is never handed to the component;
// `options.upright` turns a photo as its EXIF Orientation tag says, and such a
// photo is converted rather than handed to the component, which would not.
// `prepared`, where not empty, is the bitmap PrepareWallpaper made of this
// picture in this placement: the system is handed it, with no decoding now.
// `handed` tells how the change went: through the component, or the bitmap
// the system's painter got where the program converted ("" where none).
struct Handed {
  bool component = false;
  std::string bitmap;
};
bool ApplyWallpaper(const std::string& path, int style, const std::string& bitmap_path,
                    const extras::Options& options = {}, const std::string& prepared = "",
                    Handed* handed = nullptr);

// The bitmap ApplyWallpaper would hand the system for `path`, made ahead into
// `file`. False, where the picture would go as it is (a bitmap the painter
// shows unchanged) or cannot be read: then there is nothing to prepare.
bool PrepareWallpaper(const std::string& path, int style, const std::string& file,
                      const extras::Options& options);

// A picture of its own on every monitor: `paths[i]` on `layout[i]`, each in
// the placement `style` and `options.stretch` say. Through the desktop's
// per-monitor wallpaper where the system has it (and no photo there asks to be
// turned: see ApplyWallpaper); else composed into one bitmap
// of the virtual screen at `bitmap_path` that the system tiles from the primary
// monitor's corner, or, where `prepared` is not empty, the bitmap
// PreparePerMonitor made of the same. False, touching nothing, when a picture
// cannot be read. `handed` as for ApplyWallpaper.
bool ApplyPerMonitor(const std::vector<monitors::Monitor>& layout,
                     const std::vector<std::string>& paths, int style,
                     const std::string& bitmap_path, const extras::Options& options,
                     const std::string& prepared = "", Handed* handed = nullptr);

// The bitmap ApplyPerMonitor would compose, made ahead into `file`.
bool PreparePerMonitor(const std::vector<monitors::Monitor>& layout,
                       const std::vector<std::string>& paths, int style, const std::string& file,
                       const extras::Options& options);

// One picture across every monitor (`Stretch=span`): scaled to cover the
// rectangle bounding them, its middle kept, each monitor showing its part
// (what no monitor shows is not shown). Through the desktop's per-monitor
// wallpaper, spanned (WallpaperStyle "22"), where the system has it and the
// photo needs no turn; else composed into one bitmap of the virtual screen at
// `bitmap_path` (or `prepared`, made by PrepareSpanned) that the system tiles
// from the primary monitor's corner. `handed` as for ApplyWallpaper.
bool ApplySpanned(const std::vector<monitors::Monitor>& layout, const std::string& path,
                  const std::string& bitmap_path, const extras::Options& options,
                  const std::string& prepared = "", Handed* handed = nullptr);
bool PrepareSpanned(const std::vector<monitors::Monitor>& layout, const std::string& path,
                    const std::string& file, const extras::Options& options);
