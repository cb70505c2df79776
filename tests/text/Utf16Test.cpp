// The UTF-8/UTF-16 codec: well-formed text converts exactly, and every ill-formed part becomes one
// U+FFFD with the result marked as altered; the bounded decode writes only what fits.
#include "text/Utf16.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Corvane2_Text::Converted;
using Corvane2_Text::Utf16ToUtf8;
using Corvane2_Text::Utf8ToUtf16;

// Numbers instead of characters, so a failed comparison prints the code of each unit.
std::vector<unsigned> Units(std::u16string_view text) { return {text.begin(), text.end()}; }
std::vector<unsigned> Bytes(std::string_view text)
{
    std::vector<unsigned> bytes;
    for (const char c : text) {
        // Without the cast a signed char would be sign-extended: 0xC3 would become 0xFFFFFFC3.
        bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
}

// One case in both directions where the text is well-formed; one direction otherwise.
struct CodecCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    bool wellFormed;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

// The number of U+FFFD follows from how far a sequence could still be valid. F0 9F 98 is a good
// start of four bytes, so cut off by "z" it gives one. After ED only 80 to 9F may follow, so ED A0
// 80 breaks at once: ED, A0 and 80 are replaced one by one. The zero case passes its length, or
// the string would end at the zero.
const CodecCase kDecodeCases[] = {
    {.name = "Empty", .utf8 = "", .utf16 = u"", .wellFormed = true},
    {.name = "Ascii", .utf8 = "/srv/lib/a.dll", .utf16 = u"/srv/lib/a.dll", .wellFormed = true},
    {.name = "EmbeddedZero", .utf8 = std::string("a\0b", 3), .utf16 = std::u16string(u"a\0b", 3), .wellFormed = true},
    {.name = "TwoBytes", .utf8 = "\xC3\xA9", .utf16 = u"\u00E9", .wellFormed = true},
    {.name = "ThreeBytes", .utf8 = "\xE2\x82\xAC", .utf16 = u"\u20AC", .wellFormed = true},
    {.name = "LastBeforeSurrogates", .utf8 = "\xED\x9F\xBF", .utf16 = u"\uD7FF", .wellFormed = true},
    {.name = "FourBytesPair", .utf8 = "\xF0\x9F\x98\x80", .utf16 = u"\U0001F600", .wellFormed = true},
    {.name = "HighestCodePoint", .utf8 = "\xF4\x8F\xBF\xBF", .utf16 = u"\U0010FFFF", .wellFormed = true},
    // Ill-formed: each maximal subpart is one U+FFFD, and decoding goes on after it.
    {.name = "StrayContinuation", .utf8 = "a\x80z", .utf16 = u"a\uFFFDz", .wellFormed = false},
    {.name = "TwoStrayContinuations", .utf8 = "\x80\xBF", .utf16 = u"\uFFFD\uFFFD", .wellFormed = false},
    {.name = "OverlongC0", .utf8 = "\xC0\xAF", .utf16 = u"\uFFFD\uFFFD", .wellFormed = false},
    {.name = "OverlongE0", .utf8 = "\xE0\x80\xAF", .utf16 = u"\uFFFD\uFFFD\uFFFD", .wellFormed = false},
    {.name = "EncodedSurrogate", .utf8 = "\xED\xA0\x80", .utf16 = u"\uFFFD\uFFFD\uFFFD", .wellFormed = false},
    {.name = "AboveMaximum", .utf8 = "\xF4\x90\x80\x80", .utf16 = u"\uFFFD\uFFFD\uFFFD\uFFFD", .wellFormed = false},
    {.name = "LeadF5", .utf8 = "\xF5", .utf16 = u"\uFFFD", .wellFormed = false},
    {.name = "TruncatedAtEnd", .utf8 = "a\xE2\x82", .utf16 = u"a\uFFFD", .wellFormed = false},
    {.name = "TruncatedBeforeAscii", .utf8 = "\xF0\x9F\x98z", .utf16 = u"\uFFFDz", .wellFormed = false},
};

class Utf8DecodeTest : public ::testing::TestWithParam<CodecCase> {};

// Runs both decode overloads on the same text, the one that returns a string and the one that
// fills a buffer, and expects the same units from each.
TEST_P(Utf8DecodeTest, GivesUnitsAndWellFormedness)
{
    const CodecCase& c = GetParam();
    EXPECT_EQ(Units(Utf8ToUtf16(c.utf8)), Units(c.utf16));

    // Room for every case: the longest, the path in "Ascii", has 14 units. The view below relies
    // on this, since converted.units counts the whole text even if the buffer is shorter.
    std::array<char16_t, 16> buffer{};
    const Converted converted = Utf8ToUtf16(c.utf8, buffer);
    EXPECT_EQ(converted.units, c.utf16.size());
    EXPECT_EQ(converted.wellFormed, c.wellFormed);
    EXPECT_EQ(Units(std::u16string_view(buffer.data(), converted.units)), Units(c.utf16));

    // Ill-formed input has no way back: the byte 80 decodes to U+FFFD, which encodes as EF BF BD.
    if (c.wellFormed) { // the way back gives the same bytes
        // Starts as the opposite of what is expected, so the check fails if the call leaves it
        // untouched.
        bool wellFormed = false;
        EXPECT_EQ(Bytes(Utf16ToUtf8(c.utf16, &wellFormed)), Bytes(c.utf8));
        EXPECT_TRUE(wellFormed);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

const CodecCase kEncodeCases[] = {
    {.name = "LoneHigh", .utf8 = "a\xEF\xBF\xBDz", .utf16 = u"a\xD800z", .wellFormed = false},
    {.name = "LoneLow", .utf8 = "\xEF\xBF\xBD", .utf16 = u"\xDC00", .wellFormed = false},
    {.name = "HighAtEnd", .utf8 = "a\xEF\xBF\xBD", .utf16 = u"a\xDBFF", .wellFormed = false},
    {.name = "Reversed", .utf8 = "\xEF\xBF\xBD\xEF\xBF\xBD", .utf16 = u"\xDC00\xD800", .wellFormed = false},
};

class Utf16EncodeTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Utf16EncodeTest, ReplacesUnpairedSurrogates)
{
    const CodecCase& c = GetParam();
    // True at first, since each case here must turn it false.
    bool wellFormed = true;
    EXPECT_EQ(Bytes(Utf16ToUtf8(c.utf16, &wellFormed)), Bytes(c.utf8));
    EXPECT_EQ(wellFormed, c.wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8BoundedDecodeTest, WritesOnlyWhatFitsAndCountsTheWhole)
{
    // "a" + U+1F600 + "b": four units; with room for two, the cut splits the pair.
    std::array<char16_t, 4> buffer{u'x', u'x', u'x', u'x'};
    // The literal is split before "b" because b is a hex digit and would be read as part of \x80.
    const Converted converted = Utf8ToUtf16("a\xF0\x9F\x98\x80" "b", std::span<char16_t>(buffer.data(), 2));
    EXPECT_EQ(converted.units, 4U);
    EXPECT_TRUE(converted.wellFormed);
    // U+1F600 is the pair D83D DE00. Only "a" and D83D fit in the two units of the span; the x
    // marks left behind show that nothing was written past it.
    EXPECT_EQ(Units(std::u16string_view(buffer.data(), 4)), (std::vector<unsigned>{u'a', 0xD83D, u'x', u'x'}));

    EXPECT_EQ(Utf8ToUtf16("abc", {}).units, 3U); // measuring needs no buffer
}

} // namespace
