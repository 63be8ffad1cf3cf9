// A shuffled order over the list: ticks and Next take the entries in a random
// order, each once a round; Previous walks back through what was shown.
// Portable: the random source is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace shuffle {

// A number in [0, bound), evenly.
using Random = std::function<uint32_t(uint32_t bound)>;

class Order {
 public:
  explicit Order(Random random) : random_(std::move(random)) {}

  // The entry to show after `current` in a list of `count` entries: the next
  // of this round; a new round, which never begins with `current`, when this
  // one is used up. Never `current` itself while there are others. -1 for an
  // empty list.
  int Next(int current, int count);
  // The entry shown before `current`, walking back; -1 when nothing shown
  // before it is remembered.
  int Previous(int current, int count);
  // What the rest of this round will show, the next first, for a list of
  // `count` entries; empty where the round was made for another list.
  std::vector<int> Coming(int count) const;
  // The list is another now (added to, deleted from, loaded, reordered): a
  // new round, and nothing to walk back to.
  void Reset();

 private:
  void NewRound(int current, int count);

  static constexpr size_t kRemembered = 100000;

  Random random_;
  int count_ = -1;          // the list's length the round was made for
  std::vector<int> round_;  // still to come this round, the next last
  std::vector<int> shown_;  // what was shown, the latest last
};

}  // namespace shuffle
