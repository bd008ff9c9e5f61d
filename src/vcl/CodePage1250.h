// The fixed Windows-1250 table between document bytes and UTF-16 characters. It is one-to-one
// on the bytes 1 to 255: the five bytes that Windows-1250 leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98) map to the C1 control characters of the same value, so every byte survives the
// trip to the screen and back on any system, whatever its ANSI code page.
//
// A character outside the table becomes '?': one '?' for each character the user sees, so a
// surrogate pair (one character beyond U+FFFF, such as an emoji) becomes one '?', and so does a
// lone surrogate. Narrowing and KeepInCp1250 follow this one rule, so the text that the edit area
// keeps is exactly the text that Save writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Writes one character per byte of `bytes` to `out`, which has room for bytes.size().
void WidenCp1250(std::string_view bytes, wchar_t* out);
void WidenCp1250(std::string_view bytes, char16_t* out);
// Writes one byte per character of `chars` to `out`, which has room for chars.size(), and gives
// the number of bytes written: fewer than chars.size() only where a surrogate pair became one '?'.
std::size_t NarrowCp1250(std::wstring_view chars, char* out);
std::size_t NarrowCp1250(std::u16string_view chars, char* out);

// The same, one character at a time: the plain form that the fast ones above must match.
void WidenCp1250Reference(std::string_view bytes, wchar_t* out);
void WidenCp1250Reference(std::string_view bytes, char16_t* out);
std::size_t NarrowCp1250Reference(std::wstring_view chars, char* out);
std::size_t NarrowCp1250Reference(std::u16string_view chars, char* out);

std::wstring WidenCp1250(std::string_view bytes);
std::string NarrowCp1250(std::wstring_view chars);

// The text that the edit area takes for `chars` entering it: `chars` with each character outside
// the table replaced by '?', as Save would write it, so that what the screen shows is what Save
// writes. Nothing when every character is in the table, the common case: it then copies nothing.
std::optional<std::wstring> KeepInCp1250(std::wstring_view chars);

// Characters that enter a document from outside (the clipboard, a drop, an input method): each
// CR, LF, CR LF, U+2028 and U+2029 becomes CR LF, the text ends before a NUL, and every other
// character goes through the table, '?' for one outside it (one '?' for a surrogate pair).
std::string DocumentBytesFrom(std::u16string_view chars);
// Document bytes leaving for outside (the clipboard, a drag, a screen reader): each CR LF becomes
// "\n", every other byte its character in the table.
std::u16string OutsideCharsOf(std::string_view bytes);
