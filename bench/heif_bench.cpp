// A phone's 12-megapixel HEIC (a grid of 512 x 512 tiles) and a 4K AVIF made
// ready for a 1024 x 768 screen filled, against libheif's own decode of the
// whole picture with the same libraries (what heif-convert does). Peak memory
// of each way measured in a child process of its own, beside the decoded
// picture's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/picture/decode.h"
#include "core/placement.h"

#include "libheif_whole.h"

namespace {

std::string Read(const char* name) {
  std::ifstream in(std::string(VELD_HEIF_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a fill of the screen decodes: the part that shows, at the size it shows.
bool Conversion(const std::string& file) {
  picture::Decoded out;
  std::string error;
  return picture::Decode(picture::Format::kHeic, file,
                         place::CoverFor(place::Placement::kFill, {1024, 768}), out, error);
}

long PeakKiB(bool (*decode)(const std::string&), const std::string& file) {
  // What earlier decodes freed goes back to the system first: a child would
  // otherwise decode into pages already resident, unseen.
  malloc_trim(0);
  pid_t pid = fork();
  if (pid == 0) _exit(decode && !decode(file) ? 1 : 0);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

void Heif(benchmark::State& state, const char* name, bool (*decode)(const std::string&)) {
  const std::string file = Read(name);
  if (file.empty()) return state.SkipWithError("the test pictures were not made");
  const long base = PeakKiB(nullptr, file);
  state.counters["peak_extra_MiB"] = (PeakKiB(decode, file) - base) / 1024.0;
  for (auto _ : state)
    if (!decode(file)) return state.SkipWithError("not decoded");
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
  heif_context_get_primary_image_handle(context, &handle);
  state.counters["decoded_MiB"] =
      heif_image_handle_get_width(handle) * 3.0 * heif_image_handle_get_height(handle) / (1 << 20);
  heif_image_handle_release(handle);
  heif_context_free(context);
}

BENCHMARK_CAPTURE(Heif, phone_heic_filled, "phone.heic", Conversion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Heif, phone_heic_libheif_whole, "phone.heic", LibheifWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Heif, uhd_avif_filled, "uhd.avif", Conversion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Heif, uhd_avif_libheif_whole, "uhd.avif", LibheifWhole)
    ->Unit(benchmark::kMillisecond);

}  // namespace
