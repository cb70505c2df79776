// Export macro for the public classes of libCorvane2GUI_v140.
//
// The library is built with hidden visibility; only what carries CORVANE2GUI_API is part of its
// binary interface. Consumers see the same attribute, which keeps type information of exported
// classes (needed to catch Corvane2::ManagedException and Corvane2::RuntimeError, and to derive
// from CameraBase) unique.
#pragma once

#define CORVANE2GUI_API __attribute__((visibility("default")))

// For private members of exported classes that callers cannot use anyway.
#define CORVANE2GUI_LOCAL __attribute__((visibility("hidden")))
