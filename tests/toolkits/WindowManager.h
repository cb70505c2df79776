// A real window manager on the test's private X server, as every desktop has one: the toolkit
// hosts run once without one and once under each window manager their test names.
#pragma once

#include <string>

namespace HostDriver {

/// Starts the window manager that CORVANE2_WINDOW_MANAGER names ("openbox" or "icewm") on
/// DISPLAY and waits until it manages the screen (its _NET_SUPPORTING_WM_CHECK window is up).
/// Nothing is started when the variable is unset or empty. The window manager ends with this
/// process. False, with *error filled, when it cannot be started or does not come up.
bool StartWindowManager(std::string* error);

/// The window manager started here ("" for none).
const std::string& WindowManagerName();

} // namespace HostDriver
