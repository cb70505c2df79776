// The resolver's decision against scripted module functions: which requests are answered with
// which file, and that the module reference is taken and given back as it must be.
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
using AssemblyResolver::kModulePathCapacity;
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

// The references of the IL half as the runtime lists them.
const std::vector<std::u16string> kReferences = {
    u"Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
    u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
    u"System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
    u"mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
};

const std::u16string kOwnName = u"libCorvane2GUI_v140.so";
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
        if (size != kModulePathCapacity) {
            faults.push_back("path query with size " + std::to_string(size));
        }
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

struct DecisionCase {
    const char* name;
    std::u16string requested;
    std::optional<std::u16string> expected = std::nullopt;  // the candidate path, or none
    std::vector<std::string> expectedCalls = {};            // module functions called, in order
    std::vector<bool> lookups = {true};                     // outcome of each lookup in turn
    std::u16string path = kLibraryPath;                     // the path the query reports
    bool queryFails = false;                                // the query returns 0
    std::vector<std::u16string> references = kReferences;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kResolvedCalls = {"load", "path", "free"};
const std::vector<std::string> kNoCalls = {};

std::u16string LongFolder(std::size_t units)
{
    // "/" + 'd'... + "/" : a folder text of exactly `units` units.
    return u"/" + std::u16string(units - 2, u'd') + u"/";
}

const DecisionCase kCases[] = {
    // Requests for a reference: the file of that simple name in the library's folder.
    {.name = "GuiCompanionFullName",
     .requested = u"Corv2CameraControl_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
     .expected = kFolder + u"Corv2CameraControl_v140.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "GuiCompanionBareName",
     .requested = u"Corv2CameraControl_v140",
     .expected = kFolder + u"Corv2CameraControl_v140.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "CameraCompanionFullName",
     .requested = u"Corvane2Managed_v140, Version=2.13.3.61, Culture=neutral, PublicKeyToken=null",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "CameraCompanionBareName",
     .requested = u"Corvane2Managed_v140",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "OtherVersionCultureAndToken",
     .requested = u"Corvane2Managed_v140, Version=9.8.7.6, Culture=de-DE, PublicKeyToken=0123456789abcdef",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "Mscorlib",
     .requested = u"mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
     .expected = kFolder + u"mscorlib.dll",
     .expectedCalls = kResolvedCalls},
    {.name = "System",
     .requested = u"System",
     .expected = kFolder + u"System.dll",
     .expectedCalls = kResolvedCalls},

    // Requests that match no reference exactly: none, and no module function is called.
    {.name = "LetterCaseDiffers",
     .requested = u"corvane2managed_v140, Version=2.13.3.61",
     .expectedCalls = kNoCalls},
    {.name = "LetterCaseDiffersUpper",
     .requested = u"CORV2CAMERACONTROL_V140",
     .expectedCalls = kNoCalls},
    {.name = "SatelliteResources",
     .requested = u"Corv2CameraControl_v140.resources, Version=2.13.3.61, Culture=de, PublicKeyToken=null",
     .expectedCalls = kNoCalls},
    {.name = "CompanionOwnDependency",
     .requested = u"System.Windows.Forms, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
     .expectedCalls = kNoCalls},
    {.name = "PrefixOfReference",
     .requested = u"Corvane2Managed",
     .expectedCalls = kNoCalls},
    {.name = "ReferenceIsPrefix",
     .requested = u"Corvane2Managed_v140x, Version=2.13.3.61",
     .expectedCalls = kNoCalls},
    {.name = "LeadingSpace",
     .requested = u" Corvane2Managed_v140",
     .expectedCalls = kNoCalls},
    {.name = "EmptySimpleName",
     .requested = u", Version=2.13.3.61",
     .expectedCalls = kNoCalls},
    {.name = "NoReferences",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kNoCalls,
     .references = {}},

    // The library's own module and its path.
    {.name = "LookupGivesNull",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = {"load"},
     .lookups = {false}},
    // No folder known: a bare file name would be looked for in the current directory.
    {.name = "PathQueryFails",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .queryFails = true},
    {.name = "PathWithoutOwnName",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = u"/opt/corvane2/lib/libCorvane2GUI_v140.s"},
    {.name = "PathWithOwnNameInOtherCase",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = u"/opt/corvane2/lib/libcorvane2gui_v140.so"},
    {.name = "OwnNameWithoutFolder",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = kOwnName},
    // The longest path that fits: 255 units and the zero.
    {.name = "PathOf255Units",
     .requested = u"Corvane2Managed_v140",
     .expected = LongFolder(255 - kOwnName.size()) + u"Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls,
     .path = LongFolder(255 - kOwnName.size()) + kOwnName},
    {.name = "PathOf256UnitsCutShort",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = LongFolder(256 - kOwnName.size()) + kOwnName},
    {.name = "PathOf300UnitsCutShort",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = LongFolder(300 - kOwnName.size()) + kOwnName},
    // Cut short, though the part that arrived still holds the own name (in a folder's name).
    {.name = "CutShortWithOwnNameInFolder",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .path = u"/srv/libCorvane2GUI_v140.so" + LongFolder(300) + kOwnName},
    // The own name as a folder's name earlier in the path: the folder is the one that holds the
    // library, not the text before the first occurrence.
    {.name = "FolderNamedLikeFile",
     .requested = u"Corvane2Managed_v140",
     .expected = u"/srv/libCorvane2GUI_v140.so/lib/Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls,
     .path = u"/srv/libCorvane2GUI_v140.so/lib/libCorvane2GUI_v140.so"},
    {.name = "NonAsciiFolderKept",
     .requested = u"Corvane2Managed_v140",
     .expected = u"/home/J\u00FCrgen/\U0001F4F7/Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls,
     .path = u"/home/J\u00FCrgen/\U0001F4F7/libCorvane2GUI_v140.so"},

    // Two references of one simple name: the first match decides, and a failed lookup moves on.
    {.name = "FirstMatchDecides",
     .requested = u"Corvane2Managed_v140",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .expectedCalls = kResolvedCalls,
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},
    {.name = "FailedLookupMovesOn",
     .requested = u"Corvane2Managed_v140",
     .expected = kFolder + u"Corvane2Managed_v140.dll",
     .expectedCalls = {"load", "load", "path", "free"},
     .lookups = {false, true},
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},
    {.name = "EveryLookupNull",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = {"load", "load"},
     .lookups = {false, false},
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},
    // A failed path query ends the request; later matches are not tried.
    {.name = "FailedQueryEndsWalk",
     .requested = u"Corvane2Managed_v140",
     .expectedCalls = kResolvedCalls,
     .lookups = {true, true},
     .queryFails = true,
     .references = {u"Corvane2Managed_v140, Version=1.0.0.0", u"Corvane2Managed_v140, Version=2.13.3.61"}},
};

class ResolveDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ResolveDecisionTest, AnswersAndGivesBackTheModule)
{
    const DecisionCase& c = GetParam();
    ScriptedModules modules;
    modules.lookups = c.lookups;
    modules.path = c.path;
    modules.queryFails = c.queryFails;
    const std::vector<std::u16string_view> references(c.references.begin(), c.references.end());

