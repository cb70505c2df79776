// The resolver's decision: which requests are answered with which file of the library's folder,
// and how that folder is read through scripted module functions (the module reference taken and
// given back as it must be).
#include "platform/LibraryFolder.h"
#include "resolver/ModuleFunctions.h"
#include "resolver/ResolveDecision.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using AssemblyResolver::FindCandidatePath;
using Corvane2_Platform::FindLibraryFolder;
using Corvane2_Platform::kModulePathCapacity;
using AssemblyResolver::ModuleFunctions;
using ::testing::ElementsAreArray;

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            narrow += static_cast<char>(unit);
        } else {
            narrow += "\\u" + std::to_string(static_cast<unsigned>(unit));
        }
    }
    return narrow;
}

// The references of the IL half as the runtime lists them, in its reference table's order (the
// resolver's runtime test asserts the same list).
const std::vector<std::u16string> kReferences = {
    u"mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
    u"System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
    u"Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
    u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
};

const std::u16string kOwnName = u"libCorvane2GUI_v140.so";
// The largest buffer the path query is given, terminating zero included.
constexpr std::uint32_t kLargestModulePathCapacity = 32768;
const std::u16string kFolder = u"/opt/corvane2/lib/";
const std::u16string kLibraryPath = kFolder + kOwnName;

/// Module functions that follow a script and record every call. Each successful lookup hands out
/// a fresh handle, so that giving back the wrong one or one twice shows.
class ScriptedModules final : public ModuleFunctions {
public:
    std::vector<bool> lookups;            // outcome of the 1st, 2nd, ... LoadLibraryExW
    std::u16string path;                  // what the path query reports
    bool queryFails = false;              // the path query returns 0
    bool queryThrows = false;             // the path query throws std::bad_alloc

    std::vector<std::string> calls;       // "load", "path", "free", in order
    std::vector<std::string> faults;      // anything called in a way the resolver must not
    std::map<void*, int> freed;           // handle handed out -> times given back
    std::vector<std::uint32_t> sizes;     // buffer size of each path query, in order
    std::uint32_t lastSize = 0;

    void* LoadLibraryExW(const char16_t* fileName, void* hFile, std::uint32_t flags) override
    {
        calls.push_back("load");
        if (fileName == nullptr || fileName != kOwnName) {
            faults.push_back("lookup of another name");
        }
        if (hFile != nullptr || flags != 0) {
            faults.push_back("lookup with a file handle or flags");
        }
        const std::size_t index = calls_of("load") - 1;
        if (index >= lookups.size() || !lookups[index]) {
            return nullptr;
        }
        void* handle = &m_handles[index];
        freed[handle] = 0;
        return handle;
    }

    std::uint32_t GetModuleFileNameW(void* module, char16_t* buffer, std::uint32_t size) override
    {
        calls.push_back("path");
        if (!held(module)) {
            faults.push_back("path query without a held reference");
        }
        // The first query takes the 256-unit buffer; each later one a buffer twice as large as
        // the one before, up to the largest.
        const std::uint32_t expectedSize = lastSize == 0 ? kModulePathCapacity : lastSize * 2;
        if (size != expectedSize || size > kLargestModulePathCapacity) {
            faults.push_back("path query with size " + std::to_string(size));
        }
        lastSize = size;
        sizes.push_back(size);
        if (queryThrows) {
            throw std::bad_alloc();
        }
        if (queryFails || size == 0) {
            return 0;
        }
        // The documented contract: at most size units with the zero; size when cut short.
        if (path.size() < size) {
            std::copy(path.begin(), path.end(), buffer);
            buffer[path.size()] = u'\0';
            return static_cast<std::uint32_t>(path.size());
        }
        std::copy_n(path.begin(), size - 1, buffer);
        buffer[size - 1] = u'\0';
        return size;
    }

    bool FreeLibrary(void* module) override
    {
        calls.push_back("free");
        if (!held(module)) {
            faults.push_back("gave back a reference not held");
        } else {
            ++freed[module];
        }
        return true;
    }

