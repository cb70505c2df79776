// Export macro for the public classes of libCorvane2GUI_v140.
//
// The library is built with hidden visibility; only what carries CORVANE2GUI_API is part of its
// binary interface. Consumers see the same attribute, which keeps type information of exported
// classes (needed to catch Corvane2::ManagedException and to derive from CameraBase) unique.
#pragma once

#if defined(_WIN32)
#  if defined(CORVANE2GUI_BUILDING)
#    define CORVANE2GUI_API __declspec(dllexport)
#  else
#    define CORVANE2GUI_API __declspec(dllimport)
#  endif
#else
#  define CORVANE2GUI_API __attribute__((visibility("default")))
#endif

// For private members of exported classes that callers cannot use anyway.
#if defined(_WIN32)
#  define CORVANE2GUI_LOCAL
#else
#  define CORVANE2GUI_LOCAL __attribute__((visibility("hidden")))
#endif
