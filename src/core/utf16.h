// UTF-16 text beside the 8-bit text the program holds. Portable: no windows.h.
#pragma once
#include <string>
#include <string_view>

namespace utf16 {

// Code units to UTF-8. An unpaired surrogate gets its own three-byte form
// (as WTF-8 writes it), so any sequence of units survives the trip back.
std::string ToUtf8(std::u16string_view units);
// The reverse; a byte that starts no well-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

// Little-endian bytes (an odd last byte ignored) to UTF-8, and back.
std::string LeToUtf8(std::string_view bytes);
std::string Utf8ToLe(std::string_view utf8);
// The same for big-endian bytes.
std::string BeToUtf8(std::string_view bytes);
std::string Utf8ToBe(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF) holding at least one character beyond ASCII: text that
// an 8-bit code page's letters practically never make by chance.
bool LooksUtf8(std::string_view bytes);

// The byte order of UTF-16 saved without a byte-order mark, told by its zero
// bytes: an even count, no unit that is zero, and at least
// half the units ASCII (a zero high byte) in that order and far fewer in the
// other. kNone for anything else.
enum class Order { kNone, kLe, kBe };
Order BareOrder(std::string_view bytes);

// How a text file's bytes stand for its text: 8-bit text in the system's code
// page, or what editors save (UTF-8 with or without a mark, UTF-16 of either
// order with or without one).
enum class Form { kAnsi, kUtf8Marked, kUtf8, kUtf16Le, kUtf16Be, kUtf16LeBare, kUtf16BeBare };
struct Text {
  Form form = Form::kAnsi;
  // In UTF-8 for every form but kAnsi, whose bytes stay as they are; a mark
  // is not part of it.
  std::string text;
  // Zero bytes in what is no UTF-16: no text at all.
  bool binary = false;
};
// A file without a mark is UTF-8 when it is well-formed UTF-8 beyond ASCII,
// UTF-16 when its zero bytes say so (BareOrder), else 8-bit text.
Text TextOf(std::string_view bytes);
// The bytes of `text` (UTF-8, or 8-bit for kAnsi) in the form, its mark too.
std::string BytesOf(Form form, std::string_view text);

}  // namespace utf16
