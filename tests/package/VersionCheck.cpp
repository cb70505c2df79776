// Compiled (not run) by the package test against the installed headers: the version macros of
// Corvane2/Version.h must equal the Debian package's and the CMake package's version.
#include <Corvane2/Corvane2GUI.h>

#include <string_view>

static_assert(CORVANE2GUI_VERSION_MAJOR == EXPECTED_MAJOR, "major version differs");
static_assert(CORVANE2GUI_VERSION_MINOR == EXPECTED_MINOR, "minor version differs");
static_assert(CORVANE2GUI_VERSION_PATCH == EXPECTED_PATCH, "patch version differs");
static_assert(CORVANE2GUI_VERSION_BUILD == EXPECTED_BUILD, "build number differs");
static_assert(std::string_view(CORVANE2GUI_VERSION_STRING) == EXPECTED_STRING,
              "version string differs");
static_assert(std::string_view(CORVANE2GUI_VERSION_STRING) == CMAKE_PACKAGE_VERSION,
              "the CMake package has another version");
