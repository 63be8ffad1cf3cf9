// Dropping 1,000 files onto a list of 10,000 entries: the fast drop against the
// plain loop (a full membership scan and a full pruning pass per item). Each
// file-existence query is counted; on a real disk each one costs a system call.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "vector_string_list.h"
#include "list/adding.h"
#include "core/text.h"

namespace {

struct Scene {
  std::vector<std::string> list, drop;
  std::unordered_set<std::string> files;
  Scene() {
    for (int i = 0; i < 10000; ++i)
      list.push_back("C:\\Фото\\Архив\\снимок " + std::to_string(i) + ".jpg");
    for (int i = 0; i < 1000; ++i) drop.push_back("D:\\Новые\\IMG_" + std::to_string(i) + ".JPG");
    files.insert(list.begin(), list.end());
    files.insert(drop.begin(), drop.end());
  }
};

const Scene& TheScene() {
  static const Scene s;
  return s;
}

void Run(benchmark::State& state, bool fast) {
  const Scene& s = TheScene();
  int64_t queries = 0;
  const listops::Pruning exists{[&](const std::string& p) {
                                  ++queries;
                                  return s.files.count(p) > 0;
                                },
                                "C:\\Users\\u\\AppData\\Local\\Microsoft\\WALLPAPER1.BMP"};
  for (auto _ : state) {
    state.PauseTiming();
    VectorStringList list(s.list);
    queries = 0;
    state.ResumeTiming();
    if (fast) {
      listops::DropFiles(
          list, static_cast<int>(s.drop.size()),
          [&](int i) { return s.drop[static_cast<size_t>(i)]; }, exists);
    } else {
      for (const std::string& p : s.drop) {
        if (listops::AcceptedForDrop(p) && !ListContains(p, list)) list.Add(p);
        listops::CleanList(list, exists);
      }
    }
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["exists_queries"] = static_cast<double>(queries);
}

BENCHMARK_CAPTURE(Run, fast_drop, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, plain_loop, false)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
