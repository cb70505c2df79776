// camera-app: pick cameras in the selection dialog, then drive the first one chosen in the
// control dialog.
#include <Corvane2/Corvane2GUI.h>
#include <Corvane2Camera/Cameras.h>

#include <cstdio>

int main()
{
    try {
        // The cameras to offer: GenICam cameras found on the network and on USB, then the
        // simulated ones. The selection dialog searches once more in the background.
        Corvane2Camera::DiscoverCameras(1500);
        Corvane2Camera::ListSimulatedCameras();

        Corvane2::CameraSelectionDlg selection;
        selection.SetTitle("Select cameras");       // 8-bit text, widened byte by byte: ASCII
        bool ok = false;
        Corvane2::ZVTGuid chosen[8] = {};
        unsigned int count = 8;                     // capacity in, number selected out
        selection.ShowModal(&ok, chosen, &count);
        if (!ok || count == 0) {
            std::puts("no camera chosen");
            return 0;
        }
        for (unsigned int i = 0; i < count && i < 8; ++i) {
            const Corvane2::ZVTGuid& id = chosen[i];
            std::printf("chosen: %08x-%08x-%08x-%08x\n", id.value[0], id.value[1], id.value[2],
                        id.value[3]);
        }

        // The camera belongs to the application; the dialog opens it if it is closed.
        Corvane2::CameraBase* camera = Corvane2Camera::FindCamera(chosen[0]);
        Corvane2::CameraControlDlg control;
        control.SetTitle("Camera control");
        control.Connect(camera);
        try {
            control.ShowModal();
        } catch (...) {
            control.Disconnect();
            throw;
        }
        // Stops what the dialog started and closes what it opened, before the camera goes.
        control.Disconnect();
        std::puts("done");
        return 0;
    } catch (const Corvane2::ManagedException& e) {
        // A missing companion, no display, or a failure inside a dialog.
        std::fprintf(stderr, "camera-app: %s\n", e.what());
        return 1;
    } catch (const Corvane2::RuntimeError& e) {
        // The managed runtime could not be made ready: no managed exception exists yet.
        std::fprintf(stderr, "camera-app: %s\n", e.what());
        return 1;
    }
}
