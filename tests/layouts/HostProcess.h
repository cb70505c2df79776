// What the layout tests share: running a host program with the library path a case installs for
// (through the shared host runner), and the scratch folders the cases build their installs in.
#pragma once

#include <HostRunner.h>

#include <filesystem>
#include <string>
#include <vector>

namespace LayoutTest {

using TestSupport::HostRun;

/// Runs program with args from folder workDir; ldLibraryPath replaces LD_LIBRARY_PATH (unset
/// when empty); each "NAME=value" of extraEnvironment is set too. The rest of the environment is
/// inherited (MONO_DEBUG included).
HostRun RunHost(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir, const std::string& ldLibraryPath = {},
                const std::vector<std::string>& extraEnvironment = {});

/// A fresh, empty folder for the running test case, named after it, in the layouts' scratch
/// folder (each case runs in a process of its own, side by side with the others).
std::filesystem::path Scratch();

/// Copies the regular files directly in `from` into `to` (made when missing), replacing files of
/// the same names.
void CopyFiles(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace LayoutTest
