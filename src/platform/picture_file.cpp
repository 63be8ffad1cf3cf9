#include "platform/picture_file.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "core/orientation.h"
#include "platform/dayclock.h"
#include "platform/files.h"

PictureFile::PictureFile(const std::string& path, picture::ExtraFormats formats)
    : path_(path), format_(picture::FormatOf(path, formats)) {}

PictureFile::~PictureFile() = default;
PictureFile::PictureFile(PictureFile&&) noexcept = default;

const files::ReadOnlyFile& PictureFile::File() {
  if (!file_) file_ = std::make_unique<files::ReadOnlyFile>(path_);
  return *file_;
}

const files::MappedFile& PictureFile::Mapped() {
  if (!mapped_) mapped_ = std::make_unique<files::MappedFile>(File());
  return *mapped_;
}

// The headers first: a bitmap that is not whole is refused (the system's
// loader would show garbage).
const picture::BmpLayout* PictureFile::Layout(std::string& error) {
  if (!layout_) {
    const files::ReadOnlyFile& file = File();
    const uint64_t size = file.Size();
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, picture::kBmpHeadMax)));
    layout_.emplace();
    if (!file.ReadAt(0, head.data(), head.size()) ||
        !picture::ParseBmp(head.data(), head.size(), size, *layout_, layout_error_)) {
      if (layout_error_.empty()) layout_error_ = "Not a bitmap";
    }
  }
  error = layout_error_;
  return layout_error_.empty() ? &*layout_ : nullptr;
}

picture::Size PictureFile::BitmapSize() {
  std::string error;
  const picture::BmpLayout* layout = Layout(error);
  return layout ? layout->size : picture::Size{};
}

int PictureFile::Orientation() {
  if (format_ != picture::Format::kJpeg) return 1;
  const files::MappedFile& mapped = Mapped();
  const std::string_view bytes = mapped.Bytes();
  const int turn =
      picture::JpegOrientation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return mapped.Failed() ? 1 : turn;
}

namespace {

// A schedule is asked for at every change, every bitmap made ahead and every
// preview, and reading it brings in the file's boxes: the last few read are
// kept, by the file's path, size and time of writing.
struct KeptSchedule {
  std::string path;
  uint64_t size, written;
  dynamic::Schedule schedule;
};
std::mutex kept_lock;
std::vector<KeptSchedule> kept;  // the latest last

}  // namespace

const dynamic::Schedule& PictureFile::Schedule() {
  if (schedule_) return *schedule_;
  schedule_.emplace();
  if (!picture::Heif(format_)) return *schedule_;
  const files::ReadOnlyFile& file = File();
  const uint64_t size = file.Size(), written = file.Written();
  {
    std::lock_guard<std::mutex> hold(kept_lock);
    for (const KeptSchedule& k : kept)
      if (k.path == path_ && k.size == size && k.written == written && written != 0)
        return *schedule_ = k.schedule;
  }
  const std::string_view bytes = Mapped().Bytes();
  *schedule_ = dynamic::FromXmp(
      picture::HeifXmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (Mapped().Failed() || written == 0) return *schedule_;
  constexpr size_t kKept = 16;
  std::lock_guard<std::mutex> hold(kept_lock);
  std::erase_if(kept, [&](const KeptSchedule& k) { return k.path == path_; });
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back({path_, size, written, *schedule_});
  return *schedule_;
}

int PictureFile::ShownNow() {
  const dynamic::Schedule& s = Schedule();
  return s.kind == dynamic::Kind::kNone ? -1 : dynamic::PictureFor(s, dayclock::Now());
}

bool PictureFile::Decode(const picture::CoverFor& cover_for, const picture::CropFor& crop_for,
                         bool coverage, picture::Background background, bool upright,
                         picture::Decoded& out, std::string& error, bool* unreadable) {
  if (unreadable) *unreadable = false;
  if (format_ == picture::Format::kBmp) {
    // A plain bitmap is read a band of rows at a time, reduced on the way, so a
    // large picture is never held whole.
    const picture::BmpLayout* layout = Layout(error);
    if (!layout || !layout->ReadHere()) return false;
    const files::ReadOnlyFile& file = File();
    auto read = [&file](uint64_t at, uint8_t* buf, size_t n) { return file.ReadAt(at, buf, n); };
    return picture::DecodeBmp(*layout, read, cover_for, out, error, crop_for);
  }
  // Only a format decoded here is mapped; any other is refused with a reason.
  std::string_view bytes;
  if (picture::Decodable(format_)) bytes = Mapped().Bytes();
  picture::Decoded decoded;
  const bool ok = picture::Decode(format_, bytes, cover_for, decoded, error, coverage, background,
                                  crop_for, upright, ShownNow());
  // What was made of a view whose pages went is thrown away.
  if (mapped_ && mapped_->Failed()) {
    if (unreadable) *unreadable = true;
    return false;
  }
  if (!ok) return false;
  out = std::move(decoded);
  return true;
}
