// The library installed and loaded the ways real applications do it, each case in a host process
// of its own: the companions must come from the folder of the library file that is mapped, never
// from another folder that a name string happens to reach.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using LayoutTest::HostRun;
using LayoutTest::RunHost;
using LayoutTest::Scratch;

constexpr char kLibrary[] = "libCorvane2GUI_v140.so";
constexpr char kGuiCompanion[] = "Corv2CameraControl_v140.dll";

/// Copies the staged probe layout (library, companions, native helpers) into folder.
void CopyLayout(const fs::path& folder)
{
    LayoutTest::CopyFiles(CORVANE2_PROBE_LAYOUT, folder);
}

/// The file the host reported for the GUI companion ("" when it printed none).
fs::path GuiCompanionLocation(const std::string& output)
{
    const std::string marker = "where: Corv2CameraControl_v140 [";
    const std::size_t at = output.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + marker.size();
    const std::size_t end = output.find("]\n", start);
    return end == std::string::npos ? std::string() : output.substr(start, end - start);
}

/// How one case is installed and run: the host runs `steps` from `workDir` with LD_LIBRARY_PATH
/// set to `libraryPath`; the GUI companion must then have come from `companionFolder`.
struct Install {
    fs::path workDir;
    std::string libraryPath;
    std::vector<std::string> steps;
    fs::path companionFolder;
};

struct InstallCase {
    const char* name;
    std::function<Install(const fs::path& scratch)> install;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

const InstallCase kInstallCases[] = {
    {"RelativeSearchPathThenChdir",
     // Loaded through a relative LD_LIBRARY_PATH entry; the host changes its working directory
     // before the first dialog, to a folder with nothing in it.
     [](const fs::path& scratch) {
         CopyLayout(scratch / "start/lib");
         fs::create_directories(scratch / "elsewhere");
         return Install{scratch / "start", "lib",
                        {"chdir", (scratch / "elsewhere").string(), "dialog", "where"},
                        scratch / "start/lib"};
     }},
    {"RelativeSearchPathThenChdirToAHardLinkedDecoy",
     // As above, but the new working directory holds, at the same relative path, a hard link of
     // the very library file beside other companions.
     [](const fs::path& scratch) {
         CopyLayout(scratch / "start/lib");
         CopyLayout(scratch / "elsewhere/lib");
         fs::remove(scratch / "elsewhere/lib" / kLibrary);
         fs::create_hard_link(scratch / "start/lib" / kLibrary, scratch / "elsewhere/lib" / kLibrary);
         return Install{scratch / "start", "lib",
                        {"chdir", (scratch / "elsewhere").string(), "dialog", "where"},
                        scratch / "start/lib"};
     }},
    {"CurrentReleaseLinkRepointedAfterLoad",
     // /opt/app/current -> releases/v1, loaded through current; current is re-pointed to v2
     // after the library was loaded and before the first dialog.
     [](const fs::path& scratch) {
         CopyLayout(scratch / "app/releases/v1");
         CopyLayout(scratch / "app/releases/v2");
         fs::create_directory_symlink("releases/v1", scratch / "app/current");
         return Install{scratch, (scratch / "app/current").string(),
                        {"repoint", (scratch / "app/current").string(), "releases/v2", "dialog", "where"},
                        scratch / "app/releases/v1"};
     }},
    {"SymlinkToTheLibraryFileInAnotherFolder",
     // The library file reached through a symbolic link to it placed in another folder.
     [](const fs::path& scratch) {
         CopyLayout(scratch / "product");
         fs::create_directories(scratch / "links");
         fs::create_symlink(scratch / "product" / kLibrary, scratch / "links" / kLibrary);
         return Install{scratch, (scratch / "links").string(), {"dialog", "where"}, scratch / "product"};
     }},
    {"FolderNameWithBackslashAndNewline",
     // /proc/self/maps shows a newline as "\012" and a backslash as it is.
     [](const fs::path& scratch) {
         const fs::path folder = scratch / "odd\\name\nwith \\012 line";
         CopyLayout(folder);
         return Install{scratch, folder.string(), {"dialog", "where"}, folder};
     }},
    {"PlainAbsoluteSearchPath",
     [](const fs::path& scratch) {
         CopyLayout(scratch / "lib");
         return Install{scratch, (scratch / "lib").string(), {"dialog", "where"}, scratch / "lib"};
     }},
};

class InstallLayoutTest : public ::testing::TestWithParam<InstallCase> {};

TEST_P(InstallLayoutTest, CompanionsComeFromTheMappedLibrarysFolder)
{
    const Install install = GetParam().install(Scratch());
    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, install.steps, install.workDir, install.libraryPath);
    ASSERT_TRUE(run.Clean()) << run.output;
    const fs::path location = GuiCompanionLocation(run.output);
    ASSERT_FALSE(location.empty()) << run.output;
    EXPECT_TRUE(fs::exists(location) && fs::equivalent(location, install.companionFolder / kGuiCompanion))
        << "loaded from " << location << ", expected the one in " << install.companionFolder;
}

