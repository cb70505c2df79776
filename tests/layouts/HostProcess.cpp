/*
 * Turns a layout test's search path into environment entries for the shared runner, and prepares
 * folders on disk, where a filesystem error throws.
 */
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace LayoutTest {

HostRun RunHost(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir, const std::string& ldLibraryPath,
                const std::vector<std::string>& extraEnvironment)
{
    // The bare name, without "=", asks the runner to unset the variable instead of setting it to
    // nothing.
    std::vector<std::string> environment{ldLibraryPath.empty() ? "LD_LIBRARY_PATH"
                                                               : "LD_LIBRARY_PATH=" + ldLibraryPath};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return TestSupport::RunHost(program, args, workDir, environment);
}

std::filesystem::path Scratch()
{
    // Null outside a running test, so call this only from a test's body or fixture.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized names contain slashes: "Paths/LongPathTest.X/Ascii254" becomes the single
    // folder "Paths_LongPathTest.X_Ascii254".
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::filesystem::path folder = std::filesystem::path(CORVANE2_LAYOUTS_SCRATCH) / name;
    // Links left by an earlier run would make creating them again fail; a second call within one
    // test also wipes the first's files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void CopyFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        // Follows symbolic links, so a link to a file is copied as a regular file.
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

} // namespace LayoutTest
