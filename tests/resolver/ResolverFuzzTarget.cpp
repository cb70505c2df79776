// libFuzzer target: the resolver's decision (the library's folder read through the module
// functions, then the answer to one failed load) and WidenText over any input.
//
// The input chooses the reference names, the requested name (often built from a reference, so
// that matches happen), the module lookup's outcome and the module path's bytes (any bytes, up to
// beyond the largest buffer), which scripted module functions report through the system stand-in's
// own conversion and truncation (WriteModulePath). The folder must be found exactly when the whole
// path can be read and ends in "/" + the own file name; every answer must be
// <library folder>/<simple name of a reference>.dll, and every request that can be served must be
// answered. WidenText must give one sign-extended unit per byte.
#include "text/WidenText.h"
#include "platform/LibraryFolder.h"
#include "resolver/ModuleFunctions.h"
#include "resolver/ResolveDecision.h"
#include "text/Utf16.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using AssemblyResolver::ModuleFunctions;

constexpr std::u16string_view kOwnName = u"libCorvane2GUI_v140.so";
constexpr std::size_t kLargestPath = 32767; // units that fit the largest buffer with the zero

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "resolver fuzz: %s\n", what);
    std::abort();
}

std::u16string_view SimpleName(std::u16string_view displayName)
{
    return displayName.substr(0, displayName.find(u','));
}

/// Module functions that report the UTF-8 path `path` for the one module, as the system stand-in
/// does, and check that every reference taken is given back once.
class ScriptedModules final : public ModuleFunctions {
public:
    bool lookupSucceeds = true;
    bool queryFails = false;
    std::string path;
    int held = 0;

    void* LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) override
    {
        if (fileName == nullptr || std::u16string_view(fileName) != kOwnName || hFile != nullptr || flags != 0) {
            Fail("lookup of another module or with a file handle or flags");
        }
        if (!lookupSucceeds) {
            return nullptr;
        }
        ++held;
        return &m_module;
    }

    std::uint32_t GetModuleFileNameW(void* module, char16_t* buffer, std::uint32_t size) override
    {
        if (module != &m_module || held != 1) {
            Fail("path query without a held reference");
        }
        if (size == 0 || size > 32768) {
            Fail("path query with a size out of range");
        }
        if (queryFails) {
            return 0;
        }
        // Unwritten units hold garbage: only what the query reports may be read.
        std::fill_n(buffer, size, u'\xFFFD');
        return Corvane2_Platform::WriteModulePath(path, buffer, size);
    }

    bool FreeLibrary(void* module) override
    {
        if (module != &m_module || held != 1) {
            Fail("gave back a reference not held");
        }
        --held;
        return true;
    }

private:
    char m_module = 0;
};

/// 16-bit text from the input: two bytes per unit, any values (lone surrogates and zeros too).
std::u16string Units(FuzzedDataProvider& input, std::size_t maxUnits)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxUnits * 2);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

/// Short text that is often, but not always, plain ASCII.
std::u16string Name(FuzzedDataProvider& input)
{
    if (input.ConsumeBool()) {
        return Units(input, 24);
    }
    const std::string ascii = input.ConsumeRandomLengthString(40);
    return std::u16string(ascii.begin(), ascii.end());
}

void CheckWidenText(FuzzedDataProvider& input)
{
    const std::string narrow = input.ConsumeRandomLengthString(256);
    const std::u16string wide = Corvane2::WidenText(narrow);
    if (wide.size() != narrow.size()) {
        Fail("WidenText changed the length");
    }
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const auto byte = static_cast<unsigned char>(narrow[i]);
        const char16_t expected = byte < 0x80 ? byte : static_cast<char16_t>(0xFF00 | byte);
        if (wide[i] != expected) {
            Fail("WidenText unit is not the sign-extended byte");
        }
    }
    if (wide.c_str()[wide.size()] != u'\0') {
        Fail("WidenText result not terminated");
    }
}

