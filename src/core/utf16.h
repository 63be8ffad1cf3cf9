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

}  // namespace utf16
