// AssemblyResolver: lets the runtime find this library's companions in the library's own folder.
//
// Constructing one subscribes the IL half's handler OnResolveFailed to the AssemblyResolve event
// of the root application domain, where every call into the IL half runs. The subscription stays
// for the life of the domain (destroying the value undoes nothing), so n constructions leave n
// subscriptions; the handler keeps no state, so their number changes no answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace AssemblyResolver {

class AssemblyResolver {
public:
    /// Subscribes the handler (starting or joining the runtime first if need be).
    AssemblyResolver();
    /// Does nothing: the subscription stays with the runtime.
    ~AssemblyResolver() = default;

    AssemblyResolver(const AssemblyResolver&) = delete;
    AssemblyResolver& operator=(const AssemblyResolver&) = delete;

    /// The native half of OnResolveFailed: the file that answers a failed load of requestedName,
    /// given this library's reference display names in order, or none. The library's folder is
    /// Corvane2_Platform::LibraryFolder(): the file the kernel has mapped for the library, kept
    /// from the first look-up that found it (at the first construction, or at a later request
    /// when that one failed); none before the first construction.
    static std::optional<std::u16string> ResolveFailed(
        std::u16string_view requestedName, std::span<const std::u16string_view> referenceNames);
};

} // namespace AssemblyResolver
