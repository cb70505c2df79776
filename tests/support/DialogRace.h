// Threads that start at the same moment and each make a dialog: for tests of what the library does
// when its first uses race each other.
#pragma once

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>
#include <vector>

namespace RuntimeTest {

/// Runs step(i) on `threads` threads released together; returns how many steps answered true
/// without throwing.
inline int WorkingFromThreadsAtOnce(int threads, const std::function<bool(int)>& step)
{
    std::barrier start(threads);
    std::atomic<int> working{0};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                working += step(i) ? 1 : 0;
            } catch (...) {
            }
        });
    }
    for (std::thread& t : running) {
        t.join();
    }
    return working.load();
}

/// Builds a control dialog and shows it; whether it then says it is visible.
inline bool ShowsAControlDialog()
{
    Corvane2::CameraControlDlg dialog;
    dialog.Show();
    return dialog.IsVisible();
}

/// Builds a selection dialog and gives it a title; true unless that throws.
inline bool MakesASelectionDialog(const char* title)
{
    Corvane2::CameraSelectionDlg dialog;
    dialog.SetTitle(title);
    return true;
}

} // namespace RuntimeTest
