/*
 * Translates between the text of a settings section and an Options value. Read starts from the
 * defaults and replaces what the section states in a form it understands; Changes compares two
 * Options and gives the key and text of each setting that differs, spelled so that Read can take
 * it in again. Both work from the same tables of names, whose order matters, and hot keys and
 * places each have a matching reader and writer. PictureFilter stands apart and builds a file
 * dialog's filter from the enabled formats.
 */
#include "core/extras.h"

#include <cmath>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

#include <cstdlib>
#include <span>

#include "core/ini_text.h"

namespace extras {

namespace {

// Trims as well as raising the case, and the callers lean on that: blanks around words, list parts
// and key names need no other handling. The cast to unsigned char is needed because toupper is
// undefined for negative values, which bytes above 127 can be.
std::string Upper(std::string_view s) {
  std::string r(initext::Trim(s));
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Serves both directions: KeyNamed compares the names without regard to case, KeyName writes them
// exactly as they stand here. An entry added here can be both read and written.
constexpr struct {
  const char* name;
  unsigned key;
} kNamedKeys[] = {
    {"Left", kLeft}, {"Up", 0x26},     {"Right", kRight},  {"Down", kDown},
    {"Space", 0x20}, {"PageUp", 0x21}, {"PageDown", 0x22}, {"End", 0x23},
    {"Home", 0x24},  {"Insert", 0x2D}, {"Delete", 0x2E},   {"Pause", 0x13},
};

// Expects a name already trimmed and in capitals, as ParseHotKey makes it with Upper; "a" would
// not be found.
std::optional<unsigned> KeyNamed(const std::string& name) {
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return static_cast<unsigned>(name[0]);  // the keys' codes are their characters
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    const int n = std::atoi(name.c_str() + 1);
    // Turning the number back into text refuses spellings atoi lets through: "F01" gives 1, but
    // "1" is not "01". F12 becomes 0x70 + 11 = 0x7B. A lone "F" was already taken as a letter
    // above.
    if (std::isdigit(static_cast<unsigned char>(name[1])) && n >= 1 && n <= 24 &&
        std::to_string(n) == name.substr(1))
      return 0x70u + static_cast<unsigned>(n - 1);
  }
  if (name.size() == 4 && name.rfind("NUM", 0) == 0 && name[3] >= '0' && name[3] <= '9')
    return 0x60u + static_cast<unsigned>(name[3] - '0');
  for (const auto& k : kNamedKeys)
    if (name == Upper(k.name)) return k.key;
  return std::nullopt;
}

// The reverse of KeyNamed, over the same ranges. A key with no name gives an empty string, which
// HotKeyText passes on.
std::string KeyName(unsigned key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key < 0x70 + 24) return "F" + std::to_string(key - 0x70 + 1);
  if (key >= 0x60 && key <= 0x69) return "Num" + std::to_string(key - 0x60);
  for (const auto& k : kNamedKeys)
    if (key == k.key) return k.name;
  return {};
}

// Off and On both answer false to an empty or unknown word. Read uses !Off for settings that are
// on unless refused and On for those that are off unless asked for, so a missing key falls to the
// right side.
bool Off(const std::string& value) {
  const std::string v = Upper(value);
  return v == "0" || v == "NO" || v == "OFF" || v == "FALSE";
}

bool On(const std::string& value) {
  const std::string v = Upper(value);
  return v == "1" || v == "YES" || v == "ON" || v == "TRUE";
}

// The words the section spells its choices in, as the options window writes
// them; read in any letter case.
constexpr const char* kFormatNames[] = {"png", "webp", "heic", "avif"};
// The position of a name is its bit in NameSet's result. Read tests those bits by number and
// Changes picks names by index, so a new order here must be carried into both.
constexpr const char* kPauseNames[] = {"fullscreen", "battery"};
constexpr const char* kStretchNames[] = {"stretch", "fill", "fit", "span"};  // as Stretch goes
constexpr const char* kMonitorNames[] = {"one", "each"};

// Names from `names` separated by commas, blanks allowed, in any letter case:
// bit i for names[i]. Nothing when a part is none of them.
std::optional<unsigned> NameSet(std::string_view value, std::span<const char* const> names) {
  unsigned set = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    // On the last part comma is npos, and substr stops at the end of the value.
    const std::string part = Upper(value.substr(start, comma - start));
    unsigned bit = 1;
    for (const char* name : names) {
      if (part == Upper(name)) break;
      bit <<= 1;
    }
    // When no name matched, bit has been shifted once for each name and lies just past the last.
    // With four names "webp, AVIF" gives 2 | 8 = 10. An empty part, as after a trailing comma or
    // in an empty value, matches nothing and refuses the whole value.
    if (bit >= 1u << names.size()) return std::nullopt;
    set |= bit;
    if (comma == std::string_view::npos) return set;
    start = comma + 1;
  }
}

}  // namespace