    /// Every reference taken was given back exactly once.
    bool AllGivenBack() const
    {
        return std::all_of(freed.begin(), freed.end(), [](const auto& entry) { return entry.second == 1; });
    }

private:
    std::size_t calls_of(const std::string& name) const
    {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }
    bool held(void* module) const
    {
        const auto it = freed.find(module);
        return it != freed.end() && it->second == 0;
    }

    char m_handles[8] = {};
};

const std::vector<std::string> kResolvedCalls = {"load", "path", "free"};

std::u16string LongFolder(std::size_t units)
{
    // "/" + 'd'... + "/" : a folder text of exactly `units` units.
    return u"/" + std::u16string(units - 2, u'd') + u"/";
}

// --- The decision for one failed load, given the library's folder as the library takes it once.

struct DecisionCase {
    const char* name;
    std::u16string requested;
    std::optional<std::u16string> expected = std::nullopt;  // the candidate path, or none
    std::optional<std::u16string> folder = kFolder;         // the library's folder, or none
    std::vector<std::u16string> references = kReferences;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

const DecisionCase kCases[] = {
    // Requests for a reference: the file of that simple name in the library's folder.
    {.name = "GuiCompanionFullName",
     .requested = u"Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
     .expected = kFolder + u"Corv2CameraControl_v140.dll"},
    {.name = "GuiCompanionBareName",
     .requested = u"Corv2CameraControl_v140",
     .expected = kFolder + u"Corv2CameraControl_v140.dll"},
    {.name = "CameraCompanionFullName",
     .requested = u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
     .expected = kFolder + u"Corvane2Managed_v140.dll"},
    {.name = "CameraCompanionBareName",
     .requested = u"Corvane2Managed_v140",
     .expected = kFolder + u"Corvane2Managed_v140.dll"},
    {.name = "OtherVersionCultureAndToken",
     .requested = u"Corvane2Managed_v140, Version=9.8.7.6, Culture=de-DE, PublicKeyToken=0123456789abcdef",
     .expected = kFolder + u"Corvane2Managed_v140.dll"},
    {.name = "Mscorlib",
     .requested = u"mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
     .expected = kFolder + u"mscorlib.dll"},
    {.name = "System",
     .requested = u"System",
     .expected = kFolder + u"System.dll"},
    // The folder's text is used as it is.
    {.name = "NonAsciiFolderKept",
     .requested = u"Corvane2Managed_v140",
     .expected = u"/home/J\u00FCrgen/\U0001F4F7/Corvane2Managed_v140.dll",
     .folder = u"/home/J\u00FCrgen/\U0001F4F7/"},

    // Requests that match no reference exactly: none.
    {.name = "LetterCaseDiffers",
     .requested = u"corvane2managed_v140, Version=2.13.3.61"},
    {.name = "LetterCaseDiffersUpper",
     .requested = u"CORV2CAMERACONTROL_V140"},
    {.name = "SatelliteResources",
     .requested = u"Corv2CameraControl_v140.resources, Version=2.13.3.61, Culture=de, PublicKeyToken=null"},
    {.name = "CompanionOwnDependency",
     .requested = u"System.Windows.Forms, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"},
    {.name = "PrefixOfReference",
     .requested = u"Corvane2Managed"},
    {.name = "ReferenceIsPrefix",
     .requested = u"Corvane2Managed_v140x, Version=2.13.3.61"},
    {.name = "LeadingSpace",
     .requested = u" Corvane2Managed_v140"},
    {.name = "EmptySimpleName",
     .requested = u", Version=2.13.3.61"},
    // A simple name that is not one file name would make a path outside the library's folder.
    {.name = "ReferenceNameWithSeparator",
     .requested = u"../Corvane2Managed_v140",
     .references = {u"../Corvane2Managed_v140, Version=2.13.3.61"}},
    {.name = "ReferenceNameWithZero",
     .requested = std::u16string(u"Corvane2Managed_v140\0x", 22),
     .references = {std::u16string(u"Corvane2Managed_v140\0x, Version=2.13.3.61", 42)}},
    {.name = "NoReferences",
     .requested = u"Corvane2Managed_v140",
     .references = {}},

    // No folder known: a bare file name would be looked for in the current directory.
    {.name = "NoFolderKnown",
     .requested = u"Corvane2Managed_v140",
     .folder = std::nullopt},
    {.name = "NoFolderKnownWithTwoMatches",
     .requested = u"Corvane2Managed_v140",
     .folder = std::nullopt,
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},

    // Two references of one simple name: one answer.
    {.name = "FirstMatchDecides",
     .requested = u"Corvane2Managed_v140",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},
};

class ResolveDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ResolveDecisionTest, AnswersWithTheReferencedFileInTheLibrarysFolder)
{
    const DecisionCase& c = GetParam();
    const std::vector<std::u16string_view> references(c.references.begin(), c.references.end());

