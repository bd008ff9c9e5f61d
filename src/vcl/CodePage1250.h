// The fixed Windows-1250 table between document bytes and UTF-16 characters. It is one-to-one
// on the bytes 1 to 255: the five bytes that Windows-1250 leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98) map to the C1 control characters of the same value, so every byte survives the
// trip to the screen and back on any system, whatever its ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes one character per byte of `bytes` to `out`, which has room for bytes.size().
void WidenCp1250(std::string_view bytes, wchar_t* out);
void WidenCp1250(std::string_view bytes, char16_t* out);
// Writes one byte per character of `chars` to `out`, which has room for chars.size(); a
// character outside the table becomes '?'.
void NarrowCp1250(std::wstring_view chars, char* out);
void NarrowCp1250(std::u16string_view chars, char* out);

// The same, one character at a time: the plain form that the fast ones above must match.
void WidenCp1250Reference(std::string_view bytes, wchar_t* out);
void WidenCp1250Reference(std::string_view bytes, char16_t* out);
void NarrowCp1250Reference(std::wstring_view chars, char* out);
void NarrowCp1250Reference(std::u16string_view chars, char* out);

std::wstring WidenCp1250(std::string_view bytes);
std::string NarrowCp1250(std::wstring_view chars);
