// Whether the user is busy in a way that an automatic change must not disturb:
// a full-screen program in front, or the computer running on battery.
#pragma once
#include "core/extras.h"

namespace busy {

// What the system says at a moment.
struct Signals {
  // A program fills its monitor in front (not the desktop or the taskbar), or
  // the shell says so: busy, full-screen Direct3D, presentation mode.
  bool full_screen = false;
  bool on_battery = false;
};

// The system's signals now.
Signals Read();

// Whether a tick changes nothing under `options` while `now` holds.
bool Pauses(const extras::Options& options, const Signals& now);

}  // namespace busy
