// Pictures that follow the day: the schedule a HEIF file's XMP packet carries
// (Apple's apple_desktop:h24, :solar and :apr), which of the file's pictures
// it shows at a moment, and when that next changes. Portable: the moment is
// given, never read from the clock here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dynamic {

enum class Kind { kNone, kTimeOfDay, kSolar, kAppearance };

struct TimeEntry {
  double time = 0;  // a fraction of the day, local time
  int index = 0;    // of the file's top-level pictures
  bool operator==(const TimeEntry&) const = default;
};
struct SunEntry {
  double altitude = 0, azimuth = 0;  // degrees; azimuth from north, east positive
  int index = 0;
  bool operator==(const SunEntry&) const = default;
};

struct Schedule {
  Kind kind = Kind::kNone;
  std::vector<TimeEntry> times;  // kTimeOfDay, in order of time
  std::vector<SunEntry> suns;    // kSolar
  int light = -1, dark = -1;     // kAppearance; -1 where the file has none
  bool operator==(const Schedule&) const = default;
};

// The schedule of an XMP packet: the first of apple_desktop:solar, :h24 and
// :apr, as an attribute or an element, a base64 binary property list. None
// where there is none or it is malformed (a picture index below 0 included).
Schedule FromXmp(std::string_view xmp);

// `text` as base64 (blanks and line ends skipped), or nothing where it is not.
std::optional<std::string> FromBase64(std::string_view text);

struct Sun {
  double altitude = 0, azimuth = 0;  // degrees
};
// Where the sun stands at `utc` (seconds since 1970) seen from `latitude`,
// `longitude` (degrees, north and east positive), to about a hundredth of a
// degree.
Sun SunAt(int64_t utc, double latitude, double longitude);

struct Moment {
  int64_t utc = 0;     // seconds since 1970
  int utc_offset = 0;  // local time less UTC, seconds
  double latitude = 0, longitude = 0;
  std::optional<bool> light;  // the system's app mode where it has one
};

// The picture a schedule shows at `at`; -1 where it names none.
int PictureFor(const Schedule& schedule, const Moment& at);

// Seconds after `at` when the picture shown next differs, to the second,
// looked for a day ahead; nothing where it does not change by the clock (a
// light and dark pair that follows the app mode, or one picture all day).
std::optional<int64_t> NextChange(const Schedule& schedule, const Moment& at);

// A longitude the time zone implies where the user has given no place: its
// meridian, 15 degrees for each hour east of UTC.
double MeridianOf(int utc_offset);

}  // namespace dynamic
