// WidenText: one 16-bit unit per byte, each byte sign-extended; the resolver widens its own file
// name with it.
#include "text/WidenText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct WidenCase {
    const char* name;
    std::string narrow;
    std::u16string wide;
};

void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.name; }

std::vector<unsigned> Units(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

const WidenCase kCases[] = {
    {.name = "Ascii41", .narrow = "\x41", .wide = {char16_t{0x0041}}},
    {.name = "Ascii7F", .narrow = "\x7F", .wide = {char16_t{0x007F}}},
    {.name = "High80", .narrow = "\x80", .wide = {char16_t{0xFF80}}},
    {.name = "HighE9", .narrow = "\xE9", .wide = {char16_t{0xFFE9}}},
    {.name = "HighFF", .narrow = "\xFF", .wide = {char16_t{0xFFFF}}},
    {.name = "Empty", .narrow = "", .wide = {}},
    // Not decoded as UTF-8: the two bytes of U+00E9 stay two units.
    {.name = "Utf8BytesNotDecoded", .narrow = "\xC3\xA9", .wide = {char16_t{0xFFC3}, char16_t{0xFFA9}}},
    {.name = "EmbeddedZeroKept", .narrow = std::string("a\0b", 3), .wide = std::u16string(u"a\0b", 3)},
    {.name = "OwnFileName", .narrow = "libCorvane2GUI_v140.so", .wide = u"libCorvane2GUI_v140.so"},
};

class WidenTextTest : public ::testing::TestWithParam<WidenCase> {};

TEST_P(WidenTextTest, OneSignExtendedUnitPerByte)
{
    const WidenCase& c = GetParam();
    const std::u16string wide = Corvane2::WidenText(c.narrow);
    EXPECT_EQ(Units(wide), Units(c.wide));
    // The zero-terminated form ends right after the last unit.
    EXPECT_EQ(wide.c_str()[wide.size()], u'\0');
}

INSTANTIATE_TEST_SUITE_P(Bytes, WidenTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