void CheckDecision(FuzzedDataProvider& input)
{
    std::vector<std::u16string> references(input.ConsumeIntegralInRange<std::size_t>(0, 5));
    for (std::u16string& reference : references) {
        reference = Name(input);
        if (input.ConsumeBool()) {
            reference += u", Version=2.13.3.61, Culture=neutral, PublicKeyToken=null";
        }
    }

    std::u16string requested;
    if (!references.empty() && input.ConsumeBool()) {
        requested = std::u16string(SimpleName(references[input.ConsumeIntegralInRange<std::size_t>(0, references.size() - 1)]));
        if (input.ConsumeBool()) {
            requested += Name(input); // often ", Version=..." or a near miss
        }
    } else {
        requested = Name(input);
    }

    ScriptedModules modules;
    modules.lookupSucceeds = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    modules.queryFails = input.ConsumeIntegralInRange<int>(0, 15) == 0;
    // The path's bytes: a prefix, a stretch of one repeated character of one to four bytes (so
    // that paths beyond the largest buffer come from short inputs, and cuts fall inside
    // surrogate pairs), a tail, and usually "/" + the own file name.
    std::string bytes = input.ConsumeRandomLengthString(128);
    // Mostly near the first buffer's size, sometimes across the next three doublings. (Paths
    // near the largest buffer are converted in full for each of eight queries, too slow under the
    // sanitizers to be fuzzed in bulk; the decision's table test covers that limit.)
    const bool longer = input.ConsumeIntegralInRange<unsigned>(0, 7) == 0;
    const std::size_t repeat = input.ConsumeIntegralInRange<std::size_t>(0, longer ? 2100 : 320);
    const char32_t repeated = input.ConsumeIntegralInRange<char32_t>(1, 0x10FFFF);
    std::u16string repeatedUnits;
    if (repeated >= 0x10000) {
        repeatedUnits = {static_cast<char16_t>(0xD800 + ((repeated - 0x10000) >> 10)),
                         static_cast<char16_t>(0xDC00 + ((repeated - 0x10000) & 0x3FF))};
    } else {
        repeatedUnits = {static_cast<char16_t>(repeated)}; // a lone surrogate encodes as U+FFFD
    }
    const std::string repeatedBytes = Corvane2_Text::Utf16ToUtf8(repeatedUnits);
    // Built by doubling: a character at a time is slow under the sanitizers.
    std::string stretch;
    if (repeat > 0) {
        stretch = repeatedBytes;
        while (stretch.size() * 2 <= repeat * repeatedBytes.size()) {
            stretch += stretch;
        }
        stretch.append(stretch.data(), repeat * repeatedBytes.size() - stretch.size());
    }
    bytes += stretch;
    bytes += input.ConsumeRandomLengthString(128);
    if (input.ConsumeBool()) {
        bytes += '/';
        bytes += Corvane2_Text::Utf16ToUtf8(kOwnName);
    }
    modules.path = bytes;
    // The path as the module functions report it in full; bytes that are not well-formed UTF-8
    // make the query fail.
    bool wellFormed = true;
    {
        const Corvane2_Text::Converted measured = Corvane2_Text::Utf8ToUtf16(bytes, {});
        wellFormed = measured.wellFormed;
    }
    const std::u16string path = Corvane2_Text::Utf8ToUtf16(bytes);

    // As the library does: the folder taken through the module functions, then the decision.
    const std::optional<std::u16string> libraryFolder = Corvane2_Platform::FindLibraryFolder(modules);
    if (modules.held != 0) {
        Fail("module reference not given back");
    }
    const std::vector<std::u16string_view> views(references.begin(), references.end());
    const std::optional<std::u16string> answer = AssemblyResolver::FindCandidatePath(requested, views, libraryFolder);

    // What can be served: a reference of the requested simple name, a simple name that is one file
    // name (not empty, no separator, no zero), the module found, its whole path read, absolute and
    // ending in "/" + own name.
    const std::u16string_view simple = SimpleName(requested);
    const bool referenced = std::any_of(views.begin(), views.end(),
                                        [&](std::u16string_view r) { return SimpleName(r) == simple; });
    const bool plainName = !simple.empty() && simple.find(u'/') == std::u16string_view::npos &&
                           simple.find(u'\0') == std::u16string_view::npos;
    const std::size_t nameAt = path.size() - std::min(path.size(), kOwnName.size());
    const bool endsInOwnName = path.size() > kOwnName.size() && std::u16string_view(path).substr(nameAt) == kOwnName &&
                               path[nameAt - 1] == u'/' && path.front() == u'/';
    const bool folderFound = modules.lookupSucceeds && !modules.queryFails && wellFormed &&
                             path.size() <= kLargestPath && endsInOwnName;
    const std::u16string_view folder = std::u16string_view(path).substr(0, nameAt);
    if (libraryFolder.has_value() != folderFound) {
        Fail(folderFound ? "a library folder that can be read was not found" : "found a folder that cannot be read");
    }
    if (libraryFolder && *libraryFolder != folder) {
        Fail("the folder is not the module path without its own file name");
    }
    const bool servable = referenced && plainName && folderFound;

    if (!answer) {
        if (servable) {
            Fail("a request that can be served got no answer");
        }
        return;
    }
    if (!servable) {
        Fail("answered a request that cannot be served");
    }
    if (*answer != std::u16string(folder) + std::u16string(simple) + u".dll") {
        Fail("answer is not <library folder>/<referenced simple name>.dll");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        CheckWidenText(input);
    } else {
        CheckDecision(input);
    }
    return 0;
}
