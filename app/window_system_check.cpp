/*
 * Decides, before Qt is started, whether a window system can be reached, returning an empty string
 * when one can and a single line of advice when none can. PlatformNames splits QT_QPA_PLATFORM
 * into lower-case plugin names. When any are set, a name other than xcb passes at once, and xcb
 * passes only if its X display connects. When none are set, a WAYLAND_DISPLAY or an X display that
 * connects is enough. The parameterless form reads the environment and makes a real xcb
 * connection, while the other form takes the probe as a function pointer.
 */
#include "window_system_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

constexpr const char* Offscreen = "QT_QPA_PLATFORM=offscreen to run without a screen";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The plugin names Qt tries, in its own syntax: "name:argument:..." entries separated by ';'.
std::vector<std::string> PlatformNames(const std::string& qtPlatform)
{
    std::vector<std::string> names;
    std::istringstream entries(qtPlatform);
    for (std::string entry; std::getline(entries, entry, ';');) {
        // Only the part before the first ':' names the plugin; with no ':' find gives npos and
        // substr keeps the whole entry, so "XCB" and "xcb:foo" both end up "xcb" after the
        // lowering below.
        std::string name = entry.substr(0, entry.find(':'));
        for (char& c : name)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // Empty entries, as from ";;", are dropped, so a value of nothing but separators counts as
        // unset.
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// The same connection Qt's X11 plugin makes first.
bool XDisplayOpens(const std::string& display)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const bool opens = xcb_connection_has_error(connection) == 0;
    // The connection is released whether or not it failed, since xcb_connect hands back an object
    // even for a failed connection.
    xcb_disconnect(connection);
    return opens;
}

}  // namespace

std::string WindowSystemProblem(const WindowSystemSettings& settings, bool (*xDisplayOpens)(const std::string&))
{
    // Lazy, so the X server is contacted only when no earlier name has decided; an empty DISPLAY
    // never reaches the probe.
    const auto xOpens = [&] { return !settings.Display.empty() && xDisplayOpens(settings.Display); };
    const std::vector<std::string> names = PlatformNames(settings.QtPlatform);
    if (!names.empty()) {
        // Any plugin but X11's is the user's explicit choice, and reports its own troubles.
        for (const std::string& name : names) {
            // The first passing name ends the check: "wayland;xcb" passes without probing, and
            // "xcb;offscreen" passes even with no display.
            if (name != "xcb" || xOpens())
                return "";
        }
        if (settings.Display.empty())
            return "no X display to open the window on (QT_QPA_PLATFORM asks for xcb): set DISPLAY, or " +
                   std::string(Offscreen);
        return "cannot open the X display \"" + settings.Display +
               "\" (QT_QPA_PLATFORM asks for xcb): set DISPLAY to a running X server, or " + Offscreen;
    }
    // Qt picks Wayland in a Wayland session, else X11.
    if (!settings.WaylandDisplay.empty() || xOpens())
        return "";
    if (settings.Display.empty())
        return "no display to open the window on: set DISPLAY (X11) or WAYLAND_DISPLAY, or " + std::string(Offscreen);
    return "cannot open the X display \"" + settings.Display +
           "\": set DISPLAY to a running X server, or WAYLAND_DISPLAY, or " + Offscreen;
}

std::string WindowSystemProblem()
{
    return WindowSystemProblem({Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"), Environment("WAYLAND_DISPLAY")},
                               XDisplayOpens);
}
