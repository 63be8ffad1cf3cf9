// The options of the additions, from the [Extras] section of the settings
// file: read at start-up, and written, key by key, only by the options window.
// Portable.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture/decode.h"

class IniText;

namespace extras {

inline constexpr char kSection[] = "Extras";

// A key combination as RegisterHotKey takes it: modifier flags and a virtual key.
struct HotKey {
  unsigned modifiers = 0;
  unsigned key = 0;
  bool operator==(const HotKey&) const = default;
};
// The modifier flags' values (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN).
inline constexpr unsigned kAlt = 1, kControl = 2, kShift = 4, kWin = 8;
// The keys' values (VK_LEFT, VK_RIGHT, VK_DOWN).
inline constexpr unsigned kLeft = 0x25, kRight = 0x27, kDown = 0x28;

// "Ctrl+Alt+Shift+Right": modifiers (Ctrl or Control, Alt, Shift, Win) and one
// key (a letter, a digit, F1 to F24, an arrow, Space, Home, End, PageUp,
// PageDown, Insert, Delete, Pause, Num0 to Num9), joined by "+", in any letter
// case, blanks allowed around the parts. At least one of Ctrl, Alt and Win is
// required: a global combination without one would take a key or a capital
// letter away from every other program. Nothing for anything else.
std::optional<HotKey> ParseHotKey(std::string_view text);
// The combination as ParseHotKey reads it back ("Ctrl+Alt+Shift+Right"); ""
// for a key it has no name for.
std::string HotKeyText(const HotKey& k);

// What the third placement ("Растянуть") does: stretch to the screen, fill it
// keeping the proportions (the overflow cropped), or fit the whole picture
// keeping them (bars beside it).
enum class Stretch { kStretch, kFill, kFit, kSpan };

struct Options {
  bool reapply = true;  // put the wallpaper back after the system changed the desktop
  Stretch stretch = Stretch::kStretch;
  bool folders = false;           // a dropped folder adds the pictures inside it
  bool shuffle = false;           // ticks and Next in a random order
  bool each_monitor = false;      // a picture of its own on every monitor
  picture::ExtraFormats formats;  // PNG, WebP, HEIF and AVIF taken like the other pictures
  bool upright = true;            // photos turned as their EXIF Orientation says
  // When a tick changes nothing: while a full-screen program is in front, while
  // the computer runs on battery.
  struct Pause {
    bool full_screen = false;
    bool battery = false;
    bool operator==(const Pause&) const = default;
  } pause;
  // Folders whose pictures the list takes in, at start-up and as they come
  // and go, as the settings file spells them; in UTF-8 where the file is
  // Unicode, else in the code page.
  std::vector<std::string> watch;
  bool watch_utf8 = false;
  // Where the user is, for the pictures that follow the sun: latitude and
  // longitude in degrees, north and east positive; none where not given.
  struct Place {
    double latitude = 0, longitude = 0;
    bool operator==(const Place&) const = default;
  };
  std::optional<Place> location;
  bool hotkeys = true;
  HotKey next{kControl | kAlt | kShift, kRight};
  HotKey prev{kControl | kAlt | kShift, kLeft};
  HotKey start_stop{kControl | kAlt | kShift, kDown};
};

// The section's values over the defaults: `Reapply`, `Hotkeys` and `Exif` are off for
// "0" (or "no", "off", "false"), `Folders` and `Shuffle` on for "1" (or
// "yes", "on", "true"); `Stretch` is "stretch", "fill" or "fit" in any
// letter case (or "span": one picture across all monitors); `Watch` is folders separated by "|"
// (which no path holds), blanks around each dropped; `Monitors` is "one" or "each"; `Formats` names
// any of "png", "webp", "heic" and "avif", `Pause` "fullscreen", "battery" or both, separated by
// commas; `Location` is latitude and longitude separated by a comma
// ("55.75,37.62"); a value or combination that cannot be read keeps its default.
Options Read(const IniText& ini);

// "55.75,37.62" as a place: two decimal numbers with a point, separated by a
// comma, blanks allowed around them; the latitude within +-90, the longitude
// within +-180.
std::optional<Options::Place> ParsePlace(std::string_view text);
// The place as ParsePlace reads it back, to the hundred-thousandth of a degree.
std::string PlaceText(const Options::Place& place);

// A watched folder as the section holds it: the blanks around it dropped, and
// its trailing separators ("C:\Pictures\" is "C:\Pictures"; a drive's root
// keeps its backslash).
std::string FolderForm(std::string_view folder);

// A key of the section and the value that Read reads back to an option's value.
struct Change {
  std::string key, value;
  bool operator==(const Change&) const = default;
};
// The keys whose options differ between `before` and `after`, with `after`'s
// values; only these are written, so every other line of the file (a value
// that could not be read among them) stays as it was. The watched folders
// are in `after`'s form (UTF-8 where `watch_utf8`).
std::vector<Change> Changes(const Options& before, const Options& after);

// Whether the hotkeys differ: their switch or a combination.
inline bool KeysDiffer(const Options& a, const Options& b) {
  return a.hotkeys != b.hotkeys || a.next != b.next || a.prev != b.prev ||
         a.start_stop != b.start_stop;
}

// The picture dialog's filter: the program's own, with the formats turned on
// added to its first choice.
std::string PictureFilter(const picture::ExtraFormats& formats);

}  // namespace extras
