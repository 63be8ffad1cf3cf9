// The next wallpaper made ready before it is asked for: where the program
// converts a picture for the system's painter, the conversion of the picture
// that comes next runs on a thread of its own at below-normal priority, so
// that the change itself only hands a ready bitmap to the system.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/extras.h"
#include "core/monitors.h"

class WallpaperAhead {
 public:
  // The bitmaps live beside `bitmap_path` (the one a change converts into)
  // and are removed with this object.
  explicit WallpaperAhead(std::string bitmap_path);
  ~WallpaperAhead();
  WallpaperAhead(const WallpaperAhead&) = delete;
  WallpaperAhead& operator=(const WallpaperAhead&) = delete;

  // What a bitmap shows: one picture on the whole desktop (`layout` empty),
  // `paths[i]` on the monitor `layout[i]`, or with `span` the one picture
  // across all of `layout`.
  struct Shows {
    std::vector<std::string> paths;
    std::vector<monitors::Monitor> layout;
    int style = 0;  // the placement, as the style selector's index says
    bool span = false;
    // A moment to come (seconds since 1970) whose dynamic desktops' pictures
    // the bitmap shows; now where none.
    std::optional<int64_t> at;
  };
  static Shows One(const std::string& path, int style) { return {{path}, {}, style}; }

  // Starts making the bitmap of `shows` ready; what was being made for
  // another is dropped. The next entry's and the one of the desktop's next
  // scheduled moment (`shows.at`) are kept apart, the next entry's made first.
  void Prepare(const Shows& shows, const extras::Options& options);
  // The ready bitmap of `shows`, or "" when there is none (or a picture, the
  // screen or the desktop's colour changed since). Where there is none, waits
  // for a conversion under way, so that the change's own never runs beside it.
  std::string Ready(const Shows& shows, const extras::Options& options);
  // What is now on the desktop, and the bitmap it was handed as (a ready one,
  // or `bitmap_path` freshly converted): the one before it is kept for
  // Previous.
  void Shown(const Shows& shows, const extras::Options& options, const std::string& bitmap);

  const std::string& BitmapPath() const { return bitmap_path_; }

 private:
  // Everything a ready bitmap depends on.
  struct Stamp {
    std::string path;
    uint64_t size = 0, written = 0;
    int shown = -1;  // a dynamic desktop's picture at the time (see PictureFile::ShownNow)
    bool operator==(const Stamp&) const = default;
  };
  struct Key {
    std::vector<Stamp> pictures;
    std::vector<monitors::Monitor> layout;
    int style = 0;
    bool span = false;
    extras::Stretch stretch{};
    picture::ExtraFormats formats{};
    bool upright = false;
    int width = 0, height = 0, monitors = 0;
    uint32_t colour = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::string file;
    std::optional<int64_t> at;
  };
  // What a ready bitmap is for: the next entry, or the desktop later.
  enum Kind { kNext, kLater, kKinds };
  static Kind KindOf(const Shows& shows) { return shows.at ? kLater : kNext; }
  static std::optional<Key> KeyOf(const Shows& shows, const extras::Options& options);
  static Shows ShowsOf(const Entry& entry);
  static bool Make(const Shows& shows, const std::string& file, const extras::Options& options);
  void Run();

  const std::string bitmap_path_;
  std::vector<std::string> slots_;  // the files ready bitmaps are written to
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Entry> shown_, before_, ready_[kKinds];
  std::optional<Entry> wanted_[kKinds];  // waiting for the thread
  extras::Options wanted_options_[kKinds];
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};
