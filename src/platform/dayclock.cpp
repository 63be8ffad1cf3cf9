#include "platform/dayclock.h"

#include <mutex>

#include "platform/win.h"

namespace dayclock {

std::function<std::pair<int64_t, int>()> clock_hook;

namespace {

std::mutex place_lock;
thread_local std::optional<int64_t> as_of;
std::optional<extras::Options::Place> place;

// 1601 to 1970 in the system's 100-nanosecond ticks.
constexpr int64_t kUnixEpoch = 116444736000000000;

int64_t Seconds(const FILETIME& t) {
  const int64_t ticks =
      static_cast<int64_t>(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart);
  return (ticks - kUnixEpoch) / 10000000;
}

std::pair<int64_t, int> SystemClock() {
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  // The offset the time zone has now, daylight saving included.
  FileTimeToLocalFileTime(&utc, &local);
  const int64_t now = Seconds(utc);
  return {now, static_cast<int>(Seconds(local) - now)};
}

}  // namespace

void SetPlace(std::optional<extras::Options::Place> where) {
  std::lock_guard<std::mutex> hold(place_lock);
  place = where;
}

bool PlaceGuessed() {
  std::lock_guard<std::mutex> hold(place_lock);
  return !place;
}

AsOf::AsOf(std::optional<int64_t> utc) : was_(as_of) {
  if (utc) as_of = utc;
}

AsOf::~AsOf() {
  as_of = was_;
}

dynamic::Moment Now() {
  // The offset is today's even for a moment to come: across a change of
  // daylight saving the bitmap made ahead no longer matches, and the change
  // converts its own.
  const auto [utc, offset] = clock_hook ? clock_hook() : SystemClock();
  dynamic::Moment m;
  m.utc = as_of.value_or(utc);
  m.utc_offset = offset;
  {
    std::lock_guard<std::mutex> hold(place_lock);
    m.latitude = place ? place->latitude : kGuessedLatitude;
    m.longitude = place ? place->longitude : dynamic::MeridianOf(offset);
  }
  m.light = AppMode();
  return m;
}

std::optional<bool> AppMode() {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value != 0;
}

}  // namespace dayclock
