// A program that uses Corvane2::PrepareDialogs, for the warm-up tests (PrepareDialogsTest.cpp):
//   prepare_dialogs_host exit <microseconds>   warm-up, then returns from main after the delay
//                                              (the process exits with the warm-up at any stage)
//   prepare_dialogs_host first-dialog          warm-up, then at once a control dialog, shown and
//                                              hidden, and a selection dialog
//   prepare_dialogs_host no-display            no DISPLAY; warm-up, which fails quietly; a
//                                              selection dialog afterwards reports the failure
// Prints what it did; exits 0 when everything went as described.
#include <Corvane2/Corvane2GUI.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0) {
        Corvane2::PrepareDialogs();
        std::this_thread::sleep_for(std::chrono::microseconds(std::atol(argv[2])));
        std::puts("exiting");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "first-dialog") == 0) {
        Corvane2::PrepareDialogs();
        Corvane2::CameraControlDlg control;
        control.Show();
        const bool shown = control.IsVisible();
        control.Hide();
        Corvane2::CameraSelectionDlg selection;
        selection.SetTitle("after the warm-up");
        Corvane2::PrepareDialogs(); // again: nothing happens
        std::printf("control dialog shown: %s\n", shown ? "yes" : "no");
        return shown ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "no-display") == 0) {
        unsetenv("DISPLAY");
        Corvane2::PrepareDialogs();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        try {
            Corvane2::CameraSelectionDlg selection;
            std::puts("a dialog without a display");
            return 1;
        } catch (const Corvane2::ManagedException& e) {
            std::printf("reported: %s\n", e.what());
            return 0;
        }
    }
    std::fprintf(stderr, "usage: %s exit <microseconds> | first-dialog | no-display\n", argv[0]);
    return 2;
}
