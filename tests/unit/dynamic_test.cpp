/*
 * Checks how a dynamic wallpaper's schedule is read and followed, from the sun's position to the
 * picture shown and the seconds left until the next one. Small builders make a property list, wrap
 * it in XMP and hand it to FromXmp, so the schedules tested have come the whole reading path. Each
 * then goes with a Moment to PictureFor and NextChange. Lists broken on the byte level, which loop
 * or multiply, are put together by hand and go to bplist::Parse directly.
 */
#include "core/dynamic.h"
#include "core/bplist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bplist_writer.h"

using dynamic::Kind;
using dynamic::Moment;
using dynamic::Schedule;
using fixtures::Plist;
using fixtures::PlistDict;

namespace {

// 2024-06-21 00:00 UTC, the summer solstice.
constexpr int64_t kSolstice = 1718928000;
// 2024-03-20 00:00 UTC, the March equinox.
constexpr int64_t kEquinox = 1710892800;
constexpr int64_t kHour = 3600;

std::string Plisted(const Plist& p) {
  return fixtures::PlistWriter().Write(p);
}

// Makes an h24 list: t is a fraction of the day, so 0.25 is 06:00, and i is the picture's index.
// The ap pair is fixed at light 0 and dark 1, which the reading test expects back.
Plist Times(std::vector<std::pair<double, int>> entries) {
  std::vector<Plist> list;
  for (auto [t, i] : entries) list.push_back(PlistDict{{"t", t}, {"i", i}});
  return PlistDict{{"ti", std::vector<Plist>(list)}, {"ap", PlistDict{{"l", 0}, {"d", 1}}}};
}

// Makes a solar list: a is the altitude and z the azimuth, both in degrees, and i the picture's
// index.
Plist Suns(std::vector<std::tuple<double, double, int>> entries) {
  std::vector<Plist> list;
  for (auto [a, z, i] : entries) list.push_back(PlistDict{{"a", a}, {"z", z}, {"i", i}, {"o", 1}});
  return PlistDict{{"si", std::vector<Plist>(list)}};
}

Schedule Read(const std::string& name, const Plist& p, bool element = false) {
  return dynamic::FromXmp(fixtures::DesktopXmp(name, Plisted(p), element));
}

// utc stays true UTC; offset, in seconds, is stored beside it and not added. The place is Moscow
// unless given, and light is left unset, so an appearance schedule follows the sun.
Moment At(int64_t utc, int offset = 0, double lat = 55.75, double lon = 37.62) {
  Moment m;
  m.utc = utc;
  m.utc_offset = offset;
  m.latitude = lat;
  m.longitude = lon;
  return m;
}

// The sun's highest point of a day seen from a place, and where it stands then.
dynamic::Sun Highest(int64_t day, double lat, double lon) {
  // Starting from -90, the lowest altitude there is, lets the first higher reading take its place.
  dynamic::Sun best{-90, 0};
  for (int64_t t = day; t < day + 24 * kHour; t += 60) {
    const dynamic::Sun s = dynamic::SunAt(t, lat, lon);
    if (s.altitude > best.altitude) best = s;
  }
  return best;
}

}  // namespace

