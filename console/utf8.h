#pragma once

#include <cstddef>

// The length of the well-formed UTF-8 character at `text` (1 to 4), with its code point in
// `point`; 0 when the bytes there are not one (a stray or missing continuation byte, an overlong
// form, a surrogate, a point past U+10FFFF). `text` ends at its first zero byte.
std::size_t decodeUtf8(const unsigned char* text, char32_t& point);
