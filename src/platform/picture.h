// The picture object: one decoded picture, loaded by extension, drawn scaled.
#pragma once
#include <memory>
#include <string>

#include "platform/errors.h"
#include "core/picture/decode.h"
#include "platform/win.h"

struct PictureError : AppError {
  using AppError::AppError;
};

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // The formats beyond the program's own that LoadFromFile takes.
  picture::ExtraFormats formats;
  // Whether a photo shows turned as its EXIF Orientation tag says.
  bool upright = false;

  // Chooses the decoder by extension; an unknown one is refused before the file
  // is opened. The new picture replaces the current one only once it has loaded
  // whole; any failure throws and keeps the current one. `cover_for` lets a
  // decoder that can reduce (JPEG) stop at the size that will be drawn.
  void LoadFromFile(const std::string& path, const picture::CoverFor& cover_for = nullptr);

  bool Empty() const;
  void Clear();
  int Width() const;  // the picture's own size, as its decoder reports it
  int Height() const;
  // How many pixels are held: less than the picture's own size when it was
  // decoded reduced.
  picture::Size Held() const;
  // Draws the picture into `r`, smoothly scaled.
  void Draw(HDC dc, const RECT& r) const;
  // Whether parts of it are transparent; such a picture is drawn through
  // Blended, so that what lies beneath shows there.
  bool SeeThrough() const;
  // The picture at w x h as a 32-bit bitmap of premultiplied alpha, for GdiAlphaBlend.
  HBITMAP Blended(int w, int h) const;

  struct Content;

 private:
  std::unique_ptr<Content> content_;
};
