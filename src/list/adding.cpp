#include "list/adding.h"

#include "core/path_rules.h"
#include "core/text.h"

namespace listops {

std::string EntryKey(std::string_view path) {
  return text::UpperCaseCyr(paths::PlainForm(path));
}

std::unordered_multiset<std::string> AddingSession::KeysShared(
    const std::vector<std::string>& entries, const std::vector<std::string>& paths) {
  std::unordered_set<std::string> wanted;
  wanted.reserve(paths.size());
  for (const std::string& path : paths) wanted.insert(EntryKey(path));
  std::unordered_multiset<std::string> keys;
  for (const std::string& entry : entries)
    if (std::string key = EntryKey(entry); wanted.count(key) > 0) keys.insert(std::move(key));
  return keys;
}

AddingSession::AddingSession(StringList& list, Pruning pruning, Prepared* prepared)
    : list_(list), pruning_(std::move(pruning)) {
  if (prepared) {
    keys_ = std::move(prepared->keys);
    answered_ = prepared->answered;
    return;
  }
  keys_.reserve(static_cast<size_t>(list.Count()) * 2);
  for (int i = 0; i < list.Count(); ++i) keys_.insert(EntryKey(list.Get(i)));
}

bool AddingSession::Contains(std::string_view path) const {
  return keys_.count(EntryKey(path)) > 0;
}

bool AddingSession::AddNew(const std::string& path) {
  std::string key = EntryKey(path);
  if (keys_.count(key) > 0) return false;
  list_.Add(path);
  keys_.insert(std::move(key));
  added_.push_back(path);
  return true;
}

bool AddingSession::Keep(const std::string& entry) {
  auto it = keep_.find(entry);
  if (it != keep_.end()) return it->second;
  ++exists_queries_;
  bool keep = pruning_.Keeps(entry);
  keep_.emplace(entry, keep);
  return keep;
}

void AddingSession::Forget(int index) {
  auto it = keys_.find(EntryKey(list_.Get(index)));
  if (it != keys_.end()) keys_.erase(it);
}

void AddingSession::Remove(int index) {
  Forget(index);
  list_.Delete(index);
}

void AddingSession::RemoveEach(const std::vector<int>& at) {
  for (int i : at) Forget(i);
  list_.DeleteEach(at);
}

void AddingSession::Prune() {
  try {
    if (!pruned_) {
      // The first pass looks at every entry but the first, as CleanList does.
      // An entry of the list as it was prepared takes its answer from there,
      // in order (`was` counts them): the session's additions are the entries
      // between them, each of a key no other entry had, so no prepared entry
      // is one of them by name.
      const std::unordered_set<std::string_view> additions(added_.begin(), added_.end());
      auto added = [&additions](const std::string& entry) { return additions.count(entry) > 0; };
      size_t was = answered_ && list_.Count() > 0 && !added(list_.Get(0)) ? 1 : 0;
      // The entries that go are taken out together, once all are examined or
      // a failure ends the pass.
      std::vector<int> gone;
      try {
        for (int i = 1; i < list_.Count(); ++i) {
          const std::string entry = list_.Get(i);
          char asked = kUnasked;
          if (answered_ && !added(entry) && was < answered_->size()) asked = (*answered_)[was++];
          if (!(asked == kUnasked ? Keep(entry) : pruning_.Keeps(entry, asked))) gone.push_back(i);
        }
      } catch (...) {
        RemoveEach(gone);
        throw;
      }
      RemoveEach(gone);
      pruned_ = true;
    } else if (list_.Count() > 1) {
      // Everything from the second entry on passed before, except what was
      // added since and a former first entry that now stands lower.
      std::vector<std::string> suspects = std::move(added_);
      std::string first = list_.Get(0);
      if (first_ && *first_ != first) suspects.push_back(*first_);
      for (const std::string& s : suspects) {
        if (s == first || Keep(s)) continue;  // the first entry is never examined
        // Rare (a missing file, a folder, the placeholder): find it.
        for (int i = list_.Count() - 1; i >= 1; --i)
          if (list_.Get(i) == s) Remove(i);
      }
      added_.clear();
      first_ = std::move(first);  // the pass never takes the first entry out
      return;
    }
    added_.clear();
    first_ = list_.Count() > 0 ? std::optional(list_.Get(0)) : std::nullopt;
  } catch (...) {
    // As CleanList: a failure ends the pass, keeping what it removed.
  }
}

bool AcceptedForDrop(std::string_view path, picture::ExtraFormats extra) {
  // A device (CON.jpg on Windows 10) would be opened as one, never as a picture.
  if (paths::NamesDevice(path)) return false;
  const std::string ext = text::UpperCaseCyr(text::ExtractFileExt(path));
  for (const char* ok : {".BMP", ".JPG", ".JPEG", ".GIF", ".HTM", ".HTML"})
    if (ext == ok) return true;
  // The formats [Extras] turns on, by the extensions the decoders know them by.
  return picture::Extra(picture::FormatOf(path, extra));
}

bool ShortNameKeepsKind(std::string_view long_extension, std::string_view short_path) {
  const std::string wanted = text::UpperCaseCyr(long_extension);
  const std::string got = text::UpperCaseCyr(text::ExtractFileExt(short_path));
  return got == wanted || (wanted == ".HTML" && got == ".HTM");
}

namespace {
void DropOne(AddingSession& session, const std::string& path, picture::ExtraFormats extra) {
  if (AcceptedForDrop(path, extra)) session.AddNew(path);
  session.Prune();
}
}  // namespace

void DropFiles(StringList& list, int count, const std::function<std::string(int)>& path_at,
               const Pruning& pruning, picture::ExtraFormats extra) {
  ListUpdate update(list);
  list.Reserve(static_cast<size_t>(count));
  AddingSession session(list, pruning);
  for (int i = 0; i < count; ++i) DropOne(session, path_at(i), extra);
}

Dropping::Dropping(StringList& list, std::vector<std::string> items, Pruning pruning,
                   picture::ExtraFormats extra, AddingSession::Prepared* prepared)
    : list_(list),
      items_(std::move(items)),
      extra_(extra),
      session_(list, std::move(pruning), prepared) {
  list.Reserve(items_.size());
}

bool Dropping::Step(const std::function<bool()>& more) {
  ListUpdate update(list_);
  do {
    if (next_ >= items_.size()) break;
    DropOne(session_, items_[next_++], extra_);
  } while (more());
  return next_ >= items_.size();
}

std::vector<std::string> Dropping::TakeRest() {
  std::vector<std::string> rest(std::make_move_iterator(items_.begin() + next_),
                                std::make_move_iterator(items_.end()));
  items_.clear();
  next_ = 0;
  return rest;
}

}  // namespace listops
