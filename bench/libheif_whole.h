// What the benchmarks set the program's HEIF and AVIF conversion beside:
// libheif's own decode of the whole primary picture to RGB, as heif-convert
// does it, with the same libraries.
#pragma once
#include <string>

extern "C" {
#include <libheif/heif.h>
}

inline bool LibheifWhole(const std::string& file) {
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  const bool ok =
      heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code ==
          heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
              .code == heif_error_Ok;
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return ok;
}
