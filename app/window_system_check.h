#pragma once
// Whether Qt will find a window system to open the window on. Without one Qt aborts the process
// (status 134, with advice to reinstall the application), so the program asks before it starts Qt.

#include <string>

// What decides it.
struct WindowSystemSettings {
    std::string QtPlatform;      // QT_QPA_PLATFORM: Qt's platform plugins to try, separated by ';'
    std::string Display;         // DISPLAY
    std::string WaylandDisplay;  // WAYLAND_DISPLAY
};

// Empty when Qt can start; otherwise one line for the user that says what to set.
// `xDisplayOpens` says whether an X server accepts a connection to the display it is given.
std::string WindowSystemProblem(const WindowSystemSettings& settings, bool (*xDisplayOpens)(const std::string&));

// The same for this process's environment, connecting to the X display for real.
std::string WindowSystemProblem();