INSTANTIATE_TEST_SUITE_P(Installs, InstallLayoutTest, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallLayoutRuleTest, SymlinkNamedLikeTheLibraryToARenamedFileGetsNoAnswer)
{
    // The mapped file's own name must be the library's file name: a link of the right name to a
    // file of another name gives the resolver nothing, so no companions are used at all.
    const fs::path scratch = Scratch();
    CopyLayout(scratch / "product");
    fs::rename(scratch / "product" / kLibrary, scratch / "product/libCorvane2GUI_v140.so.renamed");
    // Companions beside the link too: they must not be used either.
    CopyLayout(scratch / "links");
    fs::remove(scratch / "links" / kLibrary);
    fs::create_symlink(scratch / "product/libCorvane2GUI_v140.so.renamed", scratch / "links" / kLibrary);
    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, {"dialog"}, scratch, (scratch / "links").string());
    EXPECT_FALSE(run.CrashReported()) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("dialog: failed: System.IO.FileNotFoundException"), std::string::npos) << run.output;
}

TEST(InstallLayoutRuleTest, ALibraryThatCannotFindItsOwnFileFailsWithRuntimeError)
{
    // Loaded through a relative search path; its file is removed and the working directory
    // changed before the first dialog, so neither the kernel's path nor the loader's name leads
    // to the file: the library cannot keep itself loaded, before any managed object exists.
    const fs::path scratch = Scratch();
    CopyLayout(scratch / "start/lib");
    fs::create_directories(scratch / "elsewhere");
    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST,
                                {"remove", (scratch / "start/lib" / kLibrary).string(),
                                 "chdir", (scratch / "elsewhere").string(), "dialog"},
                                scratch / "start", "lib");
    EXPECT_FALSE(run.CrashReported()) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("dialog: caught Corvane2::RuntimeError"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dialog: failed: Corvane2GUI: the library cannot find its own mapping"),
              std::string::npos) << run.output;
}

TEST(InstallLayoutRuleTest, FolderTakenAtTheFirstDialogAnswersAfterTheFolderIsRenamed)
{
    // The library's folder is read once, at the first dialog. The folder is renamed afterwards
    // (so the kernel now reports the mapped file under the new name) and a file that is no
    // assembly replaces the camera companion at its new place: later requests are still answered
    // with the path as it was when first read, which the runtime matches to the companion it
    // loaded from there, and the file at the new place is never opened.
    const fs::path scratch = Scratch();
    CopyLayout(scratch / "app");
    std::ofstream(scratch / "decoy") << "decoy: not an assembly\n";
    const HostRun run = RunHost(CORVANE2_RESOLVE_HOST,
                                {"dialog",
                                 "rename", (scratch / "app").string(), (scratch / "moved").string(),
                                 "rename", (scratch / "decoy").string(),
                                           (scratch / "moved/Corvane2Managed_v140.dll").string(),
                                 "ask", "Corvane2Managed_v140"},
                                scratch, (scratch / "app").string());
    ASSERT_TRUE(run.Clean()) << run.output;
    const std::string answer = "ask: [" + (scratch / "app/Corvane2Managed_v140.dll").string() + "]";
    std::size_t answers = 0;
    for (std::size_t at = run.output.find("ask: ["); at != std::string::npos; at = run.output.find("ask: [", at + 1)) {
        EXPECT_EQ(run.output.substr(at, run.output.find('\n', at) - at), answer);
        ++answers;
    }
    EXPECT_EQ(answers, 1u) << "one dialog built, so one subscription\n" << run.output;
}

