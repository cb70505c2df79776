// Ahead-of-time images made by corvane2gui-aot in the library's folder: used when they were made
// from the assemblies that are loaded by the runtime that runs, and otherwise skipped without
// harm; either way the assemblies themselves (the framework's and the companions) come from where
// they always come from. Each case runs the layout host in a process of its own with the
// runtime's AOT log on, and reads the log: the companion's dialog constructor found in its image
// is the sign that the image was used.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using LayoutTest::CopyFiles;
using LayoutTest::HostRun;
using LayoutTest::RunHost;
using LayoutTest::Scratch;

constexpr char kUsedMarker[] = "AOT: FOUND method Corvane2Managed.Gui.CameraControlDialog:.ctor";
const std::vector<std::string> kAotLog = {"MONO_LOG_LEVEL=debug", "MONO_LOG_MASK=aot"};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool RunTool(const fs::path& folder)
{
    const std::string command = std::string("'") + CORVANE2_AOT_TOOL + "' --companions '" + folder.string() +
                                "' >'" + (folder / "aot-tool.log").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Images of the probe companions, and of the WinForms companions (assemblies of the same names,
// built from other sources: what an upgraded companion is to an old image), made in the running
// test's scratch folder (tests run in processes of their own, side by side).
struct Images {
    fs::path probe;     // a probe layout with aot/
    fs::path winforms;  // a WinForms layout with aot/
    bool made = false;
};

Images MakeImages(const fs::path& scratch)
{
    Images images;
    images.probe = scratch / "images/probe";
    images.winforms = scratch / "images/winforms";
    CopyFiles(CORVANE2_PROBE_LAYOUT, images.probe);
    CopyFiles(CORVANE2_WINFORMS_LAYOUT, images.winforms);
    images.made = RunTool(images.probe) && RunTool(images.winforms);
    return images;
}

struct AotCase {
    const char* name;
    // Changes the copied layout (which holds aot/ made for it) before the host runs.
    std::function<void(const Images& images, const fs::path& layout)> change;
    bool used;
};

std::ostream& operator<<(std::ostream& os, const AotCase& c) { return os << c.name; }

const AotCase kAotCases[] = {
    {"MadeForThisLayout", [](const Images&, const fs::path&) {}, true},
    {"ImageOfAnotherBuildOfTheCompanion",
     [](const Images& images, const fs::path& layout) {
         fs::copy_file(images.winforms / "aot/Corv2CameraControl_v140.dll.so",
                       layout / "aot/Corv2CameraControl_v140.dll.so", fs::copy_options::overwrite_existing);
     },
     false},
    {"ManifestOfAnotherRuntimeBuild",
     [](const Images&, const fs::path& layout) {
         std::string manifest = ReadFile(layout / "aot/manifest");
         manifest = "6.8.0.104 (Debian 6.8.0.104+dfsg-1 Mon Jan  1 00:00:00 UTC 2024)" +
                    manifest.substr(manifest.find('\n'));
         WriteFile(layout / "aot/manifest", manifest);
     },
     false},
    {"DamagedImage",
     [](const Images&, const fs::path& layout) {
         fs::resize_file(layout / "aot/Corv2CameraControl_v140.dll.so", 4096);
     },
     false},
    {"ImageListedButMissing",
     [](const Images&, const fs::path& layout) { fs::remove(layout / "aot/Corv2CameraControl_v140.dll.so"); },
     false},
    {"NoManifest", [](const Images&, const fs::path& layout) { fs::remove(layout / "aot/manifest"); }, false},
    {"NoImagesAtAll", [](const Images&, const fs::path& layout) { fs::remove_all(layout / "aot"); }, false},
};

class AheadOfTimeImagesTest : public ::testing::TestWithParam<AotCase> {};

TEST_P(AheadOfTimeImagesTest, AreUsedOnlyWhenTheyMatchAndNeverChangeWhatIsLoaded)
{
    const fs::path scratch = Scratch();
    const Images images = MakeImages(scratch);
    ASSERT_TRUE(images.made) << ReadFile(images.probe / "aot-tool.log") << ReadFile(images.winforms / "aot-tool.log");
    const fs::path layout = scratch / "lib";
    CopyFiles(images.probe, layout);
    CopyFiles(images.probe / "aot", layout / "aot");
    GetParam().change(images, layout);

    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, {"dialog", "where", "framework"}, scratch.string(),
                                layout.string(), kAotLog);
    ASSERT_TRUE(run.Clean()) << run.output;
    EXPECT_NE(run.output.find("dialog: ok"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kUsedMarker) != std::string::npos, GetParam().used) << run.output;
    // The assemblies come from where they come from without images.
    EXPECT_NE(run.output.find("where: Corv2CameraControl_v140 [" + (layout / "Corv2CameraControl_v140.dll").string() + "]"),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("framework: mscorlib [/usr/lib/mono/4.5/mscorlib.dll]"), std::string::npos)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Images, AheadOfTimeImagesTest, ::testing::ValuesIn(kAotCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The images are looked for beside the library file that is mapped, however the loader reached
// it and whatever changed since: the same rule as the companions' folder.
struct AotInstall {
    fs::path workDir;
    std::string libraryPath;        // LD_LIBRARY_PATH of the host
    std::vector<std::string> steps; // the host's steps before "dialog"
};

struct AotFolderCase {
    const char* name;
    // Installs copies of `probe` (a probe layout with aot/) under scratch.
    std::function<AotInstall(const fs::path& probe, const fs::path& scratch)> install;
};

std::ostream& operator<<(std::ostream& os, const AotFolderCase& c) { return os << c.name; }

void CopyLayoutWithImages(const fs::path& probe, const fs::path& folder)
{
    CopyFiles(probe, folder);
    CopyFiles(probe / "aot", folder / "aot");
}

const AotFolderCase kAotFolderCases[] = {
    {"RelativeSearchPathThenChdir",
     // Loaded through a relative LD_LIBRARY_PATH entry; the host changes its working directory
     // to an empty folder before the first dialog.
     [](const fs::path& probe, const fs::path& scratch) {
         CopyLayoutWithImages(probe, scratch / "start/lib");
         fs::create_directories(scratch / "elsewhere");
         return AotInstall{scratch / "start", "lib", {"chdir", (scratch / "elsewhere").string()}};
     }},
    {"CurrentReleaseLinkRepointedAfterLoad",
     // Loaded through current -> releases/v1 (images made); current is re-pointed to v2 (the
     // same companions, no images) before the first dialog.
     [](const fs::path& probe, const fs::path& scratch) {
         CopyLayoutWithImages(probe, scratch / "app/releases/v1");
         CopyFiles(probe, scratch / "app/releases/v2");
         fs::create_directory_symlink("releases/v1", scratch / "app/current");
         return AotInstall{scratch, (scratch / "app/current").string(),
                           {"repoint", (scratch / "app/current").string(), "releases/v2"}};
     }},
};

class AheadOfTimeFolderTest : public ::testing::TestWithParam<AotFolderCase> {};

TEST_P(AheadOfTimeFolderTest, AreTakenFromTheMappedLibrarysFolder)
{
    const fs::path scratch = Scratch();
    const fs::path probe = scratch / "images/probe";
    CopyFiles(CORVANE2_PROBE_LAYOUT, probe);
    ASSERT_TRUE(RunTool(probe)) << ReadFile(probe / "aot-tool.log");
    AotInstall install = GetParam().install(probe, scratch / "installed");
    install.steps.push_back("dialog");
    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, install.steps, install.workDir.string(),
                                install.libraryPath, kAotLog);
    ASSERT_TRUE(run.Clean()) << run.output;
    EXPECT_NE(run.output.find("dialog: ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(kUsedMarker), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Installs, AheadOfTimeFolderTest, ::testing::ValuesIn(kAotFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AheadOfTimeFolderRuleTest, ARenamedLibraryGetsNoImagesAsItGetsNoCompanions)
{
    // A link of the library's name to a file of another name: the resolver has no folder for it,
    // and the images follow the same rule. MONO_PATH lets the runtime find the companions by
    // itself, so that their images would show if they were offered.
    const fs::path scratch = Scratch();
    const fs::path product = scratch / "product";
    CopyFiles(CORVANE2_PROBE_LAYOUT, product);
    ASSERT_TRUE(RunTool(product)) << ReadFile(product / "aot-tool.log");
    fs::rename(product / "libCorvane2GUI_v140.so", product / "libCorvane2GUI_v140.so.renamed");
    fs::create_directories(scratch / "links");
    fs::create_symlink(product / "libCorvane2GUI_v140.so.renamed", scratch / "links/libCorvane2GUI_v140.so");
    std::vector<std::string> environment = kAotLog;
    environment.push_back("MONO_PATH=" + product.string());

    const HostRun run = RunHost(CORVANE2_LAYOUT_HOST, {"dialog", "where"}, scratch.string(),
                                (scratch / "links").string(), environment);
    ASSERT_TRUE(run.Clean()) << run.output;
    EXPECT_NE(run.output.find("where: Corv2CameraControl_v140 [" + (product / "Corv2CameraControl_v140.dll").string() + "]"),
              std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kUsedMarker), std::string::npos) << run.output;
}

TEST(AheadOfTimeToolTest, RemoveLeavesTheLayoutAsItWas)
{
    const fs::path scratch = Scratch();
    const Images images = MakeImages(scratch);
    ASSERT_TRUE(images.made);
    const fs::path layout = scratch / "lib";
    CopyFiles(images.probe, layout);
    CopyFiles(images.probe / "aot", layout / "aot");
    const std::string command = std::string("'") + CORVANE2_AOT_TOOL + "' --remove '" + layout.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(layout / "aot"));
    for (const fs::directory_entry& entry : fs::directory_iterator(images.probe)) {
        if (entry.is_regular_file()) {
            EXPECT_TRUE(fs::exists(layout / entry.path().filename())) << entry.path().filename();
        }
    }
}

} // namespace