std::optional<HotKey> ParseHotKey(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t plus; (plus = text.find('+', start)) != std::string_view::npos; start = plus + 1)
    parts.push_back(Upper(text.substr(start, plus - start)));
  // What follows the last '+' is the key and the parts before it are modifiers. There is always at
  // least this one part, so back() below is valid even for empty text.
  parts.push_back(Upper(text.substr(start)));
  HotKey k;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& m = parts[i];
    unsigned flag = m == "CTRL" || m == "CONTROL" ? kControl
                    : m == "ALT"                  ? kAlt
                    : m == "SHIFT"                ? kShift
                    : m == "WIN"                  ? kWin
                                                  : 0;
    // An unknown modifier and one given twice are both refused: "Ctrl+Control+A" fails at its
    // second part.
    if (!flag || (k.modifiers & flag)) return std::nullopt;
    k.modifiers |= flag;
  }
  const std::optional<unsigned> key = KeyNamed(parts.back());
  // Shift alone is not enough: "Shift+A" is ordinary typing, and a hot key on it would take the
  // letter away from other programs.
  if (!key || !(k.modifiers & (kControl | kAlt | kWin))) return std::nullopt;
  k.key = *key;
  return k;
}

// Drops closing slashes so that one folder has one spelling: "C:\Pics\" becomes "C:\Pics". It
// stops at three characters to keep a drive's root, since "C:" without its slash means the current
// folder of that drive.
std::string FolderForm(std::string_view folder) {
  std::string form(initext::Trim(folder));
  while (form.size() > 3 && (form.back() == '\\' || form.back() == '/')) form.pop_back();
  return form;
}

Options Read(const IniText& ini) {
  Options o;
  // Read as the program's other options are: quotes dropped, missing as empty.
  auto value = [&](const char* key) { return ini.ReadString(kSection, key, ""); };
  o.reapply = !Off(value("Reapply"));
  o.hotkeys = !Off(value("Hotkeys"));
  o.upright = !Off(value("Exif"));
  o.folders = On(value("Folders"));
  o.shuffle = On(value("Shuffle"));
  // A value NameSet refuses leaves the default formats whole; no part of a list with a wrong word
  // in it is used.
  if (const auto formats = NameSet(value("Formats"), kFormatNames))
    o.formats = {.png = (*formats & 1) != 0,
                 .webp = (*formats & 2) != 0,
                 .heic = (*formats & 4) != 0,
                 .avif = (*formats & 8) != 0};
  if (const auto pause = NameSet(value("Pause"), kPauseNames))
    o.pause = {.full_screen = (*pause & 1) != 0, .battery = (*pause & 2) != 0};
  const std::string watch = value("Watch");
  // Runs once more when start equals the size, which handles the last folder; min turns a missing
  // bar into the end of the text. Blank parts, such as between two bars, are dropped.
  for (size_t start = 0; start <= watch.size();) {
    const size_t bar = std::min(watch.find('|', start), watch.size());
    std::string folder = FolderForm(std::string_view(watch).substr(start, bar - start));
    if (!folder.empty()) o.watch.push_back(std::move(folder));
    start = bar + 1;
  }
  o.watch_utf8 = ini.Unicode();
  const std::string monitors = Upper(value("Monitors"));
  for (size_t i = 0; i < std::size(kMonitorNames); ++i)
    if (monitors == Upper(kMonitorNames[i])) o.each_monitor = i == 1;
  const std::string stretch = Upper(value("Stretch"));
  // The index becomes the enum's value, so kStretchNames must keep the order of Stretch. An
  // unknown word matches nothing and leaves the default.
  for (size_t i = 0; i < std::size(kStretchNames); ++i)
    if (stretch == Upper(kStretchNames[i])) o.stretch = static_cast<Stretch>(i);
  // A combination that does not parse leaves the default one in place, so a key cannot be cleared
  // by an empty value.
  for (auto [key, combo] : {std::pair{"NextKey", &o.next}, std::pair{"PrevKey", &o.prev},
                            std::pair{"StartStopKey", &o.start_stop}})
    if (auto parsed = ParseHotKey(value(key))) *combo = *parsed;
  o.location = ParsePlace(value("Location"));
  return o;
}

std::optional<Options::Place> ParsePlace(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A decimal number alone between blanks, read the same in every locale.
  auto number = [](std::string_view part) -> std::optional<double> {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    // The sign is stepped over here and applied at the end from part[0]. For "-0.5" the whole part
    // is 0 and could not carry it.
    size_t at = part.empty() || (part[0] != '-' && part[0] != '+') ? 0 : 1;
    double whole = 0, scale = 1;
    bool digits = false, point = false;
    for (; at < part.size(); ++at) {
      const char c = part[at];
      if (c == '.' && !point) {
        point = true;
      } else if (c >= '0' && c <= '9' && (whole < 1000 || point)) {
        digits = true;
        if (point) scale /= 10;
        whole = point ? whole + (c - '0') * scale : whole * 10 + (c - '0');
      } else {
        return std::nullopt;
      }
    }
    // A lone sign or point is no number, though ".5" and "5." are. Having seen a digit also means
    // part is not empty, so part[0] can be read below.
    if (!digits) return std::nullopt;
    return part[0] == '-' ? -whole : whole;
  };
  const std::optional<double> lat = number(text.substr(0, comma)),
                              lon = number(text.substr(comma + 1));
  // The limits themselves are allowed. A decimal comma does not pass: in "50,5,30" the second part
  // is "5,30", which number refuses.
  if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180) return std::nullopt;
  return Options::Place{*lat, *lon};
}

