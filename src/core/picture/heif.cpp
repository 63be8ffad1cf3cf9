// HEIF (HEVC, through libde265) and AVIF (AV1, through dav1d) by libheif.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/picture/decode.h"
#include "core/picture/rows.h"

extern "C" {
#include <libheif/heif.h>
}

namespace picture {

namespace {

// These deleters let unique_ptr release libheif's objects on every early return and when an
// exception passes through.
struct FreeContext {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct FreeHandle {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct FreeImage {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct FreeOptions {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// Tells a lack of memory and an unsupported feature apart from damage, so that a sound file is not
// called broken. The library's message may be null, and then nothing follows the colon.
std::string Reason(const heif_error& e) {
  if (e.code == heif_error_Memory_allocation_error) return "Picture too large";
  if (e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype)
    return std::string("HEIF feature not supported: ") + (e.message ? e.message : "");
  return std::string("Not a HEIF or AVIF picture, or a damaged one: ") +
         (e.message ? e.message : "");
}

// The file's boxes read (none of its pictures decoded yet), or null with the
// reason in `error`.
std::unique_ptr<heif_context, FreeContext> Open(const uint8_t* data, size_t size,
                                                std::string& error) {
  // The built-in decoders are registered once; the library never loads any.
  static std::once_flag registered;
  // Decoders may run on several threads: the first one here does the setup and the others wait for
  // it.
  std::call_once(registered, [] { heif_init(nullptr); });
  std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
  if (!context) {
    error = kOutOfMemory;
    return nullptr;
  }
  // The context refers to the caller's bytes and does not copy them, so `data` must stay valid as
  // long as the context lives.
  const heif_error e =
      heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
  if (e.code != heif_error_Ok) {
    error = Reason(e);
    return nullptr;
  }
  return context;
}

// The raw handle gets its owner before the error code is looked at, so no path out of here leaks
// it.
std::unique_ptr<heif_image_handle, FreeHandle> Primary(heif_context* context) {
  heif_image_handle* raw = nullptr;
  const heif_error e = heif_context_get_primary_image_handle(context, &raw);
  std::unique_ptr<heif_image_handle, FreeHandle> handle(raw);
  return e.code == heif_error_Ok ? std::move(handle) : nullptr;
}

// The file's picture `index` among its top-level ones, where there is such.
std::unique_ptr<heif_image_handle, FreeHandle> TopLevel(heif_context* context, int index) {
  const int count = heif_context_get_number_of_top_level_images(context);
  // The -1 that stands for the primary picture ends here as well as an index past the end: with 3
  // pictures, 0 to 2 pass and 3 gives null, which sends Run to the primary.
  if (index < 0 || index >= count) return nullptr;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  if (heif_context_get_list_of_top_level_image_IDs(context, ids.data(), count) != count)
    return nullptr;
  heif_image_handle* raw = nullptr;
  const heif_error e =
      heif_context_get_image_handle(context, ids[static_cast<size_t>(index)], &raw);
  std::unique_ptr<heif_image_handle, FreeHandle> handle(raw);
  return e.code == heif_error_Ok ? std::move(handle) : nullptr;
}

// Works on a local result and moves it into `out` as the last step, so a failure at any point
// leaves `out` as it was.
bool Run(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
         std::string& error, bool coverage, Background background, const CropFor& crop_for,
         int index) {
  // Declared before the handle and the image, and so destroyed after them.
  const std::unique_ptr<heif_context, FreeContext> context = Open(data, size, error);
  if (!context) return false;
  // What a viewer shows of the file: its primary picture (or the one a
  // schedule names), as its rotation, mirror and crop properties turn it
  // (never its EXIF on top of them).
  std::unique_ptr<heif_image_handle, FreeHandle> handle = TopLevel(context.get(), index);
  if (!handle) handle = Primary(context.get());
  if (!handle) {
    error = "HEIF file holds no primary picture";
    return false;
  }
  Decoded result;
  result.size = {heif_image_handle_get_width(handle.get()),
                 heif_image_handle_get_height(handle.get())};
  if (result.size.width <= 0 || result.size.height <= 0) {
    error = "Not a HEIF or AVIF picture, or a damaged one";
    return false;
  }
  // Multiplied in 64 bits, since 65536 x 65536 already overflows an int, and checked before
  // decoding, so that a huge claimed size costs no memory.
  if (int64_t{result.size.width} * result.size.height > kMaxPixels) {
    error = "Picture too large";
    return false;
  }
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
  if (!options) {
    error = kOutOfMemory;
    return false;
  }
  // The row loop below reads one byte per sample; deeper pictures are asked for at 8 bits here,
  // and the check on `bits` confirms it.
  options->convert_hdr_to_8bit = 1;
  heif_image* raw_image = nullptr;
  const heif_error e = heif_decode_image(
      handle.get(), &raw_image, heif_colorspace_RGB,
      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  std::unique_ptr<heif_image, FreeImage> image(raw_image);
  if (e.code != heif_error_Ok || !image) {
    error = Reason(e);
    return false;
  }
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  // The sinks are started with the size the handle gave, and the loop walks the plane by it; a
  // decoded image of another size would be read or written out of bounds.
  if (!plane || width != result.size.width || height != result.size.height || bits != 8) {
    error = "Not a HEIF or AVIF picture, or a damaged one";
    return false;
  }

  RowSink sink, cover_sink;
  // The second sink is needed only where the picture has alpha and the caller wants its coverage.
  const bool see_through = alpha && coverage;
  // Both sinks get the same size, cover and part, so the coverage matches the pixels position for
  // position.
  if (!sink.Start(result.size, cover_for, crop_for, true) ||
      (see_through && !cover_sink.Start(result.size, cover_for, crop_for, true))) {
    error = "Picture too large";
    return false;
  }
  const int channels = alpha ? 4 : 3;
  // Holds a single row, used again for each one; it stays empty without alpha.
  std::vector<uint8_t> bgra(alpha ? static_cast<size_t>(width) * 4 : 0);
  for (int y = 0; y < height; ++y) {
    // Rows are `stride` bytes apart, which may be more than width times channels because of
    // padding.
    const uint8_t* from = plane + static_cast<size_t>(stride) * y;
    // Row gives the place to fill for row `y`, and Done hands it over once it is complete; the
    // rows go in order from the top.
    uint8_t* to = sink.Row(y);
    if (alpha) {
      for (int x = 0; x < width; ++x, from += 4) {
        uint8_t* p = bgra.data() + static_cast<size_t>(x) * 4;
        // libheif gives red first while the pixels here have blue first: 10, 20, 30, 255 becomes
        // 30, 20, 10, 255.
        p[0] = from[2], p[1] = from[1], p[2] = from[0], p[3] = from[3];
      }
      LayOver(bgra.data(), width, background, to, see_through ? cover_sink.Row(y) : nullptr);
      if (see_through) cover_sink.Done(y);
    } else {
      for (int x = 0; x < width; ++x, from += channels, to += 3)
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
    }
    sink.Done(y);
  }
  result.pixels = sink.Finish();
  if (see_through) result.coverage = cover_sink.Finish();
  out = std::move(result);
  return true;
}

}  // namespace

bool DecodeHeif(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, bool coverage, Background background, const CropFor& crop_for,
                int index) {
  // libheif is C++ underneath; memory running out inside it comes out here.
  try {
    // By the time the exception is caught, Run's owners have already released the context, the
    // handle and the image.
    return Run(data, size, cover_for, out, error, coverage, background, crop_for, index);
  } catch (const std::bad_alloc&) {
    error = kOutOfMemory;
    return false;
  }
}

// Whatever goes wrong gives "": the reason Open reports is dropped, so a caller cannot tell an
// unreadable file from one without a packet.
std::string HeifXmp(const uint8_t* data, size_t size) {
  try {
    std::string error;
    const std::unique_ptr<heif_context, FreeContext> context = Open(data, size, error);
    const std::unique_ptr<heif_image_handle, FreeHandle> primary =
        context ? Primary(context.get()) : nullptr;
    if (!primary) return "";
    // XMP is stored as a "mime" item, a type other metadata may share; the content type below
    // picks it out.
    const int count = heif_image_handle_get_number_of_metadata_blocks(primary.get(), "mime");
    std::vector<heif_item_id> ids(static_cast<size_t>(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "mime", ids.data(), count);
    for (const heif_item_id id : ids) {
      const char* type = heif_image_handle_get_metadata_content_type(primary.get(), id);
      if (!type || std::strcmp(type, "application/rdf+xml") != 0) continue;
      // A packet is a few kilobytes; one claiming more is not read.
      const size_t length = heif_image_handle_get_metadata_size(primary.get(), id);
      // The limit is 1 MiB, tested before the string is allocated, so a false length costs
      // nothing.
      if (length == 0 || length > (size_t{1} << 20)) continue;
      std::string xmp(length, '\0');
      // The first packet that reads without error wins; after a failed one the search goes on.
      if (heif_image_handle_get_metadata(primary.get(), id, xmp.data()).code == heif_error_Ok)
        return xmp;
    }
  } catch (const std::bad_alloc&) {
  }
  // Reached when no block qualified, and also after memory ran out.
  return "";
}

}  // namespace picture
