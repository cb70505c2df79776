// The module-function stand-in against the real dynamic loader: a lookup finds only what is
// already loaded, the path query reports absolute paths and cuts them short as documented.
#include "platform/LibraryFolder.h"
#include "platform/ModuleFunctions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Corvane2_Platform;

// A library this program links, so loaded under its file name.
constexpr char16_t kLinkedLibrary[] = u"libCorvane2ResolverTestLinked.so";
constexpr char kLinkedLibraryNarrow[] = "libCorvane2ResolverTestLinked.so";

std::u16string WidenAscii(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The paths used here are ASCII; anything else shows up as '?'.
std::string NarrowAscii(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t unit : text) {
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return narrow;
}

bool IsLoaded(const char* name)
{
    void* const handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

} // namespace
extern "C" int Corvane2ResolverTestLinked();
namespace {

/// The file the linked library was really loaded from; using its function also keeps the link
/// to it.
fs::path LinkedLibraryFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Corvane2ResolverTestLinked), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

/// The full path the stand-in reports for module (any length), or "" when the query fails.
std::u16string QueryPath(HMODULE module)
{
    std::vector<char16_t> buffer(1 << 16);
    const std::uint32_t written =
        GetModuleFileNameW(module, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (written == 0 || written >= buffer.size()) {
        return {};
    }
    EXPECT_EQ(buffer[written], u'\0');
    return {buffer.data(), written};
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(LinkedLibraryFile().empty()) << "test library not linked";
        ASSERT_TRUE(IsLoaded(kLinkedLibraryNarrow));
    }
};

TEST_F(ModuleTest, FindsLoadedLibraryAndReportsItsAbsolutePath)
{
    HMODULE const module = LoadLibraryExW(kLinkedLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);

    const std::string path = NarrowAscii(QueryPath(module));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(path.ends_with(std::string("/") + kLinkedLibraryNarrow)) << path;
    EXPECT_TRUE(fs::equivalent(path, LinkedLibraryFile())) << path;

    EXPECT_TRUE(FreeLibrary(module));
    // The reference given back was the lookup's own: the program's link still holds the library.
    EXPECT_TRUE(IsLoaded(kLinkedLibraryNarrow));
}

TEST_F(ModuleTest, SystemModulesAreTheSystemFunctions)
{
    SystemModules modules;
    void* const module = modules.LoadLibraryExW(kLinkedLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    char16_t buffer[kModulePathCapacity];
    const std::uint32_t written = modules.GetModuleFileNameW(module, buffer, std::size(buffer));
    EXPECT_GT(written, 0u);
    EXPECT_EQ(std::u16string_view(buffer, written), QueryPath(module));
    EXPECT_TRUE(modules.FreeLibrary(module));
}

TEST_F(ModuleTest, NeverLoadsALibraryThatIsNotLoaded)
{
    // A library that is certainly on this system (beside the C library) and not in this process.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&getpid), &info), 0);
    const fs::path systemFolder = fs::path(info.dli_fname).parent_path();
    std::string chosen;
    for (const char* name : {"libz.so.1", "libbz2.so.1.0", "liblzma.so.5", "libexpat.so.1", "libzstd.so.1"}) {
        if (fs::exists(systemFolder / name) && !IsLoaded(name)) {
            chosen = name;
            break;
        }
    }
    if (chosen.empty()) {
        GTEST_SKIP() << "no unloaded system library found in " << systemFolder;
    }

    EXPECT_EQ(LoadLibraryExW(WidenAscii(chosen).c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(LoadLibraryExW(WidenAscii((systemFolder / chosen).string()).c_str(), nullptr, 0), nullptr);
    EXPECT_FALSE(IsLoaded(chosen.c_str())) << chosen << " was loaded by the lookup";
}

TEST_F(ModuleTest, LookupRejectsWhatItDoesNotSupport)
{
    int file = 0;
    struct Row {
        const char* what;
        const char16_t* name;
        void* hFile;
        std::uint32_t flags;
    };
    const Row rows[] = {
        {"null name", nullptr, nullptr, 0},
        // dlopen("") would hand out the main program.
        {"empty name", u"", nullptr, 0},
        // U+016F would narrow to 'o' if the high byte were dropped.
        {"non-ASCII name", u"libCorvane2ResolverTestLinked.s\u016F", nullptr, 0},
        {"file handle", kLinkedLibrary, &file, 0},
        {"flags", kLinkedLibrary, nullptr, 0x8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HMODULE const module = LoadLibraryExW(row.name, row.hFile, row.flags);
        EXPECT_EQ(module, nullptr);
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
}

TEST_F(ModuleTest, PathQueryFailsWithoutModuleOrRoom)
{
    HMODULE const module = LoadLibraryExW(kLinkedLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');

    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, std::size(buffer)), 0u);
    EXPECT_EQ(GetModuleFileNameW(module, buffer, 0), 0u);
    EXPECT_EQ(GetModuleFileNameW(module, nullptr, 64), 0u);
    EXPECT_EQ(std::u16string_view(buffer, std::size(buffer)), u"########") << "buffer written on failure";

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(ModuleTest, CutsShortWithinTheGivenSize)
{
    HMODULE const module = LoadLibraryExW(kLinkedLibrary, nullptr, 0);
    ASSERT_NE(module, nullptr);
    const std::u16string full = QueryPath(module);
    const auto length = static_cast<std::uint32_t>(full.size());
    ASSERT_GT(length, 5u);

    struct Row {
        const char* what;
        std::uint32_t size;
        std::uint32_t result;  // size when cut short, the path's length when it fits
        std::uint32_t kept;    // units of the path written before the zero
    };
    const Row rows[] = {
        {"size 1", 1, 1, 0},
        {"size 5", 5, 5, 4},
        {"one short of the zero", length, length, length - 1},
        {"exact fit", length + 1, length, length},
        {"room to spare", length + 2, length, length},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<char16_t> buffer(row.size + 4, u'#');
        EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), row.size), row.result);
        EXPECT_EQ(std::u16string_view(buffer.data(), row.kept), std::u16string_view(full).substr(0, row.kept));
        EXPECT_EQ(buffer[row.kept], u'\0');
        for (std::size_t i = row.size; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], u'#') << "written past the size at " << i;
        }
    }
    EXPECT_TRUE(FreeLibrary(module));
}

// The path query reports the file that is really mapped (the platform leaf's answer, whose own
// tests cover the ways of reaching a file): a library opened through a symbolic link placed in
// another folder is reported under the real file's path.
TEST_F(ModuleTest, PathQueryReportsTheMappedFileNotTheNameItWasOpenedUnder)
{
    const fs::path moduleFile = fs::canonical(RESOLVER_TEST_MODULE_PATH);
    const fs::path links = fs::temp_directory_path() / ("corvane2-module-test-" + std::to_string(getpid()));
    fs::create_directories(links);
    fs::create_symlink(moduleFile, links / moduleFile.filename());

    void* const module = dlopen((links / moduleFile.filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_EQ(NarrowAscii(QueryPath(module)), moduleFile.string());

    dlclose(module);
    fs::remove_all(links);
}

// The kernel reports paths of at most PATH_MAX - 1 = 4,095 bytes, so that is the longest path the
// query gives, whatever the buffer: a module at a longer path (reached through relative names) has
// none, and the resolver then has no folder.
struct PathLimitCase {
    const char* name;
    std::size_t pathBytes; // length of the module's full path
    bool answered;
};

void PrintTo(const PathLimitCase& c, std::ostream* os) { *os << c.name; }

const PathLimitCase kPathLimitCases[] = {
    {"Bytes4095AreAnswered", 4095, true},
    {"Bytes4096AreNot", 4096, false},
    {"Bytes5000AreNot", 5000, false},
};

class PathLimitTest : public ::testing::TestWithParam<PathLimitCase> {};

TEST_P(PathLimitTest, LongestPathIsPathMaxLessOne)
{
    const PathLimitCase& c = GetParam();
    const fs::path moduleFile = fs::canonical(RESOLVER_TEST_MODULE_PATH);
    const std::string fileName = moduleFile.filename().string();
    const fs::path base = fs::temp_directory_path() / ("corvane2-path-limit-" + std::to_string(getpid()));
    fs::create_directories(base);
    const fs::path start = fs::current_path();
    // Folders of at most 200 bytes, made one inside the other from the working directory, so
    // that no single name given to the system is longer than PATH_MAX.
    std::size_t length = base.string().size();
    const std::size_t folders = length + 1 + fileName.size();
    ASSERT_LT(folders, c.pathBytes);
    std::size_t left = c.pathBytes - folders; // bytes of "name/" pairs still to add
    std::vector<std::string> made;
    ASSERT_EQ(chdir(base.c_str()), 0);
    while (left > 0) {
        const std::size_t take = std::min<std::size_t>(left, 201);
        // One folder of take - 1 bytes and its separator; a last piece of one byte goes into the
        // folder before it.
        std::size_t nameBytes = take - 1;
        if (left - take == 1) {
            nameBytes -= 1;
        }
        ASSERT_GT(nameBytes, 0u);
        const std::string name(nameBytes, 'd');
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0) << name.size();
        ASSERT_EQ(chdir(name.c_str()), 0);
        made.push_back(name);
        left -= nameBytes + 1;
    }
    fs::copy_file(moduleFile, fileName);
    void* const module = dlopen(("./" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();

    const std::u16string reported = QueryPath(module);
    if (c.answered) {
        EXPECT_EQ(reported.size(), c.pathBytes);
        EXPECT_TRUE(NarrowAscii(reported).ends_with("/" + fileName)) << NarrowAscii(reported);
    } else {
        EXPECT_EQ(NarrowAscii(reported), "");
    }

    dlclose(module);
    unlink(fileName.c_str());
    for (auto name = made.rbegin(); name != made.rend(); ++name) {
        ASSERT_EQ(chdir(".."), 0);
        rmdir(name->c_str());
    }
    fs::current_path(start);
    fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathLimitTest, ::testing::ValuesIn(kPathLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
