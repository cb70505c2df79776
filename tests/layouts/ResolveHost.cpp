// A native host for the layout tests that ask the resolver itself: linked against the library
// without a run path (LD_LIBRARY_PATH decides which copy is loaded), it runs the steps named on
// its command line in order:
//   dialog               build a control dialog and set its title
//   rename <from> <to>   rename a file or folder
//   ask <name>           ask every subscribed resolve handler for <name>, one line per answer
// Prints one line per step (answers in brackets: a path may hold a newline); exits 1 at the first
// step that fails.
#include <Corvane2/CameraControlDlg.h>

#include "RuntimeTestSupport.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string step = argv[i];
            if (step == "dialog") {
                Corvane2::CameraControlDlg dialog;
                dialog.SetTitle("layout");
                std::printf("dialog: ok\n");
            } else if (step == "rename" && i + 2 < argc) {
                const char* from = argv[++i];
                const char* to = argv[++i];
                if (std::rename(from, to) != 0) {
                    std::printf("rename: failed\n");
                    return 1;
                }
                std::printf("rename: ok\n");
            } else if (step == "ask" && i + 1 < argc) {
                for (const std::string& answer : RuntimeTest::AskHandlers(argv[++i])) {
                    std::printf("ask: [%s]\n", answer.c_str());
                }
            } else {
                std::printf("unknown step %s\n", step.c_str());
                return 2;
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
