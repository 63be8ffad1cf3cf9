// One picture file on its way to the screen: what it is (its format, a
// bitmap's stated size, a photo's turn) and its pixels, all asked of one open
// file and at most one mapping of it, made the first time they are wanted.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/dynamic.h"
#include "core/picture/bmp.h"
#include "core/picture/decode.h"

namespace files {
class ReadOnlyFile;
class MappedFile;
}  // namespace files

class PictureFile {
 public:
  // Touches nothing yet: a page, or a picture only the system draws, may never
  // need to be opened. Each question below that reads the file throws
  // FileOpenError when it cannot be opened.
  PictureFile(const std::string& path, picture::ExtraFormats formats);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  PictureFile(PictureFile&&) noexcept;

  const std::string& Path() const { return path_; }
  // By the extension alone, as picture::FormatOf has it.
  picture::Format Format() const { return format_; }

  // The size a bitmap's headers state; empty for a file that is not a whole
  // bitmap.
  picture::Size BitmapSize();
  // How a JPEG's EXIF block asks it be turned; 1, not at all, for any other.
  int Orientation();
  // The schedule a HEIF or AVIF file's XMP packet carries (a dynamic desktop);
  // none for any other file, which is not opened for it.
  const dynamic::Schedule& Schedule();
  // Which of its pictures a dynamic desktop shows now; -1 (the primary one)
  // for any other file.
  int ShownNow();

  // The pixels of a plain bitmap (read from the file a band of rows at a time,
  // never held whole) or of a JPEG, GIF, PNG or WebP (from the mapping), as
  // picture::Decode gives them; a dynamic desktop's picture for now. False with `error` empty for a
  // bitmap only the system's loader reads (run-length), with a reason for any other failure, and
  // with `unreadable` where the medium went while it was read (a USB stick pulled, a share gone).
  bool Decode(const picture::CoverFor& cover_for, const picture::CropFor& crop_for, bool coverage,
              picture::Background background, bool upright, picture::Decoded& out,
              std::string& error, bool* unreadable = nullptr);

 private:
  // The file, opened at the first question, and its one mapping.
  const files::ReadOnlyFile& File();
  const files::MappedFile& Mapped();
  const picture::BmpLayout* Layout(std::string& error);

  std::string path_;
  picture::Format format_;
  std::unique_ptr<files::ReadOnlyFile> file_;
  std::unique_ptr<files::MappedFile> mapped_;
  std::optional<picture::BmpLayout> layout_;
  std::optional<dynamic::Schedule> schedule_;
  std::string layout_error_;
};
