// Dynamic desktops on the desktop: the one timer for the next picture, and
// the picture for now after whatever moved the moment.
#include <algorithm>

#include "core/dynamic.h"
#include "platform/dayclock.h"
#include "platform/picture_file.h"
#include "ui/form1.h"

namespace {
constexpr char kPlaceGuessed[] =
    "Место не задано: положение солнца считается по часовому поясу "
    "(место можно указать в дополнительных настройках)";
}  // namespace

void TForm1::ScheduleDaylight(const WallpaperAhead::Shows& shown) {
  KillTimer(Handle(), kDaylightTimer);
  daylight_shown_ = false;
  daylight_next_.reset();
  const dynamic::Moment now = dayclock::Now();
  std::optional<int64_t> soonest;
  bool by_sun = false;
  for (const std::string& path : shown.paths) {
    try {
      // Only a HEIF or AVIF file is opened for its schedule.
      PictureFile file(path, extras_.formats);
      const dynamic::Schedule& schedule = file.Schedule();
      if (schedule.kind == dynamic::Kind::kNone) continue;
      daylight_shown_ = true;
      by_sun = by_sun || schedule.kind == dynamic::Kind::kSolar ||
               (schedule.kind == dynamic::Kind::kAppearance && !now.light);
      if (const std::optional<int64_t> next = dynamic::NextChange(schedule, now))
        soonest = std::min(soonest.value_or(*next), *next);
    } catch (...) {
      // A file that went: nothing to wait for.
    }
  }
  // A moment late rather than early, so that the picture has changed when it comes.
  if (soonest) {
    SetTimer(Handle(), kDaylightTimer, static_cast<UINT>(*soonest * 1000 + 500), nullptr);
    daylight_next_ = shown;
    daylight_next_->at = now.utc + *soonest;
  }
  // Said once a run, and taken back once the user gives a place.
  const bool guessing = by_sun && dayclock::PlaceGuessed();
  if (guessing && !place_guess_said_) {
    place_guess_said_ = true;
    ShowNotice(kPlaceGuessed);
  } else if (!guessing && notice_ == kPlaceGuessed) {
    ShowNotice("");
  }
}

void TForm1::DaylightChanged() {
  KillTimer(Handle(), kDaylightTimer);
  if (!daylight_shown_) return;
  ReapplyWallpaper();  // hands the picture for now, and sets the timer again
  PreviewSoon();
}
