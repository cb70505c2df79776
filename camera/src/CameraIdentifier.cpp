// FNV-1a with the 128-bit parameters of the FNV reference (offset basis and prime below).
#include "CameraIdentifier.h"

namespace Corvane2Camera::detail {

namespace {

__extension__ typedef unsigned __int128 U128; // GCC and Clang both have it

constexpr U128 kOffsetBasis = (U128{0x6c62272e07bb0142ULL} << 64) | U128{0x62b821756295c58dULL};
constexpr U128 kPrime = (U128{1} << 88) | U128{0x13b};

void Mix(U128& hash, std::string_view text)
{
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    hash ^= 0u; // the terminating zero byte keeps ("ab","c") apart from ("a","bc")
    hash *= kPrime;
}

} // namespace

Corvane2::ZVTGuid DeriveCameraGuid(std::string_view protocol, std::string_view vendor, std::string_view model,
                                   std::string_view serial)
{
    U128 hash = kOffsetBasis;
    Mix(hash, protocol);
    Mix(hash, vendor);
    Mix(hash, model);
    Mix(hash, serial);
    Corvane2::ZVTGuid guid{};
    for (int word = 0; word < 4; ++word)
        guid.value[word] = static_cast<std::uint32_t>(hash >> (96 - 32 * word));
    return guid;
}

} // namespace Corvane2Camera::detail
