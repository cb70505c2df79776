// Preloaded (LD_PRELOAD) into the standalone example by the package test, so that the example
// runs unchanged against the probe companions: before main it tells the selection dialog to
// answer OK with simulated cameras 1 and 0, in that order; when the program ends it writes what
// it expected and the probes' journal to $PROBE_JOURNAL_OUT.
#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/SimulatedCameras.h>
#include <ProbeJournal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

ProbeJournal::Guid WordsOf(std::size_t index)
{
    const Corvane2::ZVTGuid id = Corvane2Camera::SimulatedCamera(index)->GetGuid();
    return {id.value[0], id.value[1], id.value[2], id.value[3]};
}

__attribute__((constructor)) void Instruct()
{
    ProbeJournal::SetShowModalAnswer(true);
    ProbeJournal::SetSelection({WordsOf(1), WordsOf(0)});
}

// The journal's state is never destroyed, so it can still be read here.
__attribute__((destructor)) void Report()
{
    const char* const path = std::getenv("PROBE_JOURNAL_OUT");
    if (path == nullptr) {
        return;
    }
    std::FILE* const out = std::fopen(path, "w");
    if (out == nullptr) {
        return;
    }
    for (std::size_t index : {1, 0}) {
        const ProbeJournal::Guid g = WordsOf(index);
        std::fprintf(out, "expected: %08x-%08x-%08x-%08x\n", g[0], g[1], g[2], g[3]);
    }
    for (const std::string& entry : ProbeJournal::Entries()) {
        std::fprintf(out, "journal: %s\n", entry.c_str());
    }
    std::fclose(out);
}

} // namespace