std::string PlaceText(const Options::Place& place) {
  auto text = [](double v) {
    // Whole hundred-thousandths, so every locale writes the same digits.
    const long long scaled = std::llround(v * 100000);
    const long long whole = std::llabs(scaled) / 100000, part = std::llabs(scaled) % 100000;
    // The sign comes from the scaled value, as whole may be 0: -0.5 gives -50000 and then "-0.5".
    // A value that rounds to 0 gets no minus.
    std::string s = (scaled < 0 ? "-" : "") + std::to_string(whole);
    if (part) {
      std::string digits = std::to_string(part);
      // The zeros lost by to_string are put back before the closing ones are cut: 5.03 has part
      // 3000, which becomes "03000" and then "03". As part is not 0, the cutting stops at some
      // digit.
      digits.insert(0, 5 - digits.size(), '0');
      while (digits.back() == '0') digits.pop_back();
      s += "." + digits;
    }
    return s;
  };
  return text(place.latitude) + "," + text(place.longitude);
}

// The modifiers come in a fixed order whatever order they were typed in, so "alt+ctrl+a" is
// written back as "Ctrl+Alt+A".
std::string HotKeyText(const HotKey& k) {
  std::string name = KeyName(k.key);
  if (name.empty()) return {};
  std::string text;
  for (auto [flag, modifier] : {std::pair{kControl, "Ctrl+"}, std::pair{kAlt, "Alt+"},
                                std::pair{kShift, "Shift+"}, std::pair{kWin, "Win+"}})
    if (k.modifiers & flag) text += modifier;
  return text + name;
}

namespace {
const char* Flag(bool on) {
  return on ? "1" : "0";
}

// Names of the set bits, joined by commas; "" (which reads as none) for none.
std::string Named(std::initializer_list<std::pair<bool, const char*>> names) {
  std::string text;
  for (auto [on, name] : names)
    if (on) text += (text.empty() ? "" : ",") + std::string(name);
  return text;
}

}  // namespace

// The key names must be the ones Read asks for, or a saved setting would not be found again.
// Settings that are equal on both sides give no entry, and two equal Options give an empty list.
std::vector<Change> Changes(const Options& before, const Options& after) {
  std::vector<Change> changes;
  auto differ = [&](bool changed, const char* key, std::string value) {
    if (changed) changes.push_back({key, std::move(value)});
  };
  differ(before.reapply != after.reapply, "Reapply", Flag(after.reapply));
  differ(before.hotkeys != after.hotkeys, "Hotkeys", Flag(after.hotkeys));
  // The value is looked up even when nothing changed, so after.stretch must always be within
  // kStretchNames.
  differ(before.stretch != after.stretch, "Stretch",
         kStretchNames[static_cast<size_t>(after.stretch)]);
  differ(before.folders != after.folders, "Folders", Flag(after.folders));
  differ(before.shuffle != after.shuffle, "Shuffle", Flag(after.shuffle));
  differ(before.formats != after.formats, "Formats",
         Named({{after.formats.png, kFormatNames[0]},
                {after.formats.webp, kFormatNames[1]},
                {after.formats.heic, kFormatNames[2]},
                {after.formats.avif, kFormatNames[3]}}));
  differ(before.pause != after.pause, "Pause",
         Named({{after.pause.full_screen, kPauseNames[0]}, {after.pause.battery, kPauseNames[1]}}));
  differ(before.each_monitor != after.each_monitor, "Monitors",
         kMonitorNames[after.each_monitor ? 1 : 0]);
  std::string watch;
  // The blanks around the bar are for the reader of the file; FolderForm trims them off when Read
  // splits the list.
  for (const std::string& folder : after.watch) watch += (watch.empty() ? "" : " | ") + folder;
  differ(before.watch != after.watch, "Watch", watch);
  differ(before.upright != after.upright, "Exif", Flag(after.upright));
  // A place that was removed is written as an empty value, which ParsePlace reads as no place
  // because it has no comma.
  differ(before.location != after.location, "Location",
         after.location ? PlaceText(*after.location) : "");
  for (auto [key, was, now] : {std::tuple{"NextKey", before.next, after.next},
                               std::tuple{"PrevKey", before.prev, after.prev},
                               std::tuple{"StartStopKey", before.start_stop, after.start_stop}})
    differ(was != now, key, HotKeyText(now));
  return changes;
}

std::string PictureFilter(const picture::ExtraFormats& formats) {
  std::string masks = "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html";
  if (formats.png) masks += ";*.png";
  if (formats.webp) masks += ";*.webp";
  if (formats.heic) masks += ";*.heic;*.heif;*.hif";
  if (formats.avif) masks += ";*.avif";
  // The bars separate each label from its masks. The masks therefore appear twice, once as text
  // for the user and once as the pattern that selects files.
  return "Все поддерживаемые типы (" + masks + ")|" + masks + "|Все файлы|*.*";
}

}  // namespace extras
