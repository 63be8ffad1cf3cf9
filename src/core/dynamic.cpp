// The schedules of Apple's dynamic desktops, and the sun's place in the sky.
#include "core/dynamic.h"

#include <algorithm>
#include <cmath>

#include "core/bplist.h"

namespace dynamic {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;
constexpr int64_t kDay = 86400;

// The value of `name` in the packet: an attribute's (name="...") or an
// element's (<name>...</name>); empty where neither is there.
std::string_view Property(std::string_view xmp, std::string_view name) {
  // A hit counts only when it stands as a whole name. The character before it is tested first,
  // then what follows: in a longer name that begins the same way the next character is neither '='
  // nor '>', and the search goes on.
  for (size_t at = xmp.find(name); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
    // The name alone, not the tail of a longer one.
    if (at > 0) {
      const char before = xmp[at - 1];
      if (before != ' ' && before != '\t' && before != '\r' && before != '\n' && before != '<')
        continue;
    }
    size_t p = at + name.size();
    while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t' || xmp[p] == '\r' || xmp[p] == '\n'))
      ++p;
    if (p >= xmp.size()) break;
    const bool element = at > 0 && xmp[at - 1] == '<';
    if (xmp[p] == '=' && !element) {
      ++p;
      while (p < xmp.size() && (xmp[p] == ' ' || xmp[p] == '\t')) ++p;
      if (p >= xmp.size() || (xmp[p] != '"' && xmp[p] != '\'')) continue;
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside. The result is a view into xmp and lives no longer than it.
      const size_t end = xmp.find(xmp[p], p + 1);
      if (end == std::string_view::npos) break;
      return xmp.substr(p + 1, end - p - 1);
    }
    if (xmp[p] == '>' && element) {
      const size_t end = xmp.find('<', p + 1);
      if (end == std::string_view::npos) break;
      return xmp.substr(p + 1, end - p - 1);
    }
  }
  return {};
}

// A member's number; not a number where it has none.
double NumberOf(const bplist::Value* v) {
  const std::optional<double> n = v ? v->Number() : std::nullopt;
  return n ? *n : std::nan("");
}

std::optional<int> Index(const bplist::Value* v) {
  const std::optional<double> n = v ? v->Number() : std::nullopt;
  // Whole numbers from 0 to 10000 pass, held as an integer or a real: 3.0 gives 3, while 2.5 gives
  // nothing. NaN gets past the two range tests but differs from its own floor, so it never reaches
  // the cast.
  if (!n || *n < 0 || *n > 10000 || *n != std::floor(*n)) return std::nullopt;
  return static_cast<int>(*n);
}

bool Appearance(const bplist::Value& top, Schedule& s) {
  // Both members are checked before either is stored, so a failed call leaves the schedule's pair
  // as it was.
  const std::optional<int> light = Index(top.Get("l")), dark = Index(top.Get("d"));
  if (!light || !dark) return false;
  s.light = *light;
  s.dark = *dark;
  return true;
}

Schedule Read(Kind kind, const bplist::Value& top) {
  Schedule s;
  s.kind = kind;
  if (kind == Kind::kAppearance) return Appearance(top, s) ? s : Schedule{};
  // The pair is optional beside a list of suns or times, and a bad one does not reject the
  // schedule. A bad entry in the list itself, below, rejects all of it.
  if (const bplist::Value* ap = top.Get("ap"); ap && !Appearance(*ap, s)) s.light = s.dark = -1;
  const bplist::Value* list = top.Get(kind == Kind::kSolar ? "si" : "ti");
  if (!list || list->kind != bplist::Value::Kind::kArray || list->array.empty()) return {};
  for (const bplist::Value& e : list->array) {
    const std::optional<int> index = Index(e.Get("i"));
    if (!index) return {};
    if (kind == Kind::kSolar) {
      const double altitude = NumberOf(e.Get("a")), azimuth = NumberOf(e.Get("z"));
      if (!std::isfinite(altitude) || !std::isfinite(azimuth)) return {};
      s.suns.push_back({altitude, azimuth, *index});
    } else {
      const double time = NumberOf(e.Get("t"));
      if (!(time >= 0 && time <= 1)) return {};  // NaN fails too
      s.times.push_back({time, *index});
    }
  }
  // PictureFor takes the last entry at or before now and so needs this order. The sort is stable:
  // of two entries with the same time, the one later in the file is shown. For kSolar the vector
  // is empty and nothing happens.
  std::stable_sort(s.times.begin(), s.times.end(),
                   [](const TimeEntry& a, const TimeEntry& b) { return a.time < b.time; });
  return s;
}

double DayFraction(const Moment& at) {
  const int64_t local = at.utc + at.utc_offset;
  // The remainder of a negative number is negative in C++, hence the second step. With utc 0 and
  // an offset of -3600, -3600 + 86400 = 82800, which is 23:00 of the day before, or about 0.958.
  return static_cast<double>(((local % kDay) + kDay) % kDay) / kDay;
}

// Of two places on the sky, how far apart they are, as the cosine of the angle.
double Nearness(double alt1, double azi1, double alt2, double azi2) {
  // This is the dot product of the two directions as unit vectors: 1 for the same place, -1 for
  // opposite ones. Azimuths of 359 and 1 degrees come out 2 degrees apart with no special case.
  return std::sin(alt1 * kRad) * std::sin(alt2 * kRad) +
         std::cos(alt1 * kRad) * std::cos(alt2 * kRad) * std::cos((azi1 - azi2) * kRad);
}

}  // namespace

