// The path of the file a loaded object is mapped from, as the kernel reports it: the one answer
// to "where is this library installed" that the resolver's module functions, the ahead-of-time
// images and the library's own pinning all use. A leaf: it uses nothing else of the library.
#pragma once

#include <limits.h>

namespace Corvane2_Platform {

/// Writes into path the full path of the file that the loaded object `module` (a dlopen handle)
/// is mapped from, zero-terminated; false when there is none to give.
/// The path is the kernel's: the object's line in /proc/self/maps, found from its first mapping
/// (dladdr), or its link in /proc/self/map_files when the maps text is ambiguous (a backslash in
/// it). So links are resolved and the working directory plays no part; the main program's comes
/// from /proc/self/exe. Where the kernel's path cannot be read (no /proc, a file deleted or
/// replaced since it was mapped, map_files refused), the name the loader kept is used: an
/// absolute one as it is; a relative one with its folder resolved against the current working
/// directory (links in the folder resolved, the file name kept), and only when that path still
/// names the same loaded object; otherwise false rather than name another file. Allocates
/// nothing.
bool MappedModulePath(void* module, char (&path)[PATH_MAX]) noexcept;

/// MappedModulePath for the object that holds this code: the library itself (or, when these
/// sources are linked into a program, that program).
bool OwnMappedPath(char (&path)[PATH_MAX]) noexcept;

} // namespace Corvane2_Platform
