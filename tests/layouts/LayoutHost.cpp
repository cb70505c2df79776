// A native host for the install-layout tests: linked against the library without a run path, so
// that LD_LIBRARY_PATH decides which copy is loaded, then runs the steps named on its command line
// in order:
//   chdir <folder>            change the working directory
//   repoint <link> <target>   make the symbolic link <link> point to <target> (atomically)
//   remove <file>             remove a file
//   dialog                    build a control dialog and set its title; on failure, also print
//                             which of the library's documented exception types was caught
//   where                     print where each companion was loaded from, in brackets
//   framework                 print where the corlib was loaded from, in brackets
// Prints one line per step; exits 1 at the first step that fails.
#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2/RuntimeError.h>

#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <stdio.h>
#include <unistd.h>

namespace {

bool Repoint(const char* link, const char* target)
{
    const std::string temporary = std::string(link) + ".new";
    unlink(temporary.c_str());
    return symlink(target, temporary.c_str()) == 0 && rename(temporary.c_str(), link) == 0;
}

// The file the runtime loaded an assembly from, read from its image: no managed code runs.
std::string LocationOf(const char* simpleName)
{
    MonoAssemblyName* name = mono_assembly_name_new(simpleName);
    MonoAssembly* assembly = name != nullptr ? mono_assembly_loaded(name) : nullptr;
    if (name != nullptr) {
        mono_assembly_name_free(name);
        mono_free(name);
    }
    if (assembly == nullptr) {
        return "<not loaded>";
    }
    const char* file = mono_image_get_filename(mono_assembly_get_image(assembly));
    return file != nullptr ? file : "<no file>";
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "chdir" && i + 1 < argc) {
            const char* folder = argv[++i];
            if (chdir(folder) != 0) {
                std::printf("chdir: failed\n");
                return 1;
            }
            std::printf("chdir: ok\n");
        } else if (step == "repoint" && i + 2 < argc) {
            const char* link = argv[++i];
            const char* target = argv[++i];
            if (!Repoint(link, target)) {
                std::printf("repoint: failed\n");
                return 1;
            }
            std::printf("repoint: ok\n");
        } else if (step == "remove" && i + 1 < argc) {
            if (unlink(argv[++i]) != 0) {
                std::printf("remove: failed\n");
                return 1;
            }
            std::printf("remove: ok\n");
        } else if (step == "dialog") {
            const char* caught = "another exception";
            try {
                Corvane2::CameraControlDlg dialog;
                dialog.SetTitle("layout");
                std::printf("dialog: ok\n");
                continue;
            } catch (const Corvane2::ManagedException& error) {
                caught = "Corvane2::ManagedException";
                std::printf("dialog: failed: %s\n", error.what());
            } catch (const Corvane2::RuntimeError& error) {
                caught = "Corvane2::RuntimeError";
                std::printf("dialog: failed: %s\n", error.what());
            } catch (const std::exception& error) {
                std::printf("dialog: failed: %s\n", error.what());
            }
            std::printf("dialog: caught %s\n", caught);
            return 1;
        } else if (step == "where") {
            for (const char* name : {"Corv2CameraControl_v140", "Corvane2Managed_v140"}) {
                // Bracketed: a path may hold a newline.
                std::printf("where: %s [%s]\n", name, LocationOf(name).c_str());
            }
        } else if (step == "framework") {
            std::printf("framework: mscorlib [%s]\n", LocationOf("mscorlib").c_str());
        } else {
            std::printf("unknown step %s\n", step.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
