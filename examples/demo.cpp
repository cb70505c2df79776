// The demo camera application: lists the GenICam cameras it finds and the simulated ones, lets
// the user pick cameras, prints their identifiers, and opens the control dialog on the first one.
// Uses only the public headers and the camera library. It searches the network for cameras: run
// it through tools/private-network unless it is meant to find the cameras of a real network.
//
//   corvane2_demo          run the dialogs
//   corvane2_demo --list   print every camera of the camera library, in its list order, and exit
#include <Corvane2/Corvane2GUI.h>
#include <Corvane2Camera/Cameras.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

void PrintGuid(const Corvane2::ZVTGuid& guid)
{
    std::printf("%08x-%08x-%08x-%08x\n", guid.value[0], guid.value[1], guid.value[2], guid.value[3]);
}

// The cameras the demo offers: the GenICam cameras found, then the simulated ones.
void FindCameras()
{
    constexpr unsigned int kSearchMs = 3000;
    Corvane2Camera::DiscoverCameras(kSearchMs);
    Corvane2Camera::ListSimulatedCameras();
}

// The camera library's own list, without any dialog: what a selection can be checked against.
int ListCameras()
{
    FindCameras();
    const std::size_t count = Corvane2Camera::CameraCount();
    for (std::size_t i = 0; i < count; ++i) {
        const Corvane2::CameraBase* camera = Corvane2Camera::CameraAt(i);
        std::printf("%zu %s ", i, camera->GetModelName());
        PrintGuid(camera->GetGuid());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        return ListCameras();
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--list]\n", argv[0]);
        return 2;
    }
    try {
        FindCameras();
        constexpr unsigned int kCapacity = 16;
        Corvane2::ZVTGuid chosen[kCapacity];
        unsigned int count = kCapacity;
        bool ok = false;
        {
            Corvane2::CameraSelectionDlg selection;
            selection.SetTitle("Corvane2 demo - select cameras");
            selection.ShowModal(&ok, chosen, &count);
        }
        if (!ok) {
            std::printf("Selection cancelled.\n");
            return 0;
        }
        std::printf("Selected %u camera(s):\n", count);
        for (unsigned int i = 0; i < count && i < kCapacity; ++i) {
            PrintGuid(chosen[i]);
        }
        std::fflush(stdout);
        if (count == 0) {
            return 0;
        }

        // The application owns the camera: it opens it, lends it to the dialog, and closes it.
        Corvane2::CameraBase* camera = Corvane2Camera::FindCamera(chosen[0]);
        if (camera == nullptr) {
            std::fprintf(stderr, "demo: the chosen camera is not listed\n");
            return 1;
        }
        const Corvane2::CameraStatus opened = camera->Open();
        if (opened != Corvane2::CameraStatus::Ok) {
            std::fprintf(stderr, "demo: cannot open %s %s (status %d)\n", camera->GetModelName(),
                         camera->GetSerialNumber(), static_cast<int>(opened));
            return 1;
        }
        std::printf("Driving %s %s (%s %s)\n", camera->GetModelName(), camera->GetSerialNumber(),
                    Corvane2Camera::CameraProtocol(camera), Corvane2Camera::CameraAddress(camera));
        std::fflush(stdout);
        Corvane2::CameraControlDlg control;
        control.SetTitle("Corvane2 demo - camera control");
        control.Connect(camera);
        control.ShowModal(); // returns when the user closes the dialog
        control.Disconnect();
        std::printf("Exposure when closed: %.1f us\n", camera->GetExposureTime());
        camera->StopAcquisition();
        camera->Close();
        return 0;
    } catch (const Corvane2::ManagedException& e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
    }
    return 1;
}