TEST(Sun, StandsWhereTheAlmanacPutsIt) {
  // Moscow works out at 90 - 55.75 + 23.44 = 57.69 degrees. An azimuth of -1 means it is not
  // checked: at the equator at the equinox the sun passes overhead, where its direction has no
  // meaning.
  struct Case {
    const char* place;
    int64_t day;
    double lat, lon;
    double noon_altitude;  // 90 - latitude + declination
    double noon_azimuth;   // south of the tropics, north below them
  } cases[] = {
      {"Moscow at the solstice", kSolstice, 55.75, 37.62, 90 - 55.75 + 23.44, 180},
      {"Sydney at the solstice", kSolstice, -33.87, 151.21, 90 - 33.87 - 23.44, 0},
      {"the equator at the equinox", kEquinox, 0, 0, 90, -1},
      {"Reykjavik at the equinox", kEquinox, 64.15, -21.94, 90 - 64.15, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const dynamic::Sun s = Highest(c.day, c.lat, c.lon);
    EXPECT_NEAR(s.altitude, c.noon_altitude, 0.5);
    // Folds the difference into -180 to 180, so 359.5 against 0 counts as half a degree: 359.5 +
    // 540 = 899.5, modulo 360 is 179.5, less 180 is -0.5.
    if (c.noon_azimuth >= 0)
      EXPECT_NEAR(std::fmod(s.azimuth - c.noon_azimuth + 540, 360) - 180, 0, 1.5);
  }
  // Moscow's sun rises in the north-east at midsummer and sets in the north-west.
  EXPECT_LT(dynamic::SunAt(kSolstice + 1 * kHour, 55.75, 37.62).altitude, 5);
  EXPECT_GT(dynamic::SunAt(kSolstice + 6 * kHour, 55.75, 37.62).azimuth, 90);
  // By the sun Moscow is about 37.62 / 15 = 2.5 hours ahead of UTC, so this is half an hour before
  // midnight there.
  EXPECT_LT(dynamic::SunAt(kSolstice + 21 * kHour, 55.75, 37.62).altitude, 0);
}

TEST(DynamicSchedule, IsReadFromAnAttributeOrAnElement) {
  const Plist h24 = Times({{0.75, 2}, {0.25, 0}, {0.5, 1}});
  for (bool element : {false, true}) {
    SCOPED_TRACE(element ? "element" : "attribute");
    const Schedule s = Read("h24", h24, element);
    EXPECT_EQ(s.kind, Kind::kTimeOfDay);
    EXPECT_EQ(s.times, (std::vector<dynamic::TimeEntry>{{0.25, 0}, {0.5, 1}, {0.75, 2}}))
        << "in order of time";
    EXPECT_EQ(s.light, 0);
    EXPECT_EQ(s.dark, 1);
  }
  const Schedule solar = Read("solar", Suns({{-30.5, 10, 0}, {45, 180.25, 1}}));
  EXPECT_EQ(solar.kind, Kind::kSolar);
  EXPECT_EQ(solar.suns, (std::vector<dynamic::SunEntry>{{-30.5, 10, 0}, {45, 180.25, 1}}));
  const Schedule apr = Read("apr", PlistDict{{"l", 1}, {"d", 0}}, true);
  EXPECT_EQ(apr.kind, Kind::kAppearance);
  EXPECT_EQ(apr.light, 1);
  EXPECT_EQ(apr.dark, 0);
}

TEST(DynamicSchedule, AnythingMalformedIsNoSchedule) {
  const std::string good = Plisted(Times({{0.25, 0}, {0.5, 1}}));
  // A binary property list ends with the big-endian offset of its offset table, so the last byte
  // is the lowest byte of that number.
  std::string bad_offset = good;
  bad_offset[bad_offset.size() - 1] = '\x7F';  // the offset table beyond the data
  // One bad entry is enough to refuse the whole schedule; nothing is clamped or half read. The
  // longer name carries a good list and ends in the right attribute name, so a plain text search
  // would accept it.
  const struct {
    const char* what;
    std::string xmp;
  } cases[] = {
      {"no schedule", "<x:xmpmeta><rdf:RDF><rdf:Description/></rdf:RDF></x:xmpmeta>"},
      {"a longer name", "<x:xmpmeta xmy_apple_desktop:h24=\"" + fixtures::Base64(good) + "\"/>"},
      {"not base64", "<x:xmpmeta apple_desktop:h24=\"YnBs*XN0\"/>"},
      {"not a property list", fixtures::DesktopXmp("h24", "bplist01 and then text", false)},
      {"cut short", fixtures::DesktopXmp("h24", good.substr(0, good.size() - 10), false)},
      {"a table past the data", fixtures::DesktopXmp("h24", bad_offset, false)},
      {"a time past the day", fixtures::DesktopXmp("h24", Plisted(Times({{1.5, 0}})), false)},
      {"a negative index", fixtures::DesktopXmp("h24", Plisted(Times({{0.5, -1}})), false)},
      {"no times", fixtures::DesktopXmp("h24", Plisted(Times({})), false)},
      {"a sun without azimuth",
       fixtures::DesktopXmp(
           "solar",
           Plisted(PlistDict{{"si", std::vector<Plist>{PlistDict{{"a", 10.0}, {"i", 0}}}}}),
           false)},
      {"the list is a number", fixtures::DesktopXmp("solar", Plisted(PlistDict{{"si", 3}}), false)},
      {"a pair without dark", fixtures::DesktopXmp("apr", Plisted(PlistDict{{"l", 0}}), true)},
      {"an index as text",
       fixtures::DesktopXmp("apr", Plisted(PlistDict{{"l", "0"}, {"d", 1}}), true)},
  };
  for (const auto& c : cases) EXPECT_EQ(dynamic::FromXmp(c.xmp).kind, Kind::kNone) << c.what;
}

TEST(PropertyList, ReferencesThatLoopOrMultiplyAreRefused) {
  // An array whose only member is itself: the array at offset 8, the table at
  // 11, one object, the first at the top.
  auto bytes = [](std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
  };
  // 0xA1 is an array of one, and the two bytes after it name object 0, the array itself. The last
  // two bytes are the offset table with its single entry, 8.
  const std::string loop = "bplist00" + bytes({0xA1, 0, 0}) + bytes({0, 8});
  // The first eight bytes end in the widths of an offset and of a reference, two bytes each. Then
  // come the object count 1, the top object 0 and the table's offset 11.
  const std::string trailer = bytes({0, 0, 0, 0, 0, 0, 2, 2}) + bytes({0, 0, 0, 0, 0, 0, 0, 1}) +
                              bytes({0, 0, 0, 0, 0, 0, 0, 0}) + bytes({0, 0, 0, 0, 0, 0, 0, 11});
  EXPECT_FALSE(bplist::Parse(loop + trailer)) << "a loop";
  // Eight arrays, each holding the next one a hundred times: 100^8 reads.
  fixtures::PlistWriter w;
  Plist inner = PlistDict{{"i", 0}};
  for (int level = 0; level < 3; ++level) inner = std::vector<Plist>(4, inner);
  EXPECT_TRUE(bplist::Parse(w.Write(inner))) << "a small tree is read";
  std::string wide = "bplist00";
  std::vector<uint16_t> offsets;
  // Each array takes 3 + 200 = 203 bytes and names only the next object, the eighth the integer.
  // There is no loop to detect, yet under 2,000 bytes ask for 10^16 reads, so the reader has to
  // limit its total work too.
  for (int level = 0; level < 8; ++level) {
    offsets.push_back(static_cast<uint16_t>(wide.size()));
    wide += "\xAF\x10\x64";  // an array of 100
    for (int k = 0; k < 100; ++k) wide += {'\0', static_cast<char>(level + 1)};
  }
  offsets.push_back(static_cast<uint16_t>(wide.size()));
  wide += '\x10';  // the integer 0 at the bottom
  wide += '\0';
  const size_t table = wide.size();
  for (uint16_t o : offsets) wide += {static_cast<char>(o >> 8), static_cast<char>(o & 0xFF)};
  std::string t(6, '\0');
  t += "\x02\x02";
  // Nine objects, the first on top, and the table at 8 + 8 * 203 + 2 = 1634, which is 0x06 0x62 in
  // the last two bytes.
  t += std::string(7, '\0') + static_cast<char>(offsets.size()) + std::string(8, '\0') +
       std::string(6, '\0') + static_cast<char>(table >> 8) + static_cast<char>(table & 0xFF);
  EXPECT_FALSE(bplist::Parse(wide + t)) << "too many reads";
}

TEST(DynamicSchedule, TheTimeOfDayShowsTheLatestPictureBeforeNow) {
  const Schedule s = Read("h24", Times({{0.25, 1}, {0.5, 2}, {0.75, 3}}));
  const int64_t midnight = kSolstice;  // 00:00 UTC
  const struct {
    int64_t local;  // seconds since local midnight
    int offset;
    int picture;
    int64_t next;  // seconds until the next picture
  } cases[] = {
      {3 * kHour, 0, 3, 3 * kHour},  // before the first: the day before's last
      {6 * kHour, 0, 1, 6 * kHour},  // at a time exactly: its picture
      {6 * kHour - 1, 0, 3, 1},      // a second before it: not yet
      {12 * kHour + 5, 3 * kHour, 2, 6 * kHour - 5},
      {23 * kHour + 59 * 60, -5 * kHour, 3, 6 * kHour + 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    // Turns local time back into UTC: 12:00:05 at three hours ahead is 09:00:05 UTC. The schedule
    // counts in local time, so picture 2 is up and 18:00 is six hours less five seconds away.
    const Moment m = At(midnight + c.local - c.offset, c.offset);
    EXPECT_EQ(dynamic::PictureFor(s, m), c.picture);
    EXPECT_EQ(dynamic::NextChange(s, m), c.next);
  }
  // Two entries but one index: passing 06:00 or 18:00 changes nothing to see, so there is no next
  // change.
  const Schedule same = Read("h24", Times({{0.25, 4}, {0.75, 4}}));
  EXPECT_EQ(dynamic::NextChange(same, At(midnight)), std::nullopt) << "one picture all day";
}

TEST(DynamicSchedule, TheSunShowsTheNearestPictureAndTheChangeComesToTheSecond) {
  // Night, morning, noon, evening, as the sun stands in Moscow at midsummer.
  const Schedule s = Read("solar", Suns({{-15, 0, 0}, {15, 70, 1}, {55, 180, 2}, {15, 290, 3}}));
  struct Case {
    int64_t utc;
    int picture;
  } cases[] = {{kSolstice + 22 * kHour, 0},
               {kSolstice + 3 * kHour, 1},
               {kSolstice + 9 * kHour + 1800, 2},
               {kSolstice + 16 * kHour, 3}};
  for (const Case& c : cases) {
    const Moment m = At(c.utc, 3 * kHour);
    EXPECT_EQ(dynamic::PictureFor(s, m), c.picture) << c.utc;
    const std::optional<int64_t> next = dynamic::NextChange(s, m);
    ASSERT_TRUE(next) << c.utc;
    EXPECT_GT(*next, 0);
    EXPECT_LT(*next, 24 * kHour);
    // The answer is exact to the second: one second earlier the picture is still the same, at that
    // second it is another.
    EXPECT_EQ(dynamic::PictureFor(s, At(c.utc + *next - 1, 3 * kHour)), c.picture);
    EXPECT_NE(dynamic::PictureFor(s, At(c.utc + *next, 3 * kHour)), c.picture);
  }
  // Seen from the other side of the world the same moment is another picture.
  EXPECT_NE(dynamic::PictureFor(s, At(kSolstice + 9 * kHour + 1800, 0, 40.7, -74.0)), 2);
}

TEST(DynamicSchedule, LightAndDarkFollowTheAppModeOrElseTheSun) {
  const Schedule s = Read("apr", PlistDict{{"l", 5}, {"d", 6}});
  Moment m = At(kSolstice + 10 * kHour);  // midday in Moscow
  for (auto [light, picture] : {std::pair{true, 5}, std::pair{false, 6}}) {
    m.light = light;
    EXPECT_EQ(dynamic::PictureFor(s, m), picture);
    EXPECT_EQ(dynamic::NextChange(s, m), std::nullopt) << "the app mode's change says when";
  }
  // With the app mode unset the sun's altitude decides: above 0 is light, 0 or below is dark. The
  // checks around sunset pin the change to its second.
  m.light.reset();
  EXPECT_EQ(dynamic::PictureFor(s, m), 5) << "the sun is up";
  const std::optional<int64_t> sunset = dynamic::NextChange(s, m);
  ASSERT_TRUE(sunset);
  EXPECT_GT(dynamic::SunAt(m.utc + *sunset - 1, m.latitude, m.longitude).altitude, 0);
  EXPECT_LE(dynamic::SunAt(m.utc + *sunset, m.latitude, m.longitude).altitude, 0);
  EXPECT_EQ(dynamic::PictureFor(s, At(kSolstice + 22 * kHour)), 6) << "night";
}

TEST(DynamicSchedule, WithoutAPlaceTheTimeZonesMeridianStandsIn) {
  // The sun moves 15 degrees an hour, so three hours give 45. Fourteen would give 210, which is
  // held at 180 and not carried over to -150.
  EXPECT_EQ(dynamic::MeridianOf(3 * kHour), 45);
  EXPECT_EQ(dynamic::MeridianOf(-5 * kHour), -75);
  EXPECT_EQ(dynamic::MeridianOf(0), 0);
  EXPECT_EQ(dynamic::MeridianOf(14 * kHour), 180) << "past the date line it stays on the sphere";
}
