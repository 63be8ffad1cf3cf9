// GIF through giflib.
#include "core/picture/decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/picture/rows.h"

extern "C" {
#include <gif_lib.h>
}

namespace picture {

namespace {

// The read callback giflib calls for its bytes. UserData is the ByteSource that DecodeGif hands to
// DGifOpen, and a count short of n is how giflib learns the data has ended. A negative n is raised
// to 0, as the cast to size_t would make it huge.
int GifRead(GifFileType* gif, GifByteType* buf, int n) {
  return static_cast<int>(
      static_cast<ByteSource*>(gif->UserData)->Take(buf, static_cast<size_t>(std::max(n, 0))));
}

// Lets the unique_ptr in DecodeGif close the file on each of its return paths. The closing error
// is dropped, since the outcome is settled by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored;
    DGifCloseFile(gif, &ignored);
  }
};

// giflib gives null for a code it doesn't know, and a std::string must not be assigned from null.
const char* GifReason(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "GIF decoding failed";
}

// Draws the image whose descriptor was just read onto a white canvas of
// `canvas`, handing each canvas row to `sink` once, whole, in the order the file
// gives them (interlaced frames give theirs in four passes).
bool DrawGifFrame(GifFileType* gif, int transparent, Size canvas, RowSink& sink, RowSink* coverage,
                  const Background& background, std::string& error) {
  const GifImageDesc& d = gif->Image;
  // A frame's own colour table goes before the one shared by the whole file.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) {
    error = "GIF has no colour table";
    return false;
  }
  if (d.Width <= 0 || d.Height <= 0 || d.Width > 65535 || d.Height > 65535) {
    error = "GIF frame has a bad size";
    return false;
  }
  // One row of colour indices, as wide as the frame, which may be narrower or wider than the
  // canvas.
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  const size_t row_bytes = static_cast<size_t>(canvas.width) * 3;
  // Marks canvas rows already handed over. A reducing sink adds up what it gets, so a row given
  // twice would count double in its average.
  std::vector<bool> covered(static_cast<size_t>(canvas.height), false);
  auto blank = [&](uint8_t* row) {
    for (size_t i = 0; i < row_bytes; i += 3) std::memcpy(row + i, background.bgr, 3);
  };
  auto put_line = [&](int y) {
    int cy = d.Top + y;
    // Frame rows off the canvas are read but dropped: with Top 10 and a canvas 12 high, frame row
    // 2 lands on 12 and is left out.
    if (cy < 0 || cy >= canvas.height || covered[static_cast<size_t>(cy)]) return;
    covered[static_cast<size_t>(cy)] = true;
    uint8_t* row = sink.Row(cy);
    uint8_t* covered_row = coverage ? coverage->Row(cy) : nullptr;
    // The sink may hand out one scratch buffer for every row, still holding the row before, so the
    // whole row is painted before any pixel goes on it.
    blank(row);
    if (covered_row) std::memset(covered_row, 0, row_bytes);
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x, idx = line[static_cast<size_t>(x)];
      // An index past the table leaves the background, as a transparent one does. A `transparent`
      // of -1 matches no index, since these run from 0 to 255.
      if (cx < 0 || cx >= canvas.width || idx == transparent || idx >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[idx];
      uint8_t* p = row + cx * 3;
      p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
      if (covered_row) std::memset(covered_row + cx * 3, 255, 3);
    }
    sink.Done(cy);
    if (coverage) coverage->Done(cy);
  };
  // Where each interlaced pass starts and how far it steps. For 10 rows the passes give 0 8, then
  // 4, then 2 6, then 1 3 5 7 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
    for (int y = start; y < d.Height; y += step) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      put_line(y);
    }
  }
  // Transparent and uncovered parts show the background (white, as on a blank
  // page, unless asked otherwise).
  for (int y = 0; y < canvas.height; ++y) {
    // Rows the frame missed must still reach the sink: left out, they would stay at zero and come
    // out black.
    if (covered[static_cast<size_t>(y)]) continue;
    blank(sink.Row(y));
    sink.Done(y);
    if (coverage) {
      std::memset(coverage->Row(y), 0, row_bytes);
      coverage->Done(y);
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error,
               const CoverFor& cover_for, bool want_coverage, Background background,
               const CropFor& crop_for) {
  ByteSource src{data, size};
  int code = 0;
  // Opening already reads the screen size used below. `src` is declared before `gif`, so it
  // outlives the handle that reads from it.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, GifRead, &code));
  if (!gif) {
    error = GifReason(code);
    return false;
  }
  Decoded result;
  result.size = {gif->SWidth, gif->SHeight};
  if (gif->SWidth <= 0 || gif->SHeight <= 0 || int64_t{gif->SWidth} * gif->SHeight > kMaxPixels) {
    error = "GIF has a bad size";
    return false;
  }
  RowSink sink;
  // Started without `in_order`, because interlaced rows go back up the picture with each pass.
  if (!sink.Start(result.size, cover_for, crop_for)) {
    error = "GIF has a bad size";
    return false;
  }
  int transparent = -1;
  // Walks the records up to the first image, which is drawn and returned; frames after it are not
  // read.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      error = GifReason(gif->Error);
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      error = "GIF holds no picture";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int ext_code;
      GifByteType* ext;
      if (DGifGetExtension(gif.get(), &ext_code, &ext) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      // ext[0] is the block's length, so 4 or more means ext[4] is there. Bit 0 of ext[1] says
      // whether ext[4] is a transparent index: bytes 4, 1, 10, 0, 7 give 7. A later block of this
      // kind replaces the earlier one.
      if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
        transparent = (ext[1] & 1) ? ext[4] : -1;
      // The extension's remaining blocks have to be read up to the null that ends them before the
      // next record type can be asked for.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
          error = GifReason(gif->Error);
          return false;
        }
      }
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      // A transparent colour: what the picture covers goes alongside, reduced as
      // the pixels are, so the preview lets its own background show through.
      RowSink coverage;
      const bool see_through = want_coverage && transparent >= 0;
      // Takes the same size, cover and crop as `sink`, so that coverage matches the pixels one for
      // one.
      if (see_through && !coverage.Start(result.size, cover_for, crop_for)) {
        error = "GIF has a bad size";
        return false;
      }
      if (!DrawGifFrame(gif.get(), transparent, result.size, sink,
                        see_through ? &coverage : nullptr, background, error))
        return false;
      result.pixels = sink.Finish();
      if (see_through) result.coverage = coverage.Finish();
      out = std::move(result);
      return true;
    }
  }
}

}  // namespace picture
