// WidenText: the library's one conversion of 8-bit text into 16-bit text. A leaf: it uses nothing
// else of the library, so the resolver widens its own file name with it too.
#pragma once

#include <string>
#include <string_view>

namespace Corvane2 {

/// One code unit per byte, in order, each byte read as a signed 8-bit value and sign-extended:
/// 0x00-0x7F stay as they are, 0x80-0xFF become 0xFF80-0xFFFF. No code page, no UTF-8 decoding.
/// The result's length equals narrow's length (embedded zeros included); c_str() adds the
/// terminating zero unit.
std::u16string WidenText(std::string_view narrow);

} // namespace Corvane2
