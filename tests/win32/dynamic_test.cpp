// Dynamic desktops in the running program: the picture for now on the desktop
// and in the preview, the change at the moment the schedule names, and the
// app mode followed, with the clock and the place under the test's control.
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "picture_fixtures.h"
#include "platform/dayclock.h"
#include "platform/picture_file.h"
#include "process_util.h"

namespace {

// 2024-06-21 00:00 UTC.
constexpr int64_t kSolstice = 1718928000;
constexpr int64_t kHour = 3600;
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
const char kPersonalize[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

class Dynamic : public FormTest {
 protected:
  // The clock: `utc` when the test began, going on with the real one.
  int64_t utc = kSolstice;
  int offset = 3 * kHour;  // Moscow's
  DWORD began = GetTickCount();

  void SetUp() override {
    FormTest::SetUp();
    dayclock::clock_hook = [this] {
      return std::pair{utc + static_cast<int64_t>((GetTickCount() - began) / 1000), offset};
    };
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kPersonalize, "AppsUseLightTheme");
  }
  void TearDown() override {
    FormTest::TearDown();
    dayclock::clock_hook = nullptr;
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kPersonalize, "AppsUseLightTheme");
  }
  void SetClock(int64_t at) {
    utc = at;
    began = GetTickCount();
  }
  std::string Copy(const char* name) {
    const std::string path = dir / name;
    EXPECT_TRUE(
        CopyFileA((std::string(VELD_HEIF_FIXTURES) + "/" + name).c_str(), path.c_str(), FALSE));
    return path;
  }
  // The middle of the picture the system's painter was handed.
  static uint32_t OnDesktop() {
    return fixtures::BmpPixel(testutil::ReadBytes(HandedPath()), 32, 32);
  }
  // Messages handled (the timers' among them) until the desktop shows
  // `colour`; with one try, whether it shows it now.
  static bool Shows(uint32_t colour, int tries = 100) {
    return testutil::WaitFor(
        [&] {
          Application::Get().ProcessMessages();
          return fixtures::Alike(OnDesktop(), colour, 8);
        },
        tries);
  }
  void StartWith(const std::string& extras, const std::string& picture) {
    WriteIni("[OPTIONS]\r\nPosition=0\r\n[Extras]\r\nHotkeys=0\r\nFormats=heic\r\n" + extras +
             FileList({picture}));
    Start("/AUTORUN");
    form->SysWallpaperDir = dir.path();
    form->ListBox1DblClick();
  }
  // The bitmap the system was last handed, which may be one made ahead.
  static std::string HandedPath() {
    char current[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    return current;
  }
};

}  // namespace

TEST_F(Dynamic, TheTimeOfDaysPictureShowsAndChangesAtItsMoment) {
  // Two seconds before six in the morning, Moscow time: still the night's red.
  SetClock(kSolstice + 3 * kHour - 2);
  StartWith("", Copy("dynamic_h24.heic"));
  EXPECT_TRUE(Shows(kRed, 1)) << std::hex << OnDesktop();
  EXPECT_TRUE(Shows(kGreen)) << "six o'clock's picture, by the timer alone: " << std::hex
                             << OnDesktop();
  // A change of the clock (or of the time zone) is followed at once: to the
  // evening, whose picture is yellow.
  SetClock(kSolstice + 16 * kHour);
  SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
  EXPECT_TRUE(Shows(kYellow, 1)) << std::hex << OnDesktop();
  offset = -4 * kHour;  // the same moment in New York: noon's blue
  SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
  EXPECT_TRUE(Shows(kBlue, 1)) << std::hex << OnDesktop();
}

