/*
 * Converts text between UTF-8 and UTF-16. Decoding takes one sequence at a time off the front of
 * the input and emits one or two units, counting on past the end of the output so that the same
 * loop can measure or write. The overload that returns a string runs that loop twice over the same
 * bytes. Encoding joins surrogate pairs first, then picks the number of bytes from the size of the
 * code point.
 */
#include "text/Utf16.h"

namespace Corvane2_Text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Step {
    char32_t codePoint;
    std::size_t length; // bytes consumed, at least 1
    bool wellFormed;
};

/// Decodes the sequence that starts at text[0] (text is not empty): a code point, or U+FFFD for
/// a maximal subpart.
Step DecodeOne(std::string_view text) noexcept
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t extra = 0;
    char32_t value = 0;
    // The second byte's range is narrower after some leads: that is what rules out overlong
    // forms, surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return {kReplacement, 1, false};
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        // i is also the number of bytes accepted so far: input that ends after E2 82 gives length
        // 2, one U+FFFD for both bytes.
        if (i >= text.size()) {
            return {kReplacement, i, false};
        }
        const unsigned char next = byte(i);
        // The byte that does not fit is not consumed and is decoded next as a lead: E2 41 gives
        // U+FFFD with length 1, then the letter A.
        if (next < low || next > high) {
            return {kReplacement, i, false};
        }
        value = (value << 6) | (next & 0x3F);
        // The narrowed range holds for the second byte only; later ones may be anything from 0x80
        // to 0xBF.
        low = 0x80;
        high = 0xBF;
    }
    return {value, extra + 1, true};
}

} // namespace

Converted Utf8ToUtf16(std::string_view utf8, std::span<char16_t> out) noexcept
{
    Converted result;
    const auto put = [&](char16_t unit) {
        if (result.units < out.size()) {
            out[result.units] = unit;
        }
        ++result.units;
    };
    while (!utf8.empty()) {
        const Step step = DecodeOne(utf8);
        utf8.remove_prefix(step.length);
        result.wellFormed = result.wellFormed && step.wellFormed;
        if (step.codePoint < 0x10000) {
            put(static_cast<char16_t>(step.codePoint));
        } else {
            // U+1F600 gives offset 0xF600, so the two units are 0xD800 + 0x3D = 0xD83D and 0xDC00
            // + 0x200 = 0xDE00.
            const char32_t offset = step.codePoint - 0x10000;
            put(static_cast<char16_t>(0xD800 + (offset >> 10)));
            put(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    // The empty span makes this pass count units without storing them.
    std::u16string out(Utf8ToUtf16(utf8, {}).units, u'\0');
    Utf8ToUtf16(utf8, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* wellFormed)
{
    std::string out;
    // A lower bound: a lone unit gives at least one byte, and a surrogate pair gives four.
    out.reserve(utf16.size());
    bool clean = true;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The size test must precede the reads of the next unit; a high surrogate at the very end
        // then falls to the replacement branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
            clean = false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (wellFormed != nullptr) {
        *wellFormed = clean;
    }
    return out;
}

} // namespace Corvane2_Text
