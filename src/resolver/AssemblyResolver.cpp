#include "resolver/AssemblyResolver.h"

#include "resolver/ResolveDecision.h"
#include "runtime/Managed.h"
#include "runtime/Module.h"

namespace AssemblyResolver {

AssemblyResolver::AssemblyResolver()
{
    static const Corvane2_Runtime::Thunk<void()> subscribe{"AssemblyResolver.AssemblyResolver", "Subscribe"};
    subscribe();
}

std::optional<std::u16string> AssemblyResolver::ResolveFailed(
    std::u16string_view requestedName, std::span<const std::u16string_view> referenceNames)
{
    Corvane2_Platform::SystemModuleFunctions modules;
    return FindCandidatePath(requestedName, referenceNames, modules);
}

} // namespace AssemblyResolver
