// A selection round trip through the installed library and the companions installed beside it.
#include <Corvane2/Corvane2GUI.h>
#include <Corvane2Camera/SimulatedCameras.h>
#include <ProbeJournal.h>

#include <cstdio>
#include <exception>

// Scripts the probe's answer before the dialog runs, then compares what the dialog hands back.
// Exit code 0 means the selection came through; a mismatch and a standard exception both give 1.
int main()
{
    try {
        const Corvane2::ZVTGuid first = Corvane2Camera::SimulatedCamera(0)->GetGuid();
        const Corvane2::ZVTGuid second = Corvane2Camera::SimulatedCamera(1)->GetGuid();
        ProbeJournal::SetShowModalAnswer(true);
        ProbeJournal::SetSelection({{first.value[0], first.value[1], first.value[2], first.value[3]},
                                    {second.value[0], second.value[1], second.value[2], second.value[3]}});

        Corvane2::CameraSelectionDlg dialog;
        dialog.SetTitle("Select cameras");
        bool ok = false;
        Corvane2::ZVTGuid chosen[4] = {};
        // Goes in as the number of elements in chosen and must come back as the number selected: 4
        // becomes 2 here.
        unsigned int count = 4;
        dialog.ShowModal(&ok, chosen, &count);

        // Samples one word per camera, the last of the first GUID and the first of the second, at
        // the positions they were selected in.
        const bool same = ok && count == 2 && chosen[0].value[3] == first.value[3] &&
                          chosen[1].value[0] == second.value[0];
        std::printf("ok=%d count=%u -> %s\n", ok ? 1 : 0, count, same ? "round trip complete" : "WRONG");
        return same ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
