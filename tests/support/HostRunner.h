// Running a host program in a process of its own and collecting what it printed and how it ended:
// what the layout, warm-up and crash-report tests share.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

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

/// Runs program with args from folder workDir (empty: this process's working folder), with this
/// process's environment changed by `environment`: each "NAME=value" sets NAME, each bare "NAME"
/// removes it. Waits for the program to end.
HostRun RunHost(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir = {}, const std::vector<std::string>& environment = {});

} // namespace TestSupport
