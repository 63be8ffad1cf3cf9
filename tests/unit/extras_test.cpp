/*
 * Checks the settings kept in the [Extras] section of an ini file, from text to Options and back.
 * IniText::Parse feeds Read, where a value that can't be read leaves the option at its default.
 * Changes goes the other way: it compares two Options and gives a key and a value for each one
 * that differs, and these, written to a file, must read back as the same choice. ParseHotKey and
 * HotKeyText form such a pair too, so a change to one side needs the other.
 */
#include <gtest/gtest.h>

#include "core/extras.h"
#include "core/ini_text.h"

using extras::HotKey;
using extras::kAlt;
using extras::kControl;
using extras::kShift;
using extras::kWin;

TEST(ExtrasHotKey, ReadsCombinationsAndRefusesTheRest) {
  // The key numbers are Windows virtual-key codes: F1 is 0x70 and F24 is 0x70 + 23 = 0x87. Letter
  // case and spaces round a part don't matter, and Control is another name for Ctrl. A combination
  // needs exactly one key and a modifier other than Shift. A repeated modifier, a number written
  // as F01 and a letter outside the Latin ones are refused.
  const struct {
    const char* text;
    std::optional<HotKey> want;
  } cases[] = {
      {"Ctrl+Alt+Shift+Right", HotKey{kControl | kAlt | kShift, 0x27}},
      {" control + alt +  left ", HotKey{kControl | kAlt, 0x25}},
      {"Win+F12", HotKey{kWin, 0x7B}},
      {"Alt+f1", HotKey{kAlt, 0x70}},
      {"Ctrl+F24", HotKey{kControl, 0x87}},
      {"Ctrl+Shift+N", HotKey{kControl | kShift, 'N'}},
      {"ctrl+7", HotKey{kControl, '7'}},
      {"Ctrl+Num5", HotKey{kControl, 0x65}},
      {"Alt+PageDown", HotKey{kAlt, 0x22}},
      {"Shift+Right", std::nullopt},  // would take Shift+Right from every program
      {"Right", std::nullopt},
      {"Ctrl+Ctrl+Right", std::nullopt},
      {"Ctrl+Right+Left", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl+F25", std::nullopt},
      {"Ctrl+F01", std::nullopt},
      {"Ctrl+Ё", std::nullopt},
      {"Hyper+Right", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(extras::ParseHotKey(c.text), c.want) << c.text;
}

TEST(ExtrasOptions, TheSectionOverridesDefaultsAndUnreadableValuesKeepThem) {
  const extras::Options defaults;
  EXPECT_EQ(defaults.next, (HotKey{kControl | kAlt | kShift, 0x27}));
  EXPECT_EQ(defaults.prev, (HotKey{kControl | kAlt | kShift, 0x25}));
  EXPECT_EQ(defaults.start_stop, (HotKey{kControl | kAlt | kShift, 0x28}));

  extras::Options none = extras::Read(IniText::Parse("[OPTIONS]\r\nReapply=0\r\n"));
  EXPECT_TRUE(none.reapply);  // only the section of its own counts
  EXPECT_TRUE(none.hotkeys);
  EXPECT_TRUE(none.upright) << "photos are turned unless the section says not";

  // The section's name may be in any letter case, spaces round the equals sign are dropped and
  // quotes come off. Shift+P is no valid combination, so PrevKey keeps its default while the other
  // keys of the section still count.
  extras::Options o = extras::Read(IniText::Parse(
      "[extras]\r\nReapply = off\r\nHotkeys=1\r\nNextKey=Alt+N\r\nPrevKey=Shift+P\r\n"
      "StartStopKey=\"Ctrl+Space\"\r\n"));
  EXPECT_FALSE(o.reapply);
  EXPECT_TRUE(o.hotkeys);
  EXPECT_EQ(o.next, (HotKey{kAlt, 'N'}));
  EXPECT_EQ(o.prev, defaults.prev);  // not readable: the default stays
  EXPECT_EQ(o.start_stop, (HotKey{kControl, 0x20}));

  for (const char* off : {"0", "no", "OFF", "false"}) {
    EXPECT_FALSE(extras::Read(IniText::Parse(std::string("[Extras]\r\nHotkeys=") + off)).hotkeys)
        << off;
    // The option upright is stored under the key Exif.
    EXPECT_FALSE(extras::Read(IniText::Parse(std::string("[Extras]\r\nExif=") + off)).upright)
        << off;
  }
  // Reapply is on by default, so an empty value or 2, which is none of the words for off, leaves
  // it on.
  for (const char* on : {"1", "yes", "", "2"})
    EXPECT_TRUE(extras::Read(IniText::Parse(std::string("[Extras]\r\nReapply=") + on)).reapply)
        << on;
}

TEST(ExtrasOptions, StretchIsStretchFillOrFit) {
  using extras::Stretch;
  EXPECT_EQ(extras::Options{}.stretch, Stretch::kStretch);
  // The whole word has to match, so fitted is not fit, and a value that names no mode gives the
  // default.
  const struct {
    const char* value;
    Stretch want;
  } cases[] = {
      {"fill", Stretch::kFill},   {"FIT", Stretch::kFit},         {" Fill ", Stretch::kFill},
      {"\"fit\"", Stretch::kFit}, {"stretch", Stretch::kStretch}, {"fitted", Stretch::kStretch},
      {"", Stretch::kStretch},    {"10", Stretch::kStretch},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extras::Read(IniText::Parse(std::string("[Extras]\r\nStretch=") + c.value)).stretch,
              c.want)
        << c.value;
}

TEST(ExtrasOptions, FormatsNameAnyOfTheExtraFormats) {
  EXPECT_EQ(extras::Options{}.formats, picture::ExtraFormats{});
  // One unknown or empty name drops the whole list: png,tiff gives no formats at all, not png
  // alone, and so does a comma at the end. Order, letter case, spaces and repeats don't matter.
  // The name is heic; heif is refused.
  struct Case {
    const char* value;
    picture::ExtraFormats want;
  } cases[] = {
      {"png", {.png = true}},
      {"WebP", {.webp = true}},
      {"png,webp", {.png = true, .webp = true}},
      {" webp , PNG ", {.png = true, .webp = true}},
      {"png,png", {.png = true}},
      {"heic,avif", {.heic = true, .avif = true}},
      {"AVIF", {.avif = true}},
      {"webp, HEIC ,png", {.png = true, .webp = true, .heic = true}},
      {"heif", {}},
      {"\"png\"", {.png = true}},
      {"", {}},
      {"png,", {}},
      {"png;webp", {}},
      {"png,tiff", {}},
      {"jpg", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extras::Read(IniText::Parse(std::string("[Extras]\r\nFormats=") + c.value)).formats,
              c.want)
        << c.value;
}

TEST(ExtrasOptions, PauseNamesFullscreenBatteryOrBoth) {
  using Pause = extras::Options::Pause;
  EXPECT_EQ(extras::Options{}.pause, Pause{});
  // The list follows the rule of Formats: fullscreen,sleep pauses for nothing, because sleep is
  // unknown.
  struct Case {
    const char* value;
    Pause want;
  } cases[] = {
      {"fullscreen", {.full_screen = true}},
      {"Battery", {.battery = true}},
      {"battery, FULLSCREEN", {.full_screen = true, .battery = true}},
      {"", {}},
      {"full screen", {}},
      {"fullscreen,sleep", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extras::Read(IniText::Parse(std::string("[Extras]\r\nPause=") + c.value)).pause,
              c.want)
        << c.value;
}

TEST(ExtrasOptions, MonitorsAreOneOrEach) {
  EXPECT_FALSE(extras::Options{}.each_monitor);
  // Spaces and letter case are forgiven, but no other word is: all, tried below, does not mean
  // each.
  for (const char* each : {"each", "EACH", " Each "})
    EXPECT_TRUE(
        extras::Read(IniText::Parse(std::string("[Extras]\r\nMonitors=") + each)).each_monitor)
        << each;
  for (const char* one : {"one", "", "all", "2"})
    EXPECT_FALSE(
        extras::Read(IniText::Parse(std::string("[Extras]\r\nMonitors=") + one)).each_monitor)
        << one;
}

TEST(ExtrasOptions, WatchNamesFoldersBetweenBars) {
  using V = std::vector<std::string>;
  // Parts are trimmed, empty ones dropped and a closing backslash taken off, as from C:\Pictures\.
  // A drive's root keeps its own, because on Windows E: without it means the current folder of
  // that drive.
  const struct {
    const char* value;
    V want;
  } cases[] = {
      {"", {}},
      {"C:\\Pictures", {"C:\\Pictures"}},
      {" C:\\Pictures\\ | D:\\Фото | ", {"C:\\Pictures", "D:\\Фото"}},
      {"E:\\|\\\\server\\share\\wall", {"E:\\", "\\\\server\\share\\wall"}},
      {"||", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extras::Read(IniText::Parse(std::string("[Extras]\r\nWatch=") + c.value)).watch,
              c.want)
        << c.value;
  // The names come in the file's own encoding.
  EXPECT_FALSE(extras::Read(IniText::Parse("[Extras]\r\nWatch=C:\\a\r\n")).watch_utf8);
  // The three bytes in front are the UTF-8 byte order mark. The same line without them, just
  // above, leaves watch_utf8 false, so the flag has to go along with the names wherever they are
  // converted.
  EXPECT_TRUE(extras::Read(IniText::Parse("\xEF\xBB\xBF[Extras]\r\nWatch=C:\\a\r\n")).watch_utf8);
}

TEST(ExtrasOptions, PictureFilterAddsTheFormatsTurnedOnToTheFirstChoice) {
  // The text is pairs of a description and its patterns, split by bars. The patterns stand twice,
  // in brackets to be read and then alone to be used, so a new format has to go into both. heic
  // brings three extensions with it.
  EXPECT_EQ(extras::PictureFilter({}),
            "Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html|Все файлы|*.*");
  EXPECT_EQ(extras::PictureFilter({.png = true, .webp = true}),
            "Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.png;*.webp)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.png;*.webp|Все файлы|*.*");
  EXPECT_EQ(extras::PictureFilter({.webp = true}),
            "Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.webp)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.webp|Все файлы|*.*");
  EXPECT_EQ(extras::PictureFilter({.heic = true, .avif = true}),
            "Все поддерживаемые типы "
            "(*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.heic;*.heif;*.hif;*.avif)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.heic;*.heif;*.hif;*.avif|Все файлы|*.*");
}

TEST(ExtrasOptions, FoldersAreOffUnlessTurnedOn) {
  EXPECT_FALSE(extras::Options{}.folders);
  for (const char* on : {"1", "yes", "ON", "true"})
    EXPECT_TRUE(extras::Read(IniText::Parse(std::string("[Extras]\r\nFolders=") + on)).folders)
        << on;
  // Folders is off by default, so an empty value or 2 keeps it off, where the same values keep
  // Reapply on.
  for (const char* off : {"0", "", "2", "no", "folders"})
    EXPECT_FALSE(extras::Read(IniText::Parse(std::string("[Extras]\r\nFolders=") + off)).folders)
        << off;
}

TEST(ExtrasHotKey, EveryNamedKeyIsWrittenAsItIsReadBack) {
  // Letters and digits have their ASCII codes as key codes. The 82 keys gathered here with four
  // sets of modifiers make 328 combinations that go out as text and must come back equal.
  std::vector<unsigned> keys;
  for (unsigned k = 'A'; k <= 'Z'; ++k) keys.push_back(k);
  for (unsigned k = '0'; k <= '9'; ++k) keys.push_back(k);
  for (unsigned k = 0x60; k <= 0x69; ++k) keys.push_back(k);      // Num0..Num9
  for (unsigned k = 0x70; k < 0x70 + 24; ++k) keys.push_back(k);  // F1..F24
  // Pause, Space, Page Up, Page Down, End, Home, the four arrows, Insert and Delete.
  for (unsigned k :
       {0x13u, 0x20u, 0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x2Du, 0x2Eu})
    keys.push_back(k);
  // Each set holds more than Shift, since ParseHotKey refuses Shift alone and the way back would
  // fail.
  for (unsigned modifiers : {kControl, kAlt | kShift, kWin, kControl | kAlt | kShift | kWin})
    for (unsigned key : keys) {
      const HotKey k{modifiers, key};
      EXPECT_EQ(extras::ParseHotKey(extras::HotKeyText(k)), k) << extras::HotKeyText(k);
    }
  EXPECT_EQ(extras::HotKeyText({kControl | kAlt | kShift, 0x27}), "Ctrl+Alt+Shift+Right");
  EXPECT_EQ(extras::HotKeyText({kControl, 0x09}), "") << "Tab has no name the file could hold";
}

// What the options window writes: one key per option changed, whose value
// reads back as the option the user chose.
TEST(ExtrasChanges, EachOptionChangedIsOneKeyThatReadsBackAsTheChoice) {
  // change is a plain function pointer, so the lambdas below can't capture anything. Each alters
  // one option in a copy of the defaults.
  const struct {
    const char* key;
    const char* value;
    void (*change)(extras::Options&);
  } cases[] = {
      {"Reapply", "0", [](extras::Options& o) { o.reapply = false; }},
      {"Hotkeys", "0", [](extras::Options& o) { o.hotkeys = false; }},
      {"Stretch", "fill", [](extras::Options& o) { o.stretch = extras::Stretch::kFill; }},
      {"Stretch", "fit", [](extras::Options& o) { o.stretch = extras::Stretch::kFit; }},
      {"Stretch", "span", [](extras::Options& o) { o.stretch = extras::Stretch::kSpan; }},
      {"Folders", "1", [](extras::Options& o) { o.folders = true; }},
      {"Shuffle", "1", [](extras::Options& o) { o.shuffle = true; }},
      {"Formats", "png,webp",
       [](extras::Options& o) {
         // Filled by position: the first two members of formats have to stay png and webp for this
         // row to hold.
         o.formats = {true, true};
       }},
      {"Formats", "webp", [](extras::Options& o) { o.formats.webp = true; }},
      {"Formats", "png,heic,avif",
       [](extras::Options& o) { o.formats = {.png = true, .heic = true, .avif = true}; }},
      {"Pause", "fullscreen,battery",
       [](extras::Options& o) {
         // By position too, full_screen before battery.
         o.pause = {true, true};
       }},
      {"Pause", "battery", [](extras::Options& o) { o.pause.battery = true; }},
      {"Monitors", "each", [](extras::Options& o) { o.each_monitor = true; }},
      {"Watch", "D:\\Фото | E:\\Обои",
       [](extras::Options& o) {
         // The folders are joined by a bar between spaces, which Read trims off again.
         o.watch = {"D:\\Фото", "E:\\Обои"};
       }},
      {"Exif", "0", [](extras::Options& o) { o.upright = false; }},
      {"NextKey", "Ctrl+F5",
       [](extras::Options& o) {
         // 0x74 is F5, four past F1 at 0x70.
         o.next = {kControl, 0x74};
       }},
      {"PrevKey", "Alt+Win+Left",
       [](extras::Options& o) {
         o.prev = {kAlt | kWin, 0x25};
       }},
      {"StartStopKey", "Ctrl+Space",
       [](extras::Options& o) {
         o.start_stop = {kControl, 0x20};
       }},
  };
  const extras::Options defaults;
  for (const auto& c : cases) {
    extras::Options chosen = defaults;
    c.change(chosen);
    const std::vector<extras::Change> changes = extras::Changes(defaults, chosen);
    ASSERT_EQ(changes, (std::vector<extras::Change>{{c.key, c.value}})) << c.key << "=" << c.value;
    // The section starts empty, so this one key is all that can set the options read apart from
    // the defaults. No change against the choice then means the value came through the file whole.
    IniText file = IniText::Parse("[Extras]\r\n");
    file.WriteString("Extras", c.key, c.value);
    EXPECT_TRUE(extras::Changes(extras::Read(file), chosen).empty()) << c.key << "=" << c.value;
    // And back: the default written reads as the default.
    EXPECT_EQ(extras::Changes(chosen, defaults).size(), 1u) << c.key;
  }
  EXPECT_TRUE(extras::Changes(defaults, defaults).empty());
}

TEST(ExtrasChanges, AnUnreadableValueIsNoChangeUntilItsOptionIsChanged) {
  // Shown as the default; written only where the user chose something else.
  const extras::Options read = extras::Read(
      IniText::Parse("[Extras]\r\nStretch=zoom\r\nNextKey=Shift+Q\r\nFormats=png,gif\r\n"));
  // read already holds the defaults in place of zoom, Shift+Q and png,gif, and chosen is a copy of
  // it, so these options compare equal and their keys are not listed.
  extras::Options chosen = read;
  chosen.shuffle = true;
  EXPECT_EQ(extras::Changes(read, chosen), (std::vector<extras::Change>{{"Shuffle", "1"}}));
}

TEST(ExtrasOptions, LocationIsLatitudeAndLongitude) {
  EXPECT_EQ(extras::Options{}.location, std::nullopt);
  using Place = extras::Options::Place;
  // The comma parts the two numbers and is no decimal sign, so 55,75 is latitude 55 and longitude
  // 75. Latitude past 90, longitude past 180, an exponent, a degree sign or a third number make
  // the value unreadable. In the refused rows written is not compared.
  const struct {
    const char* value;
    std::optional<Place> want;
    const char* written;  // as the options window writes it back
  } cases[] = {
      {"55.75,37.62", Place{55.75, 37.62}, "55.75,37.62"},
      {" -33.8688 , 151.2093 ", Place{-33.8688, 151.2093}, "-33.8688,151.2093"},
      {"0,-0.5", Place{0, -0.5}, "0,-0.5"},
      {"+90,180", Place{90, 180}, "90,180"},
      {"64.123456,-21.9", Place{64.123456, -21.9}, "64.12346,-21.9"},
      {"90.1,0", std::nullopt, ""},
      {"0,180.5", std::nullopt, ""},
      {"55,75", Place{55, 75}, "55,75"},
      {"55;37", std::nullopt, ""},
      {"55.75", std::nullopt, ""},
      {"55,75,3", std::nullopt, ""},
      {"55°45',37", std::nullopt, ""},
      {"1e1,2", std::nullopt, ""},
      {".,.", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<Place> got =
        extras::Read(IniText::Parse(std::string("[Extras]\r\nLocation=") + c.value)).location;
    // Both or neither must hold a place. This has to come first: the next line skips the refused
    // rows, and after it want can be read through its arrow.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    // Reading keeps all the digits given. Rounding to five decimals, 64.123456 to 64.12346,
    // happens only in PlaceText.
    EXPECT_NEAR(got->latitude, c.want->latitude, 1e-9);
    EXPECT_NEAR(got->longitude, c.want->longitude, 1e-9);
    EXPECT_EQ(extras::PlaceText(*got), c.written);
  }
  extras::Options after;
  after.location = Place{55.75, 37.62};
  EXPECT_EQ(extras::Changes({}, after), (std::vector<extras::Change>{{"Location", "55.75,37.62"}}));
  EXPECT_EQ(extras::Changes(after, {}), (std::vector<extras::Change>{{"Location", ""}}))
      << "taken away, the key is emptied, which reads as none";
}
