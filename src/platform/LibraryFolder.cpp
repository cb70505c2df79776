/*
 * Cuts a module path down to its folder and answers from one process-wide cache.
 */
#include "platform/LibraryFolder.h"

namespace Corvane2_Platform {

std::optional<std::u16string> detail::FolderOfPath(std::u16string_view modulePath, std::u16string_view ownFileName)
{
    const std::size_t nameLength = ownFileName.size();
    // The size test runs first, so front() and the separator index stay inside the path.
    if (modulePath.size() <= nameLength || modulePath.front() != u'/' || !modulePath.ends_with(ownFileName) ||
        modulePath[modulePath.size() - nameLength - 1] != u'/') {
        return std::nullopt;
    }
    // "/opt/libX.so" with "libX.so" keeps 12 - 7 = 5 units: "/opt/".
    return std::u16string(modulePath.substr(0, modulePath.size() - nameLength));
}

namespace {
// constinit: loading the library runs nothing for it.
constinit KeptFolder g_folder;
} // namespace

std::optional<std::u16string> LibraryFolder()
{
    return g_folder.Get([] {
        SystemModules modules;
        return FindLibraryFolder(modules);
    });
}

} // namespace Corvane2_Platform