    const std::optional<std::u16string> answer = FindCandidatePath(c.requested, references, modules);

    if (c.expected) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(Narrow(*answer), Narrow(*c.expected));
        EXPECT_EQ(*answer, *c.expected);
    } else {
        EXPECT_FALSE(answer.has_value()) << Narrow(answer.value_or(u""));
    }
    EXPECT_THAT(modules.calls, ElementsAreArray(c.expectedCalls));
    EXPECT_THAT(modules.faults, ::testing::IsEmpty());
    EXPECT_TRUE(modules.AllGivenBack());
}

INSTANTIATE_TEST_SUITE_P(Requests, ResolveDecisionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure while the reference is held (here: allocation) leaves with the reference given back.
TEST(ResolveDecisionFailureTest, ReferenceGivenBackWhenQueryThrows)
{
    ScriptedModules modules;
    modules.lookups = {true};
    modules.queryThrows = true;
    const std::vector<std::u16string_view> references(kReferences.begin(), kReferences.end());

    EXPECT_THROW(FindCandidatePath(u"Corvane2Managed_v140", references, modules), std::bad_alloc);
    EXPECT_THAT(modules.calls, ElementsAreArray(kResolvedCalls));
    EXPECT_THAT(modules.faults, ::testing::IsEmpty());
    EXPECT_TRUE(modules.AllGivenBack());
}

} // namespace
