/*
 * Prunes, reverses and empties lists of paths, and steps through them with wrap-around. AskAll can
 * query the files ahead on up to two threads; its answers go by list position to CleanList, where
 * Pruning::Keeps uses them and asks afresh only for what is kUnasked. CleanList deletes only after
 * its pass, so positions and answers stay matched.
 */
#include "list/list_routines.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/text.h"

namespace listops {

bool IsSystemWallpaper(std::string_view path, std::string_view placeholder) {
  return text::SameText(path, placeholder);
}

bool Pruning::Keeps(const std::string& entry, char asked) const {
  const bool there = asked == kUnasked ? exists(entry) : asked == 1;
  return there && !IsSystemWallpaper(entry, placeholder);
}

std::vector<char> AskAll(const std::vector<std::string>& entries, size_t first,
                         const FileExistsFn& exists, std::atomic<size_t>* asked,
                         const std::atomic<bool>* stop,
                         const std::function<void(size_t asked)>& progress,
                         std::chrono::milliseconds every) {
  // One char per entry, so two threads can write neighbouring answers without a lock.
  std::vector<char> answers(entries.size(), kUnasked);
  if (first >= entries.size()) return answers;
  // Handed out in runs, so that the threads rarely meet on the counter.
  constexpr size_t kRun = 64;
  // hardware_concurrency may return 0, which the clamp lifts to 1. No thread starts without a run
  // for it: on two cores 64 entries give one thread, 65 give two.
  const size_t threads =
      std::min<size_t>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 2),
                       (entries.size() - first + kRun - 1) / kRun);
  std::atomic<size_t> next{first}, done{0};
  std::atomic<size_t> working{progress ? threads : 0};
  auto work = [&] {
    for (;;) {
      const size_t from = next.fetch_add(kRun);
      if (from >= entries.size()) break;
      const size_t to = std::min(entries.size(), from + kRun);
      for (size_t i = from; i < to && !(stop && *stop); ++i) {
        // An exception leaving a helper thread would end the program.
        try {
          answers[i] = exists(entries[i]) ? 1 : 0;
        } catch (...) {
          // Left unasked: the pass asks it again itself.
        }
        if (asked) ++*asked;
        ++done;
      }
      if (stop && *stop) break;
    }
    if (progress) --working;
  };
  std::vector<std::thread> helpers;
  // Without `progress` the calling thread is one of the workers, so one helper fewer starts.
  for (size_t t = progress ? 0 : 1; t < threads; ++t) helpers.emplace_back(work);
  if (progress) {
    auto told = std::chrono::steady_clock::now();
    while (working > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (const auto now = std::chrono::steady_clock::now(); now - told >= every) {
        progress(done);
        told = now;
      }
    }
  } else {
    work();
  }
  // The helpers use this function's locals by reference, so they must end before it returns.
  for (std::thread& helper : helpers) helper.join();
  return answers;
}

void CleanList(StringList& list, const Pruning& pruning, const std::vector<char>* answered) {
  if (list.Count() < 2) return;
  // Each entry is examined once, in order; those that go are taken out
  // together once all are examined or a failure ends the pass, as one after
  // another would have taken them.
  std::vector<int> gone;
  try {
    for (int i = 1; i < list.Count(); ++i) {
      const auto at = static_cast<size_t>(i);
      const char asked = answered && at < answered->size() ? (*answered)[at] : kUnasked;
      if (!pruning.Keeps(list.Get(i), asked)) gone.push_back(i);
    }
  } catch (...) {
  }
  try {
    ListUpdate update(list);
    list.DeleteEach(gone);
  } catch (...) {
  }
}

void ReverseList(StringList& list) {
  std::vector<std::string> items = list.ToVector();
  std::vector<std::string> reversed(items.rbegin(), items.rend());
  list.Assign(reversed);
}

void DeleteSelected(WallpaperStrings& list, const std::function<void()>& pump) {
  ListUpdate update(list);
  int i = 0;
  while (i < list.Count()) {
    if (list.Selected(i)) {
      // `i` stays: the entry after the deleted one now has this index.
      list.Delete(i);
      if (pump) pump();
    } else {
      ++i;
    }
  }
  if (list.Count() > 0) list.SetItemIndex(0);
}

void RemovePlaceholder(StringList& list, std::string_view placeholder) {
  if (list.Count() == 1 && IsSystemWallpaper(list.Get(0), placeholder)) list.Clear();
}

// From -1 this steps to 0; of five entries, 4 wraps to 0.
int NextIndex(int current, int count) {
  return current >= count - 1 ? 0 : current + 1;
}
// Of five entries, 0 and -1 both step to 4; a count of 0 gives -1 from there.
int PrevIndex(int current, int count) {
  return current <= 0 ? count - 1 : current - 1;
}

}  // namespace listops
