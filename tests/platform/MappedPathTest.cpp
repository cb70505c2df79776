// The kernel's path of a loaded object's file against the real loader: a small library opened
// through links, relative names and working-directory changes is reported as the absolute path
// of the file that is really mapped, from outside (MappedModulePath) and from inside it
// (OwnMappedPath); where the kernel's path is no file, the loader's name is used only while it
// still names that same object.
#include "platform/MappedPath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Corvane2_Platform::MappedModulePath;
using Corvane2_Platform::OwnMappedPath;

const fs::path kModuleFile = PLATFORM_TEST_MODULE_PATH;

/// MappedModulePath's answer for module, or nullopt when it gives none.
std::optional<std::string> MappedPathOf(void* module)
{
    char path[PATH_MAX];
    if (!MappedModulePath(module, path)) {
        return std::nullopt;
    }
    return std::string(path);
}

/// The test library's OwnMappedPath, asked from inside the loaded library.
std::optional<std::string> OwnPathInside(void* module)
{
    using OwnPath = bool (*)(char (&)[PATH_MAX]);
    const auto own = reinterpret_cast<OwnPath>(dlsym(module, "Corvane2PlatformTestOwnPath"));
    if (own == nullptr) {
        ADD_FAILURE() << "the test library has no Corvane2PlatformTestOwnPath";
        return std::nullopt;
    }
    char path[PATH_MAX];
    if (!own(path)) {
        return std::nullopt;
    }
    return std::string(path);
}

/// A scratch folder for one test process (each case runs in a process of its own) with a copy of
/// the test library in real/, and the working directory put back afterwards.
class MappedPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_scratch / "real");
        fs::copy_file(kModuleFile, RealFile());
    }

    void TearDown() override
    {
        fs::current_path(m_home);
        if (m_module != nullptr) {
            dlclose(m_module);
        }
        fs::remove_all(m_scratch);
    }

    fs::path RealFile() const { return m_scratch / "real" / kModuleFile.filename(); }

    /// Opens the test library under name; fails the test when the loader refuses.
    void* Open(const std::string& name)
    {
        m_module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_module, nullptr) << dlerror();
        return m_module;
    }

    const fs::path m_home = fs::current_path();
    const fs::path m_scratch =
        fs::weakly_canonical(fs::temp_directory_path()) / ("corvane2-mapped-path-test-" + std::to_string(getpid()));
    void* m_module = nullptr;
};

/// One way of installing and opening the library: `prepare` builds links and decoys in the
/// scratch folder, the library is opened under `openAs` from the working directory `openFrom`,
/// and the working directory is then changed to `thenChdir` (both relative to the scratch
/// folder; empty for no change).
struct OpenCase {
    const char* name;
    void (*prepare)(const fs::path& scratch, const fs::path& realFile);
    std::string openFrom;
    std::string openAs; // relative to the scratch folder when it does not start with "./"
    std::string thenChdir;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

void Nothing(const fs::path&, const fs::path&) {}

const std::string kFile = kModuleFile.filename().string();

const OpenCase kOpenCases[] = {
    {"AbsolutePath", Nothing, "", "real/" + kFile, ""},
    {"SymlinkInAnotherFolder",
     [](const fs::path& scratch, const fs::path& real) {
         fs::create_directories(scratch / "links");
         fs::create_symlink(real, scratch / "links" / real.filename());
     },
     "", "links/" + kFile, ""},
    {"RelativeSymlinkOfAnotherName",
     [](const fs::path& scratch, const fs::path& real) {
         fs::create_directories(scratch / "links");
         fs::create_symlink("../real/" + real.filename().string(), scratch / "links/libOtherName.so");
     },
     "", "links/libOtherName.so", ""},
    {"ThroughALinkedFolder",
     [](const fs::path& scratch, const fs::path&) { fs::create_directory_symlink("real", scratch / "current"); },
     "", "current/" + kFile, ""},
    {"RelativeNameThenChdirToAnEmptyFolder",
     [](const fs::path& scratch, const fs::path&) { fs::create_directories(scratch / "empty"); },
     ".", "./real/" + kFile, "empty"},
    {"RelativeNameThenChdirToACopyAtTheSameRelativePath",
     [](const fs::path& scratch, const fs::path& real) {
         fs::create_directories(scratch / "elsewhere/real");
         fs::copy_file(real, scratch / "elsewhere/real" / real.filename());
     },
     ".", "./real/" + kFile, "elsewhere"},
    {"RelativeNameThenChdirToAHardLinkAtTheSameRelativePath",
     [](const fs::path& scratch, const fs::path& real) {
         fs::create_directories(scratch / "elsewhere/real");
         fs::create_hard_link(real, scratch / "elsewhere/real" / real.filename());
     },
     ".", "./real/" + kFile, "elsewhere"},
};

class MappedPathOpenTest : public MappedPathTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MappedPathOpenTest, ReportsTheAbsolutePathOfTheRealFile)
{
    const OpenCase& c = GetParam();
    c.prepare(m_scratch, RealFile());
    if (!c.openFrom.empty()) {
        fs::current_path(m_scratch / c.openFrom);
    }
    const std::string name = c.openAs.starts_with("./") ? c.openAs : (m_scratch / c.openAs).string();
    void* const module = Open(name);
    ASSERT_NE(module, nullptr);
    if (!c.thenChdir.empty()) {
        fs::current_path(m_scratch / c.thenChdir);
    }

