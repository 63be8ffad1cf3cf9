// The moment a dynamic desktop's picture is chosen for: the clock, the time
// zone's offset now, where the user is, and the system's app mode.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "core/dynamic.h"
#include "core/extras.h"

namespace dayclock {

// Where the user is ([Extras] Location); none where not given. Read by every
// decode, on whatever thread it runs.
void SetPlace(std::optional<extras::Options::Place> place);

// Without a place: the time zone's meridian, at the latitude most people live
// near in the northern hemisphere.
inline constexpr double kGuessedLatitude = 50;

// Now, as a schedule is read against it.
dynamic::Moment Now();

// While one lives, Now() on its thread is `utc` (seconds since 1970), where
// given: a bitmap of a moment to come is made, and keyed, as of that moment.
class AsOf {
 public:
  explicit AsOf(std::optional<int64_t> utc);
  ~AsOf();
  AsOf(const AsOf&) = delete;
  AsOf& operator=(const AsOf&) = delete;

 private:
  std::optional<int64_t> was_;
};
// Whether Now() guesses the place from the time zone.
bool PlaceGuessed();

// The system's app mode, AppsUseLightTheme: light, dark, or none where the
// system has no such setting (before Windows 10).
std::optional<bool> AppMode();

// For the tests: the clock (seconds since 1970, UTC) and local time's offset
// from UTC (seconds) in place of the system's.
extern std::function<std::pair<int64_t, int>()> clock_hook;

}  // namespace dayclock
