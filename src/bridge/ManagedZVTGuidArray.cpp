// The identifier copy: the selection array's elements read in place by the runtime layer, which
// knows the objects' layout. Makes no managed call once the layout is known.
#include "bridge/CompanionContract.h"

#include <type_traits>

namespace Corvane2Managed {

static_assert(sizeof(Corvane2::ZVTGuid) == 16 && std::is_trivially_copyable_v<Corvane2::ZVTGuid>,
              "a record is its four words, one after another");

std::uint32_t ManagedZVTGuidArray::Length() const
{
    return Corvane2_Runtime::ArrayLength(object());
}

std::uint32_t ManagedZVTGuidArray::CopyTo(std::uint32_t count, Corvane2::ZVTGuid* records) const
{
    static constexpr const char* kFields[4] = {"value0", "value1", "value2", "value3"};
    return Corvane2_Runtime::ReadUInt32Words(object(), kFields, count, records);
}

} // namespace Corvane2Managed