    const std::string expected = RealFile().string();
    EXPECT_EQ(MappedPathOf(module), expected) << "opened as " << name;
    EXPECT_EQ(OwnPathInside(module), expected) << "opened as " << name;
}

INSTANTIATE_TEST_SUITE_P(Opens, MappedPathOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MappedPathTest, MainProgramIsTheExecutable)
{
    const std::string executable = fs::read_symlink("/proc/self/exe").string();
    void* const program = dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(MappedPathOf(program), executable);
    dlclose(program);

    // These sources are linked into this program, so its own object is the program.
    char own[PATH_MAX];
    ASSERT_TRUE(OwnMappedPath(own));
    EXPECT_EQ(std::string(own), executable);
}

TEST_F(MappedPathTest, NoHandleNoPath)
{
    EXPECT_EQ(MappedPathOf(nullptr), std::nullopt);
}

// Where the kernel's path is no file path (a library loaded from anonymous memory, which
// /proc/self/maps shows as "/memfd:... (deleted)"), the name the loader kept is reported.
TEST_F(MappedPathTest, LoaderNameWhereTheKernelsPathIsNoFile)
{
    const int memory = memfd_create("corvane2-mapped-path-test", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    {
        std::ifstream in(kModuleFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(write(memory, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    const std::string name = "/proc/self/fd/" + std::to_string(memory);
    void* const module = Open(name);
    ASSERT_NE(module, nullptr);

    EXPECT_EQ(MappedPathOf(module), name);
    EXPECT_EQ(OwnPathInside(module), name);
    close(memory);
}

// A file deleted since it was mapped ("(deleted)" in the maps): an absolute name the loader kept
// is that path as it was loaded.
TEST_F(MappedPathTest, LoaderNameOfADeletedFileLoadedByAbsolutePath)
{
    void* const module = Open(RealFile().string());
    ASSERT_NE(module, nullptr);
    fs::remove(RealFile());

    EXPECT_EQ(MappedPathOf(module), RealFile().string());
}

// A relative name is used only while it still names the loaded object: a file put at that path
// since is another file, whether loaded by nobody or by another object, so there is no answer
// rather than a wrong one.
TEST_F(MappedPathTest, NoAnswerWhenTheRelativeNameNowNamesAnotherFile)
{
    fs::copy_file(kModuleFile, m_scratch / "other.so");
    void* const other = dlopen((m_scratch / "other.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr) << dlerror();
    fs::current_path(m_scratch);
    void* const module = Open("./real/" + kFile);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module, other);

    fs::remove(RealFile());
    fs::copy_file(kModuleFile, RealFile());
    EXPECT_EQ(MappedPathOf(module), std::nullopt) << "a file nobody loaded";
    EXPECT_EQ(OwnPathInside(module), std::nullopt) << "a file nobody loaded";

    fs::remove(RealFile());
    fs::create_hard_link(m_scratch / "other.so", RealFile());
    EXPECT_EQ(MappedPathOf(module), std::nullopt) << "the file of another loaded object";
    EXPECT_EQ(OwnPathInside(module), std::nullopt) << "the file of another loaded object";

    dlclose(other);
}

// A relative name that still names the loaded object (the same file, linked back at that path)
// is the answer, its folder resolved against the working directory.
TEST_F(MappedPathTest, LoaderNameOfARelativeLoadStillNamingTheSameFile)
{
    fs::create_hard_link(RealFile(), m_scratch / "keep.so");
    fs::current_path(m_scratch);
    void* const module = Open("./real/" + kFile);
    ASSERT_NE(module, nullptr);
    // Delete and restore the same file (same inode): the maps show it as deleted, while the
    // loader's name, resolved, names the very object.
    fs::remove(RealFile());
    fs::create_hard_link(m_scratch / "keep.so", RealFile());

    EXPECT_EQ(MappedPathOf(module), RealFile().string());
}

} // namespace