TEST_F(Dynamic, TheNextMomentsPictureIsMadeAheadAndHandedWhenItComes) {
  // A minute before six: the night's red now, six o'clock's green made ready.
  SetClock(kSolstice + 3 * kHour - 60);
  StartWith("", Copy("dynamic_h24.heic"));
  ASSERT_TRUE(Shows(kRed, 1)) << std::hex << OnDesktop();
  const std::string stem =
      form->SystemWallpaperPath().substr(0, form->SystemWallpaperPath().size() - 4);
  auto made = [&] {
    Application::Get().ProcessMessages();
    for (const char* n : {"1", "2", "3", "4"}) {
      const std::string bmp = testutil::ReadBytes(stem + "-ahead" + n + ".bmp");
      if (!bmp.empty() && fixtures::Alike(fixtures::BmpPixel(bmp, 32, 32), kGreen, 8)) return true;
    }
    return false;
  };
  ASSERT_TRUE(testutil::WaitFor(made)) << "six o'clock's bitmap was not made ahead";
  // Six o'clock (the clock moved there at once): the ready bitmap is handed.
  SetClock(kSolstice + 3 * kHour);
  SendMessageW(form->Handle(), WM_TIMECHANGE, 0, 0);
  EXPECT_TRUE(Shows(kGreen, 1)) << std::hex << OnDesktop();
  EXPECT_NE(HandedPath().find("-ahead"), std::string::npos) << HandedPath();
}

TEST_F(Dynamic, TheSunsPictureIsTheOneForThePlaceAndWithoutOneTheTimeZoneGuessIsSaidOnce) {
  // Half past noon in Moscow: the sun high in the south.
  SetClock(kSolstice + 9 * kHour + 1800);
  StartWith("Location=55.75,37.62\r\n", Copy("dynamic_solar.heic"));
  EXPECT_TRUE(Shows(kBlue, 1)) << std::hex << OnDesktop();
  EXPECT_EQ(form->Hint.Get(form->ListBox1.Handle()).find("Место не задано"), std::string::npos);
  // The same moment seen from Honolulu: night.
  extras::Options there = form->Extras();
  there.location = extras::Options::Place{21.3, -157.86};
  form->ApplyOptions(there);
  EXPECT_TRUE(Shows(kRed, 1)) << std::hex << OnDesktop();
  form.reset();

  SetClock(kSolstice + 9 * kHour + 1800);
  mutex = testutil::UniqueName("VM_TEST");
  StartWith("", Copy("dynamic_solar.heic"));
  EXPECT_TRUE(Shows(kBlue, 1)) << "Moscow's meridian at 50 degrees north: noon as well";
  EXPECT_NE(form->Hint.Get(form->ListBox1.Handle()).find("Место не задано"), std::string::npos);
}

TEST_F(Dynamic, LightAndDarkFollowTheAppModeAndAMalformedScheduleShowsThePrimaryPicture) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  auto mode = [&](DWORD light) {
    RegSetValueExA(key, "AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&light),
                   sizeof light);
    SendMessageW(form->Handle(), WM_SETTINGCHANGE, 0,
                 reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  };
  SetClock(kSolstice + 22 * kHour);  // night in Moscow: the sun would say dark
  StartWith("", Copy("dynamic_apr.heic"));
  EXPECT_TRUE(Shows(kRed, 1)) << "no app mode: by the sun" << std::hex << OnDesktop();
  mode(1);
  EXPECT_TRUE(Shows(kGreen, 1)) << std::hex << OnDesktop();
  mode(0);
  EXPECT_TRUE(Shows(kRed, 1)) << std::hex << OnDesktop();
  RegCloseKey(key);
  form.reset();

  mutex = testutil::UniqueName("VM_TEST");
  SetClock(kSolstice + 9 * kHour);
  StartWith("", Copy("dynamic_bad.heic"));
  EXPECT_TRUE(Shows(kRed, 1)) << "the primary picture" << std::hex << OnDesktop();
}

TEST(DynamicFile, AScheduleKeptForAFileIsReadAgainOnceTheFileIsWrittenAgain) {
  const testutil::TempDir dir;
  const std::string path = dir / "scene.heic";
  using dynamic::Kind;
  for (const auto& [name, kind] : {std::pair{"dynamic_h24.heic", Kind::kTimeOfDay},
                                   {"dynamic_apr.heic", Kind::kAppearance},
                                   {"dynamic_bad.heic", Kind::kNone},
                                   {"dynamic_h24.heic", Kind::kTimeOfDay}}) {
    ASSERT_TRUE(
        CopyFileA((std::string(VELD_HEIF_FIXTURES) + "/" + name).c_str(), path.c_str(), FALSE));
    for (int again = 0; again < 2; ++again)
      EXPECT_EQ(PictureFile(path, {.heic = true}).Schedule().kind, kind) << name;
  }
}
