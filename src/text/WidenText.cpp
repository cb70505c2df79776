#include "text/WidenText.h"

#include <cstdint>

namespace Corvane2 {

static_assert(sizeof(char16_t) == 2, "16-bit code units");

std::u16string WidenText(std::string_view narrow)
{
    std::u16string wide(narrow.size(), u'\0');
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        // Sign extension is the contract: byte 0xE9 becomes 0xFFE9, not 0x00E9.
        const auto byte = static_cast<std::int8_t>(static_cast<unsigned char>(narrow[i]));
        wide[i] = static_cast<char16_t>(static_cast<std::int16_t>(byte));
    }
    return wide;
}

} // namespace Corvane2
