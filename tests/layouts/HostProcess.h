// What the layout tests share: running a host program in a process of its own and collecting what
// it printed, and the scratch folders the cases build their installs in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace LayoutTest {

struct HostRun {
    int exitCode = -1; // the exit status, or -1 when the process ended by a signal
    int signal = 0;    // the signal that ended it, or 0
    std::string output; // standard output and standard error, interleaved

    /// Whether the output holds a crash report (the runtime's, the C library's or the shell's
    /// words for one). A crash that still exits 0 is a crash.
    bool CrashReported() const;
    /// Exited 0 by itself, without a crash report.
    bool Clean() const { return signal == 0 && exitCode == 0 && !CrashReported(); }
};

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
