// The title both dialogs pass on: the one place for the null-title rule and the widening.
#pragma once

#include "text/WidenText.h"

#include <string>
#include <string_view>

namespace Corvane2 {

/// title widened by WidenText; a null title is taken as an empty one rather than read through.
inline std::u16string DialogTitle(const char* title)
{
    return WidenText(title != nullptr ? std::string_view(title) : std::string_view());
}

} // namespace Corvane2
