/*
 * Turns UTF-16 bytes of either order into UTF-8 and back, and works out from a file's bytes which
 * form its text is in. TextOf tries the marks first, then the zero-byte count of BareOrder, then
 * LooksUtf8, and returns the form with the text; BytesOf takes such a pair and writes the bytes
 * again. Both byte orders share one path: bytes are paired into code units, and ToUtf8 or FromUtf8
 * does the rest.
 */
#include "core/utf16.h"

#include <cstdint>

namespace utf16 {

namespace {
bool IsHigh(uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Surrogate values are not refused: they fall in the three-byte branch, which is how ToUtf8 keeps
// an unpaired one. For example, 0x20AC gives E2 82 AC.
void PutUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void PutUnits(uint32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The 20 bits left after the subtraction are split ten and ten: 0x1F600 leaves 0xF600, which
    // gives D83D and DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}
}  // namespace

std::string ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    // The bound is tested before the next unit is read; a high surrogate at the very end, or one
    // with no low after it, goes on as it stands.
    if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    }
    PutUtf8(u, out);
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    // Zero marks a byte that cannot lead: a continuation byte (80-BF), or F8 and above.
    const int len = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the input fails here, before the loop could read past it.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and values past the last code point are not well formed;
    // a lone surrogate's three-byte form is, here (see ToUtf8).
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kLeast[len] || cp > 0x10FFFF) {
      out += u'\xFFFD';
      // Only one byte is given up, so a good character right after a broken lead is still read: E2
      // 41 gives U+FFFD and then A.
      ++i;
      continue;
    }
    PutUnits(cp, out);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {
std::string UnitsToUtf8(std::string_view bytes, bool big) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Through uint8_t, since a negative char would spread its sign bits over the other half of the
    // unit.
    const auto first = static_cast<uint8_t>(bytes[2 * i]),
               second = static_cast<uint8_t>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(big ? first << 8 | second : second << 8 | first);
  }
  return ToUtf8(units);
}

std::string Utf8ToUnits(std::string_view utf8, bool big) {
  const std::u16string units = FromUtf8(utf8);
  std::string out(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto low = static_cast<char>(units[i] & 0xFF), high = static_cast<char>(units[i] >> 8);
    out[2 * i] = big ? high : low;
    out[2 * i + 1] = big ? low : high;
  }
  return out;
}
}  // namespace

std::string LeToUtf8(std::string_view bytes) {
  return UnitsToUtf8(bytes, false);
}
std::string Utf8ToLe(std::string_view utf8) {
  return Utf8ToUnits(utf8, false);
}
std::string BeToUtf8(std::string_view bytes) {
  return UnitsToUtf8(bytes, true);
}
std::string Utf8ToBe(std::string_view utf8) {
  return Utf8ToUnits(utf8, true);
}

bool LooksUtf8(std::string_view s) {
  bool beyond_ascii = false;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The second byte's range carries the rules against overlong forms,
    // surrogates and values past U+10FFFF (RFC 3629's table).
    uint8_t lo = 0x80, hi = 0xBF;
    size_t len = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;
      // ED 9F BF is U+D7FF, the last value before the surrogates; FromUtf8 is looser and takes
      // those.
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if (k == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return false;
    }
    beyond_ascii = true;
    i += len;
  }
  return beyond_ascii;
}

Order BareOrder(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() % 2) return Order::kNone;
  const size_t units = bytes.size() / 2;
  size_t low_zero = 0, high_zero = 0;  // units whose first, or second, byte alone is zero
  for (size_t i = 0; i < units; ++i) {
    const bool first = bytes[2 * i] == 0, second = bytes[2 * i + 1] == 0;
    if (first && second) {
      return Order::kNone;  // a zero character is in no text
    } else if (first) {
      ++low_zero;
    } else if (second) {
      ++high_zero;
    }
  }
  // Of ten units, five with a zero high byte and one with a zero low byte pass (10 >= 10, 5 > 4);
  // with two of the latter, 5 > 8 fails and no order is given.
  if (2 * high_zero >= units && high_zero > 4 * low_zero) return Order::kLe;
  if (2 * low_zero >= units && low_zero > 4 * high_zero) return Order::kBe;
  return Order::kNone;
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF", kUtf16LeMark = "\xFF\xFE",
                           kUtf16BeMark = "\xFE\xFF";
}  // namespace

Text TextOf(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return {Form::kUtf16Le, LeToUtf8(bytes.substr(2))};
  if (bytes.starts_with(kUtf16BeMark)) return {Form::kUtf16Be, BeToUtf8(bytes.substr(2))};
  if (bytes.starts_with(kUtf8Mark)) return {Form::kUtf8Marked, std::string(bytes.substr(3))};
  // Asked before LooksUtf8, to which a zero byte is plain ASCII: bare UTF-16 holding only ASCII
  // letters would otherwise end as kAnsi with the binary flag set.
  switch (BareOrder(bytes)) {
    case Order::kLe:
      return {Form::kUtf16LeBare, LeToUtf8(bytes)};
    case Order::kBe:
      return {Form::kUtf16BeBare, BeToUtf8(bytes)};
    case Order::kNone:
      break;
  }
  return {LooksUtf8(bytes) ? Form::kUtf8 : Form::kAnsi, std::string(bytes),
          bytes.find('\0') != std::string_view::npos};
}

// In the UTF-16 forms the text passes through FromUtf8, so malformed UTF-8 becomes U+FFFD; the
// other forms copy it byte for byte.
std::string BytesOf(Form form, std::string_view text) {
  switch (form) {
    case Form::kUtf8Marked:
      return std::string(kUtf8Mark) + std::string(text);
    case Form::kUtf16Le:
      return std::string(kUtf16LeMark) + Utf8ToLe(text);
    case Form::kUtf16Be:
      return std::string(kUtf16BeMark) + Utf8ToBe(text);
    case Form::kUtf16LeBare:
      return Utf8ToLe(text);
    case Form::kUtf16BeBare:
      return Utf8ToBe(text);
    case Form::kAnsi:
    case Form::kUtf8:
      break;
  }
  return std::string(text);
}

}  // namespace utf16
