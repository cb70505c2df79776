// UTF-8 <-> UTF-16: the library's one codec for text that crosses between the runtime's 16-bit
// strings and 8-bit system text (paths, assembly names, exception messages). A leaf: it uses
// nothing else of the library.
//
// One rule for invalid input, in both directions: every ill-formed part of the input becomes one
// U+FFFD and the conversion goes on; the result says whether anything was replaced, so that a
// caller for which an altered text is wrong (a path would name another file) can refuse it.
//   UTF-8:  an ill-formed part is a maximal subpart: the longest start of a well-formed sequence
//           that the next byte does not continue, or else one byte (stray continuation bytes,
//           C0, C1, F5-FF, overlong forms, encoded surrogates, values above U+10FFFF).
//   UTF-16: an ill-formed part is one unpaired surrogate.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Corvane2_Text {

/// What a conversion produced: its full length in output units, and false when any part of the
/// input was ill-formed (and replaced by U+FFFD).
struct Converted {
    std::size_t units = 0;
    bool wellFormed = true;
};

/// Decodes utf8 into UTF-16, writing its first min(units, out.size()) units into out (a cut may
/// split a surrogate pair); units is always the length of the whole result. No allocation.
Converted Utf8ToUtf16(std::string_view utf8, std::span<char16_t> out) noexcept;

/// Decodes utf8 into a new UTF-16 string.
std::u16string Utf8ToUtf16(std::string_view utf8);

/// Encodes utf16 as a new UTF-8 string. `wellFormed`, when given, is set as described above.
std::string Utf16ToUtf8(std::u16string_view utf16, bool* wellFormed = nullptr);

} // namespace Corvane2_Text
