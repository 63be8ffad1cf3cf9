// The preview of a 6000 x 4000 photograph: decoding reduced to what the pane
// draws against decoding it whole. Time by Google Benchmark; peak memory of each
// way measured in a child process of its own, reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "picture_fixtures.h"
#include "core/picture/decode.h"
#include "core/preview_rules.h"

namespace {

const std::string& Photo() {
  static const std::string jpeg = fixtures::EncodeJpeg(fixtures::MakeGrainyPixels(6000, 4000), 90);
  return jpeg;
}

picture::Size Pane(picture::Size full) {
  preview::Placement p = preview::Fit(full, {267, 236});
  return {p.width, p.height};
}

bool Decode(bool reduced) {
  picture::Decoded out;
  std::string error;
  const std::string& j = Photo();
  return picture::DecodeJpeg(reinterpret_cast<const uint8_t*>(j.data()), j.size(),
                             reduced ? picture::CoverFor(Pane) : nullptr, out, error);
}

// Peak resident memory (KiB) of a child that decodes once, less that of a child
// that does nothing: the memory the decode itself needed at its worst.
long PeakKiB(bool decode, bool reduced) {
  pid_t pid = fork();
  if (pid == 0) _exit(decode && !Decode(reduced) ? 1 : 0);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

void Preview(benchmark::State& state, bool reduced) {
  Photo();
  for (auto _ : state) benchmark::DoNotOptimize(Decode(reduced));
  long base = PeakKiB(false, false);
  state.counters["peak_extra_MiB"] = (PeakKiB(true, reduced) - base) / 1024.0;
}

BENCHMARK_CAPTURE(Preview, reduced_to_the_pane, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, whole_picture, false)->Unit(benchmark::kMillisecond);

}  // namespace