// --- Long install paths: the library's path measured in UTF-16 units, with folder names made of
// characters of each UTF-8 length.

struct LongPathCase {
    const char* name;
    const char* character; // UTF-8 text of the character the folder names are made of
    int characterUnits;    // its UTF-16 length
    int pathUnits;         // UTF-16 length of the library's full path
};

void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

int Utf16Units(const std::string& utf8)
{
    int units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

/// Relative folder chain of exactly `units` UTF-16 units (separators included), made of
/// `character` where it fits and 'a' where one unit is left; no folder name over 240 bytes.
std::string FolderChain(const std::string& character, int characterUnits, int units)
{
    std::string chain;
    std::string folder;
    int left = units;
    while (left > 0) {
        if (folder.size() + 4 > 240) {
            if (left >= 2) {
                chain += folder + "/";
                folder.clear();
                --left;
                continue;
            }
        }
        if (left >= characterUnits) {
            folder += character;
            left -= characterUnits;
        } else {
            folder += 'a';
            --left;
        }
    }
    return chain + folder;
}

const LongPathCase kLongPathCases[] = {
    {"Ascii254", "a", 1, 254}, {"Ascii255", "a", 1, 255}, {"Ascii256", "a", 1, 256}, {"Ascii257", "a", 1, 257},
    {"TwoByte254", "\xC3\xA9", 1, 254}, {"TwoByte255", "\xC3\xA9", 1, 255},
    {"TwoByte256", "\xC3\xA9", 1, 256}, {"TwoByte257", "\xC3\xA9", 1, 257},
    {"ThreeByte254", "\xE6\x97\xA5", 1, 254}, {"ThreeByte255", "\xE6\x97\xA5", 1, 255},
    {"ThreeByte256", "\xE6\x97\xA5", 1, 256}, {"ThreeByte257", "\xE6\x97\xA5", 1, 257},
    {"FourByte254", "\xF0\x9F\x93\xB7", 2, 254}, {"FourByte255", "\xF0\x9F\x93\xB7", 2, 255},
    {"FourByte256", "\xF0\x9F\x93\xB7", 2, 256}, {"FourByte257", "\xF0\x9F\x93\xB7", 2, 257},
    // About 4,000 bytes: ASCII (4,000 units) and three-byte characters (about 1,350 units).
    {"Ascii4000Bytes", "a", 1, 4000},
    {"ThreeByteAbout4000Bytes", "\xE6\x97\xA5", 1, 1350},
};

class LongPathTest : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(LongPathTest, CompanionsBesideALongPathAreFound)
{
    const LongPathCase& c = GetParam();
    const fs::path scratch = Scratch();
    const std::string base = scratch.string() + "/";
    const int fixedUnits = Utf16Units(base) + 1 + Utf16Units(kLibrary);
    ASSERT_LT(fixedUnits + 2, c.pathUnits) << "scratch folder too long for this case";
    const fs::path folder = base + FolderChain(c.character, c.characterUnits, c.pathUnits - fixedUnits);
    const std::string libraryPath = (folder / kLibrary).string();
    ASSERT_EQ(Utf16Units(libraryPath), c.pathUnits);
    ASSERT_LT(libraryPath.size() + 10, 4096u);
    CopyLayout(folder);

    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, {"dialog", "where"}, scratch, folder.string());
    ASSERT_TRUE(run.Clean()) << libraryPath.size() << " bytes: " << run.output;
    const fs::path location = GuiCompanionLocation(run.output);
    EXPECT_TRUE(fs::exists(location) && fs::equivalent(location, folder / kGuiCompanion)) << location;
}

INSTANTIATE_TEST_SUITE_P(Paths, LongPathTest, ::testing::ValuesIn(kLongPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