    const std::optional<std::u16string> answer = FindCandidatePath(c.requested, references, c.folder);

    if (c.expected) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(Narrow(*answer), Narrow(*c.expected));
        EXPECT_EQ(*answer, *c.expected);
    } else {
        EXPECT_FALSE(answer.has_value()) << Narrow(answer.value_or(u""));
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, ResolveDecisionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The library's folder, read through the module functions (once, at the first subscription).

struct FolderCase {
    const char* name;
    std::optional<std::u16string> expected = std::nullopt;  // the folder, or none
    std::vector<std::string> expectedCalls = kResolvedCalls; // module functions called, in order
    std::vector<bool> lookups = {true};                      // outcome of each lookup in turn
    std::u16string path = kLibraryPath;                      // the path the query reports
    bool queryFails = false;                                 // the query returns 0
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolderCases[] = {
    {.name = "LibraryPath", .expected = kFolder},
    {.name = "LookupGivesNull", .expectedCalls = {"load"}, .lookups = {false}},
    // No folder known: a bare file name would be looked for in the current directory.
    {.name = "PathQueryFails", .queryFails = true},
    {.name = "PathWithoutOwnName", .path = u"/opt/corvane2/lib/libCorvane2GUI_v140.s"},
    {.name = "PathWithOwnNameInOtherCase", .path = u"/opt/corvane2/lib/libcorvane2gui_v140.so"},
    // A relative path would name a folder of the current directory.
    {.name = "RelativeModulePath", .path = u"lib/libCorvane2GUI_v140.so"},
    {.name = "OwnNameWithoutFolder", .path = kOwnName},
    // The longest path that fits: 255 units and the zero.
    {.name = "PathOf255Units",
     .expected = LongFolder(255 - kOwnName.size()),
     .path = LongFolder(255 - kOwnName.size()) + kOwnName},
    // Cut short by the 256-unit buffer: asked again with a buffer twice as large.
    {.name = "PathOf256UnitsAskedAgain",
     .expected = LongFolder(256 - kOwnName.size()),
     .expectedCalls = {"load", "path", "path", "free"},
     .path = LongFolder(256 - kOwnName.size()) + kOwnName},
    {.name = "PathOf300UnitsAskedAgain",
     .expected = LongFolder(300 - kOwnName.size()),
     .expectedCalls = {"load", "path", "path", "free"},
     .path = LongFolder(300 - kOwnName.size()) + kOwnName},
    // The whole path arrives, so the own name in a folder's name plays no part.
    {.name = "LongPathWithOwnNameInFolder",
     .expected = u"/srv/libCorvane2GUI_v140.so" + LongFolder(300),
     .expectedCalls = {"load", "path", "path", "free"},
     .path = u"/srv/libCorvane2GUI_v140.so" + LongFolder(300) + kOwnName},
    // The own name as a folder's name earlier in the path: the folder is the one that holds the
    // library, not the text before the first occurrence.
    {.name = "FolderNamedLikeFile",
     .expected = u"/srv/libCorvane2GUI_v140.so/lib/",
     .path = u"/srv/libCorvane2GUI_v140.so/lib/libCorvane2GUI_v140.so"},
    {.name = "NonAsciiFolderKept",
     .expected = u"/home/J\u00FCrgen/\U0001F4F7/",
     .path = u"/home/J\u00FCrgen/\U0001F4F7/libCorvane2GUI_v140.so"},
};

class LibraryFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolderTest, IsTheModulePathWithoutTheOwnNameAndGivesBackTheModule)
{
    const FolderCase& c = GetParam();
    ScriptedModules modules;
    modules.lookups = c.lookups;
    modules.path = c.path;
    modules.queryFails = c.queryFails;

    const std::optional<std::u16string> folder = FindLibraryFolder(modules);

    if (c.expected) {
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(Narrow(*folder), Narrow(*c.expected));
        EXPECT_EQ(*folder, *c.expected);
    } else {
        EXPECT_FALSE(folder.has_value()) << Narrow(folder.value_or(u""));
    }
    EXPECT_THAT(modules.calls, ElementsAreArray(c.expectedCalls));
    EXPECT_THAT(modules.faults, ::testing::IsEmpty());
    EXPECT_TRUE(modules.AllGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Modules, LibraryFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Paths longer than the first buffer: asked again with buffers of 512, 1024, ... units, up to
// 32,768; only a path that does not fit the largest (32,767 units and the zero) gets no answer.
struct LongPathCase {
    const char* name;
    std::size_t pathUnits;
    std::vector<std::uint32_t> expectedSizes;
    bool answered;
};

void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint32_t> Doublings(std::uint32_t last)
{
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t size = kModulePathCapacity; size <= last; size *= 2) {
        sizes.push_back(size);
    }
    return sizes;
}

const LongPathCase kLongPathCases[] = {
    {"Units255FitFirstBuffer", 255, {256}, true},
    {"Units256", 256, {256, 512}, true},
    {"Units511", 511, {256, 512}, true},
    {"Units512", 512, {256, 512, 1024}, true},
    {"Units4000", 4000, Doublings(4096), true},
    {"Units32767FitLargestBuffer", 32767, Doublings(32768), true},
    {"Units32768TooLong", 32768, Doublings(32768), false},
    {"Units40000TooLong", 40000, Doublings(32768), false},
};

class LongModulePathTest : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(LongModulePathTest, AskedAgainWithTwiceTheBufferUpToTheLargest)
{
    const LongPathCase& c = GetParam();
    ScriptedModules modules;
    modules.lookups = {true};
    const std::u16string folder = LongFolder(c.pathUnits - kOwnName.size());
    modules.path = folder + kOwnName;
    ASSERT_EQ(modules.path.size(), c.pathUnits);

    const std::optional<std::u16string> found = FindLibraryFolder(modules);

    if (c.answered) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, folder);
    } else {
        EXPECT_FALSE(found.has_value());
    }
    EXPECT_THAT(modules.sizes, ElementsAreArray(c.expectedSizes));
    EXPECT_THAT(modules.faults, ::testing::IsEmpty());
    EXPECT_TRUE(modules.AllGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Paths, LongModulePathTest, ::testing::ValuesIn(kLongPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure while the reference is held (here: allocation) leaves with the reference given back.
TEST(LibraryFolderFailureTest, ReferenceGivenBackWhenQueryThrows)
{
    ScriptedModules modules;
    modules.lookups = {true};
    modules.queryThrows = true;

    EXPECT_THROW(FindLibraryFolder(modules), std::bad_alloc);
    EXPECT_THAT(modules.calls, ElementsAreArray(kResolvedCalls));
    EXPECT_THAT(modules.faults, ::testing::IsEmpty());
    EXPECT_TRUE(modules.AllGivenBack());
}

} // namespace
