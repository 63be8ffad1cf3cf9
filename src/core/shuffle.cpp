#include "core/shuffle.h"

#include <utility>

namespace shuffle {

void Order::Reset() {
  count_ = -1;
  round_.clear();
  shown_.clear();
}

void Order::NewRound(int current, int count) {
  count_ = count;
  round_.clear();
  for (int i = 0; i < count; ++i) round_.push_back(i);
  // Fisher-Yates; the round is taken from the back.
  for (size_t i = round_.size(); i > 1; --i)
    std::swap(round_[i - 1], round_[random_(static_cast<uint32_t>(i))]);
  // The entry just shown does not open the round: it swaps with another.
  if (count > 1 && round_.back() == current)
    std::swap(round_.back(), round_[random_(static_cast<uint32_t>(count - 1))]);
}

std::vector<int> Order::Coming(int count) const {
  if (count != count_) return {};
  return std::vector<int>(round_.rbegin(), round_.rend());
}

int Order::Next(int current, int count) {
  if (count <= 0) {
    Reset();
    return -1;
  }
  if (count != count_) Reset();
  if (round_.empty()) NewRound(current, count);
  // Never the picture on the screen, which Previous or a click may have put
  // there: another of the round comes first; where it is the round's last, it
  // has been shown this round after all, and a new round begins.
  if (count > 1 && round_.back() == current) {
    if (round_.size() > 1)
      std::swap(round_.back(), round_[random_(static_cast<uint32_t>(round_.size() - 1))]);
    else
      NewRound(current, count);
  }
  // Moved by other means since (a click in the list): the way back starts here.
  if (shown_.empty() || shown_.back() != current) {
    shown_.clear();
    if (current >= 0 && current < count) shown_.push_back(current);
  }
  const int next = round_.back();
  round_.pop_back();
  shown_.push_back(next);
  // A day of one-second ticks is remembered; older steps are let go.
  if (shown_.size() > kRemembered) shown_.erase(shown_.begin(), shown_.begin() + kRemembered / 2);
  return next;
}

int Order::Previous(int current, int count) {
  if (count != count_ || shown_.size() < 2 || shown_.back() != current) {
    // Walked off what is remembered, or moved by other means: no way back.
    shown_.clear();
    return -1;
  }
  shown_.pop_back();
  return shown_.back();
}

}  // namespace shuffle
