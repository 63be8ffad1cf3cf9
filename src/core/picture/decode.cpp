// The choice of decoder by extension, and the dispatch of a whole file to its
// format's decoder.
#include "core/picture/decode.h"

#include <cstdint>
#include <string>

#include "core/text.h"

namespace picture {

Format FormatOf(std::string_view path, ExtraFormats extra) {
  std::string ext(text::ExtractFileExt(path));
  // Only ASCII letters are folded, so the result does not depend on the locale.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == ".bmp") return Format::kBmp;
  if (ext == ".ico") return Format::kIco;
  if (ext == ".wmf") return Format::kWmf;
  if (ext == ".emf") return Format::kEmf;
  if (ext == ".jpg" || ext == ".jpeg") return Format::kJpeg;
  if (ext == ".gif") return Format::kGif;
  // An extra format that is turned off falls through the remaining tests to kUnknown, just like an
  // extension nobody knows.
  if (ext == ".png" && extra.png) return Format::kPng;
  if (ext == ".webp" && extra.webp) return Format::kWebp;
  if ((ext == ".heic" || ext == ".heif" || ext == ".hif") && extra.heic) return Format::kHeic;
  if (ext == ".avif" && extra.avif) return Format::kAvif;
  return Format::kUnknown;
}

// `error` gets a reason here only for a format without a case; otherwise the result and the reason
// are the chosen decoder's own.
bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error, bool coverage, Background background, const CropFor& crop_for,
            bool upright, int heif_index) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  switch (format) {
    case Format::kJpeg:
      // JPEG has no transparency, so `coverage` and `background` are not passed on; `upright` goes
      // to this decoder alone.
      return DecodeJpeg(bytes, file.size(), cover_for, out, error, crop_for, upright);
    case Format::kGif:
      return DecodeGif(bytes, file.size(), out, error, cover_for, coverage, background, crop_for);
    case Format::kPng:
      return DecodePng(bytes, file.size(), cover_for, out, error, coverage, background, crop_for);
    case Format::kWebp:
      return DecodeWebp(bytes, file.size(), cover_for, out, error, coverage, background, crop_for);
    case Format::kHeic:
    case Format::kAvif:
      // Both formats share one decoder, the only one that takes `heif_index`.
      return DecodeHeif(bytes, file.size(), cover_for, out, error, coverage, background, crop_for,
                        heif_index);
    // kBmp ends here too, although Decodable accepts it: DecodeBmp reads through a ReadAt callback
    // and not from a whole file in memory.
    default:
      error = "Not a JPEG, GIF, PNG, WebP, HEIF or AVIF picture";
      return false;
  }
}

}  // namespace picture
