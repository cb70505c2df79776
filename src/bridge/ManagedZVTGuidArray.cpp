// The identifier copy: the selection array's elements read in place, with the element type's
// field layout looked up once. Makes no managed call.
#include "bridge/CompanionContract.h"

namespace Corvane2Managed {

using Corvane2_Runtime::Object;

std::uint32_t ManagedZVTGuidArray::Length() const
{
    return Corvane2_Runtime::ArrayLength(object());
}

std::uint32_t ManagedZVTGuidArray::CopyTo(std::uint32_t count, Corvane2::ZVTGuid* records) const
{
    using Corvane2_Runtime::UInt32Field;
    struct Fields {
        UInt32Field value0, value1, value2, value3;
        // The four words one after another, as the runtime lays out four uint fields.
        bool Adjacent() const
        {
            return value1.Offset() == value0.Offset() + 4 && value2.Offset() == value0.Offset() + 8 &&
                   value3.Offset() == value0.Offset() + 12;
        }
    };
    if (count == 0) {
        return 0;
    }
    // One companion is loaded per process, so its field layout is looked up once.
    static const Fields fields{UInt32Field::OfArrayElement(object(), "value0"),
                               UInt32Field::OfArrayElement(object(), "value1"),
                               UInt32Field::OfArrayElement(object(), "value2"),
                               UInt32Field::OfArrayElement(object(), "value3")};
    static const bool adjacent = fields.Adjacent();

    // The loop is what a large selection costs: offsets and the element slots are fetched before
    // it, and each identifier is one 16-byte copy when the four fields lie one after another.
    Object* const* const elements = Corvane2_Runtime::ArrayElements(object());
    const std::uint32_t offset = fields.value0.Offset();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto* element = reinterpret_cast<const unsigned char*>(elements[i]);
        if (element == nullptr) {
            return i; // this record and the ones after it stay untouched
        }
        if (adjacent) {
            __builtin_memcpy(records[i].value, element + offset, sizeof records[i].value);
        } else {
            Object* object = elements[i];
            records[i].value[0] = fields.value0.Read(object);
            records[i].value[1] = fields.value1.Read(object);
            records[i].value[2] = fields.value2.Read(object);
            records[i].value[3] = fields.value3.Read(object);
        }
    }
    return count;
}

} // namespace Corvane2Managed
