// Ahead-of-time compiled code for the assemblies the dialogs need, made by the corvane2gui-aot
// install step into <library folder>/aot: one shared object per assembly, each holding a Mono
// module compiled with --aot=static, and a manifest (the runtime build they were made by, then
// "<image file> <module information symbol>" per line). A runtime started by the library has no
// other way to them: the runtime's option for more image folders exists only for its own
// executable, and the images' usual place is beside each framework assembly, in folders of other
// packages.
//
// Only a runtime this library starts itself gets them, before it starts, so that the corlib's
// image counts too; a runtime that is already running is left exactly as it is. The rules that
// keep this safe:
// - The manifest must name the running runtime's exact build: mono_aot_register_module aborts the
//   process on an image of another AOT file format, so images of an older or newer runtime are
//   never handed to it.
// - Registering only offers code: Mono loads each assembly from where it always does, and uses a
//   module only when it was compiled from that very assembly (its GUID) and from the versions of
//   its dependencies that are loaded; otherwise it compiles the code as before. So a companion or
//   framework assembly replaced since the step ran is simply compiled by the JIT again.
// - Anything missing or unreadable (no folder, no manifest, a file cut short, a file that will not
//   load, a symbol that is not there) skips that image or all of them, silently: the dialogs
//   work without.
// - Only absolute paths in the library's folder, found by the same rule as the companions' folder
//   (platform/LibraryFolder.h: the mapped file, which must carry the library's own file name):
//   nothing is looked for relative to the current directory, links re-pointed since the library
//   was loaded change nothing, and a library renamed gets neither companions nor images.
#include "runtime/ManagedPrivate.h"

#include "platform/LibraryFolder.h"
#include "text/Utf16.h"

#include <mono/jit/jit.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace Corvane2_Runtime::detail {
namespace {

constexpr std::size_t kManifestLimit = 64 * 1024;

// The library's folder, without its final separator, by the rule the companions' folder follows
// too (platform/LibraryFolder.h); empty when there is none.
std::string AotLibraryFolder()
{
    const std::optional<std::u16string> folder = Corvane2_Platform::LibraryFolder();
    if (!folder) {
        return {};
    }
    // Well-formed: the path query refuses a path that is not.
    const std::string narrow = Corvane2_Text::Utf16ToUtf8(*folder);
    return narrow.substr(0, narrow.size() - 1);
}

bool ReadSmallFile(const std::string& path, std::string* text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && text->size() <= kManifestLimit) {
        text->append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return n == 0 && text->size() <= kManifestLimit;
}

bool PlainName(const std::string& name, const std::string& suffix)
{
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return name[0] != '.';
}

// Whether path is a whole 64-bit ELF shared object: its section table and every segment lie
// inside the file. dlopen maps a cut-off file without complaint, and the first touch of a page
// beyond its end then kills the process (SIGBUS).
bool WholeSharedObject(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    Elf64_Ehdr header{};
    bool whole = fstat(fd, &st) == 0 &&
                 pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
                 std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
                 header.e_type == ET_DYN && header.e_phentsize == sizeof(Elf64_Phdr);
    const auto size = static_cast<std::uint64_t>(whole ? st.st_size : 0);
    whole = whole && header.e_shoff <= size &&
            static_cast<std::uint64_t>(header.e_shnum) * header.e_shentsize <= size - header.e_shoff;
    for (unsigned i = 0; whole && i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        whole = pread(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment)) ==
                    static_cast<ssize_t>(sizeof segment) &&
                segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset;
    }
    close(fd);
    return whole;
}

// The manifest's build line is `mono --version`'s: "<version> (<full version> <build date>)",
// where the runtime library says "<version> (<full version>)" (the date is the executable's).
// The same version and full version (which carries the distribution's revision) is the same
// runtime build.
bool SameRuntimeBuild(const std::string& manifest, const std::string& running)
{
    if (manifest == running) {
        return true;
    }
    if (running.empty() || running.back() != ')' || manifest.size() <= running.size() + 1 ||
        manifest.back() != ')') {
        return false;
    }
    const std::string stem = running.substr(0, running.size() - 1) + " ";
    return manifest.compare(0, stem.size(), stem) == 0 &&
           manifest.find_first_of("()", stem.size()) == manifest.size() - 1;
}

} // namespace

void RegisterAheadOfTimeImages()
{
    const std::string folder = AotLibraryFolder();
    if (folder.empty()) {
        return;
    }
    const std::string aot = folder + "/aot/";
    std::string manifest;
    if (!ReadSmallFile(aot + "manifest", &manifest)) {
        return;
    }
    std::istringstream lines(manifest);
    std::string build;
    std::getline(lines, build);
    char* running = mono_get_runtime_build_info();
    const bool sameRuntime = running != nullptr && SameRuntimeBuild(build, running);
    mono_free(running);
    if (!sameRuntime) {
        return;
    }
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string file, symbol, rest;
        if (!(fields >> file >> symbol) || (fields >> rest) || !PlainName(file, ".dll.so") ||
            symbol.rfind("mono_aot_module_", 0) != 0 || !PlainName(symbol, "_info")) {
            continue;
        }
        if (!WholeSharedObject(aot + file)) {
            continue;
        }
        // Kept loaded for the process's life: the runtime runs the code in it.
        void* image = dlopen((aot + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (image == nullptr) {
            continue;
        }
        // A statically compiled module exports a pointer to its module information.
        auto* const* info = static_cast<void** const*>(dlsym(image, symbol.c_str()));
        if (info == nullptr || *info == nullptr) {
            dlclose(image);
            continue;
        }
        mono_aot_register_module(*info);
    }
}

} // namespace Corvane2_Runtime::detail
