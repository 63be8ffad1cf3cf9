// The dynamic desktop's schedule reader: any bytes as a binary property list,
// and as an XMP packet, never crash, and a schedule read names only indexes a
// file may hold, its times within the day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/bplist.h"
#include "core/dynamic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bplist::Parse(bytes);
  const dynamic::Schedule s = dynamic::FromXmp(bytes);
  for (const dynamic::TimeEntry& e : s.times)
    if (e.index < 0 || !(e.time >= 0 && e.time <= 1)) std::abort();
  for (const dynamic::SunEntry& e : s.suns)
    if (e.index < 0) std::abort();
  if (s.kind != dynamic::Kind::kNone) {
    const dynamic::Moment at{1718928000, 10800, 55.75, 37.62, std::nullopt};
    dynamic::PictureFor(s, at);
    if (const auto next = dynamic::NextChange(s, at); next && (*next <= 0 || *next > 86400))
      std::abort();
  }
  return 0;
}
