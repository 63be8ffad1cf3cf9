// The list-file codec on any bytes: what a load gives, a save writes so that the
// next load gives the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/list_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entries = list_text::Parse(bytes);
  for (const auto& e : entries)
    if (e.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  if (list_text::Parse(list_text::Format(entries)) != entries) std::abort();
  return 0;
}