std::optional<std::string> FromBase64(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0, padding = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      ++padding;
      continue;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      continue;
    } else {
      return std::nullopt;
    }
    // Blanks may follow the padding, since they are skipped before this test.
    if (padding) return std::nullopt;  // nothing after the padding
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8 & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // One letter left over carries 6 bits, too few for a byte. Missing padding is accepted, because
  // the leftover letters alone tell how many bytes remain.
  if (count == 1 || padding > 2) return std::nullopt;
  // Two letters hold 12 bits, of which the low 4 are filler: "TQ" is 19 and 16, so 19 * 64 + 16 =
  // 1232, and 1232 >> 4 = 77, the letter M. Three letters hold 18 bits and drop the low 2.
  if (count == 2) out += static_cast<char>(bits >> 4);
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2 & 0xFF);
  }
  return out;
}

Schedule FromXmp(std::string_view xmp) {
  for (const auto& [name, kind] : {std::pair{"apple_desktop:solar", Kind::kSolar},
                                   std::pair{"apple_desktop:h24", Kind::kTimeOfDay},
                                   std::pair{"apple_desktop:apr", Kind::kAppearance}}) {
    // The first name with a value that is not empty settles the result. If that value turns out
    // malformed the answer is an empty schedule, and the later names are not tried.
    const std::string_view value = Property(xmp, name);
    if (value.empty()) continue;
    const std::optional<std::string> bytes = FromBase64(value);
    if (!bytes) return {};
    const std::optional<bplist::Value> top = bplist::Parse(*bytes);
    if (!top || top->kind != bplist::Value::Kind::kDict) return {};
    return Read(kind, *top);
  }
  return {};
}

Sun SunAt(int64_t utc, double latitude, double longitude) {
  // The sun's mean orbit corrected by its two largest terms (the almanac's
  // low-precision formulae), then turned into the observer's horizon.
  const double n = static_cast<double>(utc) / kDay + 2440587.5 - 2451545.0;
  // The angles are cut to one turn but may stay negative for times before n = 0, which does no
  // harm because they go only into sines and cosines.
  const double mean_longitude = std::fmod(280.460 + 0.9856474 * n, 360);
  const double anomaly = std::fmod(357.528 + 0.9856003 * n, 360) * kRad;
  const double ecliptic =
      (mean_longitude + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2 * anomaly)) * kRad;
  const double obliquity = (23.439 - 0.0000004 * n) * kRad;
  // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose for half of the
  // year.
  const double right_ascension =
      std::atan2(std::cos(obliquity) * std::sin(ecliptic), std::cos(ecliptic));
  const double declination = std::asin(std::sin(obliquity) * std::sin(ecliptic));
  const double sidereal = std::fmod(280.46061837 + 360.98564736629 * n, 360) + longitude;
  // The hour angle is 0 when the sun crosses the observer's meridian and grows as it moves west.
  const double hour_angle = sidereal * kRad - right_ascension;
  const double lat = latitude * kRad;
  const double altitude = std::asin(std::sin(lat) * std::sin(declination) +
                                    std::cos(lat) * std::cos(declination) * std::cos(hour_angle));
  double azimuth = std::atan2(-std::sin(hour_angle), std::tan(declination) * std::cos(lat) -
                                                         std::sin(lat) * std::cos(hour_angle)) /
                   kRad;
  // atan2 gives -180 to 180 with west negative; this makes it 0 to 360, so due west changes from
  // -90 to 270.
  if (azimuth < 0) azimuth += 360;
  return {altitude / kRad, azimuth};
}

