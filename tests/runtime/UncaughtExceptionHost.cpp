// An application that ends with an uncaught C++ exception, for the crash-report test.
//   uncaught_exception_host dialog   builds a selection dialog first (the library starts the
//                                    runtime), then throws
//   uncaught_exception_host plain    throws without touching the library: the reference
#include <Corvane2/CameraSelectionDlg.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "dialog") == 0) {
        Corvane2::CameraSelectionDlg dialog;
        std::puts("dialog built");
        std::fflush(stdout);
    }
    throw std::runtime_error("an application error nobody catches");
}
