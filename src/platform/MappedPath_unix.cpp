// The kernel's path of a loaded object's file, with the loader's name as the fallback. No
// allocation: every text goes through fixed buffers.
#include "platform/MappedPath.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Corvane2_Platform {
namespace {

/// Copies text into path when it is a path the kernel reported without doubt: absolute, shorter
/// than PATH_MAX, and not marked as a file that was deleted (or replaced) since it was mapped.
bool TakeKernelPath(std::string_view text, char (&path)[PATH_MAX])
{
    if (text.empty() || text.front() != '/' || text.size() >= sizeof path || text.ends_with(" (deleted)")) {
        return false;
    }
    std::memcpy(path, text.data(), text.size());
    path[text.size()] = '\0';
    return true;
}

/// One line of /proc/self/maps ("start-end perms offset dev inode   path"): when its range holds
/// address, sets `holds` and takes the mapped file's path into path (true), or leaves it (false).
bool TakePathFromMapsLine(const char* line, std::uintptr_t address, bool& holds, char (&path)[PATH_MAX])
{
    unsigned long start = 0;
    unsigned long end = 0;
    int consumed = 0;
    if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &consumed) < 2 || consumed == 0 ||
        address < start || address >= end) {
        return false;
    }
    holds = true;
    const std::string_view shown(line + consumed);
    if (shown.find('\\') == std::string_view::npos) {
        return TakeKernelPath(shown, path);
    }
    // maps writes a newline in a name as "\012" and leaves a backslash as it is, so a backslash
    // makes the text ambiguous: read the mapping's link instead (which the kernel may refuse to a
    // process without privileges).
    char link[64];
    snprintf(link, sizeof link, "/proc/self/map_files/%lx-%lx", start, end);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return false;
    }
    return TakeKernelPath(std::string_view(target, static_cast<std::size_t>(length)), path);
}

/// The path the kernel reports for the file mapped at `address` (the file really mapped, whatever
/// name it was opened under: links resolved, independent of the working directory), written into
/// path, or false when it cannot be read.
bool MappedFilePath(const void* address, char (&path)[PATH_MAX])
{
    // The object's first mapping, which maps its file from offset 0.
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
        return false;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return false;
    }
    // Line by line through a fixed buffer; a line too long for it (only a path full of escaped
    // characters can be) is passed over.
    char text[PATH_MAX + 256];
    std::size_t filled = 0;
    bool passingOver = false;
    bool holds = false;
    bool taken = false;
    while (!holds) {
        const ssize_t got = read(maps, text + filled, sizeof text - 1 - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
        std::size_t start = 0;
        while (!holds) {
            char* const newline = static_cast<char*>(std::memchr(text + start, '\n', filled - start));
            if (newline == nullptr) {
                break;
            }
            *newline = '\0';
            if (!passingOver) {
                taken = TakePathFromMapsLine(text + start, base, holds, path);
            }
            passingOver = false;
            start = static_cast<std::size_t>(newline - text) + 1;
        }
        std::memmove(text, text + start, filled - start);
        filled -= start;
        if (filled == sizeof text - 1) {
            passingOver = true;
            filled = 0;
        }
    }
    close(maps);
    return holds && taken;
}

/// The absolute path of the loaded object `module` (whose link map is `map`), written into path,
/// or false.
bool AbsoluteModulePath(void* module, const link_map& map, char (&path)[PATH_MAX])
{
    const char* const name = map.l_name;
    if (name == nullptr || name[0] == '\0') {
        // The main program is listed without a name.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0) {
            return false;
        }
        path[length] = '\0';
        return true;
    }

    const std::size_t nameLength = std::strlen(name);
    if (name[0] == '/') {
        if (nameLength >= sizeof path) {
            return false;
        }
        std::memcpy(path, name, nameLength + 1);
        return true;
    }

    // Loaded under a relative path, relative to the working directory of that moment. Resolve
    // the folder part against today's working directory and keep the file name as it was loaded
    // (resolving the file itself could swap in a link target of another name).
    const char* const slash = std::strrchr(name, '/');
    const char* const fileName = slash != nullptr ? slash + 1 : name;
    char folder[PATH_MAX];
    if (slash == nullptr) {
        std::memcpy(folder, ".", 2);
    } else {
        const auto folderLength = static_cast<std::size_t>(slash - name);
        if (folderLength >= sizeof folder) {
            return false;
        }
        std::memcpy(folder, name, folderLength);
        folder[folderLength] = '\0';
    }
    char resolved[PATH_MAX];
    if (realpath(folder, resolved) == nullptr) {
        return false;
    }
    const std::size_t folderLength = std::strlen(resolved);
    const bool atRoot = folderLength == 1; // "/" needs no separator of its own
    const std::size_t fileNameLength = std::strlen(fileName);
    if (folderLength + (atRoot ? 0 : 1) + fileNameLength >= sizeof path) {
        return false;
    }
    std::memcpy(path, resolved, folderLength);
    std::size_t at = folderLength;
    if (!atRoot) {
        path[at++] = '/';
    }
    std::memcpy(path + at, fileName, fileNameLength + 1);

    // The working directory may have changed since, and objects without a file (the vDSO) carry
    // a bare name too: answer only when the loader itself says this path is that same object
    // (it compares the file's identity and, with RTLD_NOLOAD, never loads the file).
    void* const same = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (same == nullptr) {
        return false;
    }
    const bool isModule = same == module;
    dlclose(same);
    return isModule;
}

} // namespace

bool MappedModulePath(void* module, char (&path)[PATH_MAX]) noexcept
{
    link_map* map = nullptr;
    if (module == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return false;
    }
    // The file that is really mapped, as the kernel names it; where that cannot be read, the
    // name the loader kept.
    const bool mainProgram = map->l_name == nullptr || map->l_name[0] == '\0';
    return (!mainProgram && MappedFilePath(map->l_ld, path)) || AbsoluteModulePath(module, *map, path);
}

bool OwnMappedPath(char (&path)[PATH_MAX]) noexcept
{
    // The link map of the object holding this function is its dlopen handle.
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&OwnMappedPath), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        return false;
    }
    return MappedModulePath(map, path);
}

} // namespace Corvane2_Platform