int PictureFor(const Schedule& s, const Moment& at) {
  switch (s.kind) {
    case Kind::kTimeOfDay: {
      // With entries at 0.25 and 0.75, a moment at 0.1 shows the second entry's picture, carried
      // over from the evening before.
      if (s.times.empty()) return -1;
      const double now = DayFraction(at);
      // The latest at or before now; before the day's first, the day before's last.
      int shown = s.times.back().index;
      for (const TimeEntry& e : s.times)
        if (e.time <= now) shown = e.index;
      return shown;
    }
    case Kind::kSolar: {
      if (s.suns.empty()) return -1;
      const Sun sun = SunAt(at.utc, at.latitude, at.longitude);
      const SunEntry* best = &s.suns.front();
      // A cosine is never below -1, so the first entry is always taken. On a tie the earlier entry
      // stays, as the comparison is strict.
      double nearest = -2;
      for (const SunEntry& e : s.suns) {
        const double near = Nearness(sun.altitude, sun.azimuth, e.altitude, e.azimuth);
        if (near > nearest) nearest = near, best = &e;
      }
      return best->index;
    }
    case Kind::kAppearance: {
      // A known app mode wins over the sun; without one, the light picture is shown while the
      // sun's computed altitude is above the horizon.
      const bool light =
          at.light ? *at.light : SunAt(at.utc, at.latitude, at.longitude).altitude > 0;
      return light ? s.light : s.dark;
    }
    default:
      return -1;
  }
}

std::optional<int64_t> NextChange(const Schedule& s, const Moment& at) {
  if (s.kind == Kind::kNone || (s.kind == Kind::kAppearance && at.light)) return std::nullopt;
  const int now = PictureFor(s, at);
  // Only utc moves. The offset, the place and the app mode stay those of `at`, so a clock change
  // within the day ahead is not foreseen.
  auto shown_after = [&](int64_t seconds) {
    Moment later = at;
    later.utc += seconds;
    return PictureFor(s, later);
  };
  if (s.kind == Kind::kTimeOfDay) {
    // The times of the day from now on, today's then tomorrow's: the first
    // whose picture differs, to the second it begins.
    const int64_t into_day = ((at.utc + at.utc_offset) % kDay + kDay) % kDay;
    std::vector<int64_t> starts;
    for (const TimeEntry& e : s.times) {
      // A time between two seconds begins at the next whole one: 0.00001 of a day is 0.864 s, so
      // 1. The small term keeps a product a hair above a whole second from being pushed to the
      // next.
      const int64_t start = static_cast<int64_t>(std::ceil(e.time * kDay - 1e-6));
      // At 20:00 into_day is 72000, so an entry at 0.25 (21600) comes after 21600 + 86400 - 72000
      // = 36000 s. An entry that begins this very second counts as tomorrow's.
      starts.push_back(start > into_day ? start - into_day : start + kDay - into_day);
    }
    std::sort(starts.begin(), starts.end());
    // Starts that bring the same picture again are passed over, so several entries with one index
    // never cause a change.
    for (const int64_t after : starts)
      if (shown_after(after) != now) return after;
    return std::nullopt;
  }
  // The sun moves little in a minute: the first minute of the next day whose
  // picture differs, then the second within it.
  int64_t before = 0;
  for (int64_t after = 60; after <= kDay; after += 60) {
    if (shown_after(after) == now) {
      before = after;
      continue;
    }
    int64_t lo = before, hi = after;  // shown at lo is now's, at hi is not
    // The span is at most 60 seconds, so this ends after no more than six halvings.
    while (hi - lo > 1) {
      const int64_t mid = (lo + hi) / 2;
      (shown_after(mid) == now ? lo : hi) = mid;
    }
    return hi;
  }
  return std::nullopt;
}

double MeridianOf(int utc_offset) {
  // A day of 86400 seconds over 360 degrees is 240 seconds a degree: an offset of 10800 gives 45.
  // UTC+13 would give 195 and is held at 180.
  return std::clamp(utc_offset / 240.0, -180.0, 180.0);
}

}  // namespace dynamic
