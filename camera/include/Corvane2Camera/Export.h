// The camera library's export macro: what it marks is the library's public interface; everything
// else is hidden (the library is built with hidden visibility).
#pragma once

#define CORVANE2CAMERA_API __attribute__((visibility("default")))
