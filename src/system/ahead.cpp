#include "system/ahead.h"

#include "platform/picture_file.h"

#include "platform/dayclock.h"
#include "platform/files.h"
#include "platform/win.h"
#include "system/applier.h"
#include "system/monitor_layout.h"

WallpaperAhead::WallpaperAhead(std::string bitmap_path) : bitmap_path_(std::move(bitmap_path)) {
  // Four files: the one on the desktop, the one before it, the next entry's
  // and the desktop's at its next scheduled moment.
  const size_t dot = bitmap_path_.find_last_of('.');
  const std::string stem = bitmap_path_.substr(0, dot);
  for (const char* name : {"-ahead1.bmp", "-ahead2.bmp", "-ahead3.bmp", "-ahead4.bmp"})
    slots_.push_back(stem + name);
  thread_ = std::thread([this] { Run(); });
}

WallpaperAhead::~WallpaperAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // The desktop keeps the picture it shows under the usual name, so that
  // nothing it needs is removed below.
  if (shown_ && shown_->file != bitmap_path_ &&
      MoveFileExW(files::SystemForm(shown_->file).c_str(), files::SystemForm(bitmap_path_).c_str(),
                  MOVEFILE_REPLACE_EXISTING))
    SetThroughSystem(bitmap_path_);
  for (const std::string& slot : slots_) DeleteFileW(files::SystemForm(slot).c_str());
}

std::optional<WallpaperAhead::Key> WallpaperAhead::KeyOf(const Shows& shows,
                                                         const extras::Options& options) {
  const size_t pictures = shows.span || shows.layout.empty() ? 1 : shows.layout.size();
  if (shows.paths.size() != pictures) return std::nullopt;
  Key key;
  const dayclock::AsOf moment(shows.at);
  for (const std::string& path : shows.paths) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() ||
        !GetFileAttributesExW(files::SystemForm(path).c_str(), GetFileExInfoStandard, &data))
      return std::nullopt;
    // A dynamic desktop's bitmap is of the picture it shows at the moment it
    // is for (any other file is not opened for the question).
    int shown = -1;
    try {
      shown = PictureFile(path, options.formats).ShownNow();
    } catch (...) {
      return std::nullopt;
    }
    key.pictures.push_back(
        {path, (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
         (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
         shown});
  }
  key.layout = shows.layout;
  key.style = shows.style;
  key.span = shows.span;
  key.stretch = options.stretch;
  key.formats = options.formats;
  key.upright = options.upright;
  const picture::Size screen = PrimaryPixels();
  key.width = screen.width;
  key.height = screen.height;
  key.monitors = GetSystemMetrics(SM_CMONITORS);
  key.colour = GetSysColor(COLOR_DESKTOP);
  return key;
}

WallpaperAhead::Shows WallpaperAhead::ShowsOf(const Entry& entry) {
  const Key& key = entry.key;
  Shows shows{{}, key.layout, key.style, key.span, entry.at};
  for (const Stamp& picture : key.pictures) shows.paths.push_back(picture.path);
  return shows;
}

bool WallpaperAhead::Make(const Shows& shows, const std::string& file,
                          const extras::Options& options) {
  const dayclock::AsOf moment(shows.at);
  if (shows.span) return PrepareSpanned(shows.layout, shows.paths[0], file, options);
  return shows.layout.empty()
             ? PrepareWallpaper(shows.paths[0], shows.style, file, options)
             : PreparePerMonitor(shows.layout, shows.paths, shows.style, file, options);
}

void WallpaperAhead::Prepare(const Shows& shows, const extras::Options& options) {
  std::optional<Key> key = KeyOf(shows, options);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!key) return;
  for (const std::optional<Entry>* have : {&ready_[kNext], &ready_[kLater], &before_, &shown_})
    if (*have && (*have)->key == *key) return;  // ready already
  const Kind kind = KindOf(shows);
  wanted_[kind] = Entry{std::move(*key), {}, shows.at};
  wanted_options_[kind] = options;
  changed_.notify_all();
}

std::string WallpaperAhead::Ready(const Shows& shows, const extras::Options& options) {
  const std::optional<Key> key = KeyOf(shows, options);
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [&]() -> std::string {
    // Not the one on the desktop: setting it again is the change's own work.
    for (const std::optional<Entry>* have : {&ready_[kNext], &ready_[kLater], &before_})
      if (key && *have && (*have)->key == *key) return (*have)->file;
    return {};
  };
  // Ready: handed over at once, whatever is being made meanwhile (into
  // another file).
  if (std::string file = ready(); !file.empty()) return file;
  // Else the change converts: a conversion not yet begun is dropped, and
  // one under way ends first, so that two never run at once.
  for (std::optional<Entry>& wanted : wanted_) wanted.reset();
  changed_.wait(lock, [this] { return !busy_; });
  return ready();
}

void WallpaperAhead::Shown(const Shows& shows, const extras::Options& options,
                           const std::string& bitmap) {
  std::optional<Key> key = KeyOf(shows, options);
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<Entry> was = std::move(shown_);
  shown_.reset();
  // The file just handed holds this picture now, and nothing else.
  for (std::optional<Entry>* have : {&ready_[kNext], &ready_[kLater], &before_, &was})
    if (*have && (*have)->file == bitmap) have->reset();
  if (key && !bitmap.empty()) shown_ = Entry{std::move(*key), bitmap};
  // The picture before the change stays ready for Previous.
  if (was) before_ = std::move(was);
}

void WallpaperAhead::Run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || wanted_[kNext] || wanted_[kLater]; });
    if (stop_) return;
    // The next entry first: a click may ask for it any moment.
    const Kind kind = wanted_[kNext] ? kNext : kLater;
    Entry job = std::move(*wanted_[kind]);
    const extras::Options options = wanted_options_[kind];
    wanted_[kind].reset();
    ready_[kind].reset();
    // A file neither on the desktop, nor kept for Previous, nor ready for the
    // other kind.
    for (const std::string& slot : slots_) {
      bool taken = false;
      for (const std::optional<Entry>* have : {&shown_, &before_, &ready_[kNext], &ready_[kLater]})
        taken = taken || (*have && (*have)->file == slot);
      if (taken) continue;
      job.file = slot;
      break;
    }
    busy_ = true;
    lock.unlock();
    const Shows shows = ShowsOf(job);
    const bool made = Make(shows, job.file, options);
    lock.lock();
    busy_ = false;
    // Only what is still as it was when it was read.
    if (made && KeyOf(shows, options) == job.key) ready_[kind] = std::move(job);
    changed_.notify_all();
  }
}
