// The monitors as the system has them now.
#pragma once
#include <vector>

#include "core/monitors.h"

// Every monitor's rectangle in virtual-screen coordinates (the primary's corner
// at 0, 0), in the system's order.
std::vector<monitors::Monitor> ReadMonitors();
