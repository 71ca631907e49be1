// What the program decides before it opens its window: which MIDI port a name asks for, what it
// says when none matches, and whether Qt will find a window system to start on.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "external_midi_port.h"
#include "midi_choice.h"
#include "window_system_check.h"

namespace {

// One row of the port-name table: a port's full name, the part the user asked for, and whether
// MidiPortNameMatches should find that part in the name.
struct NameCase {
    const char* PortName;
    const char* Asked;
    bool Matches;
};

// Lets gtest print a failing case readably, as the asked part inside the port name, e.g. "fluid"
// in "FLUID Synth (4711):…".
std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << '"' << c.Asked << "\" in \"" << c.PortName << '"';
}

class MidiPortName : public testing::TestWithParam<NameCase> {};

TEST_P(MidiPortName, MatchesWhereTheNameContainsThePartInAnyCase)
{
    EXPECT_EQ(MidiPortNameMatches(GetParam().PortName, GetParam().Asked), GetParam().Matches);
}

// The rows trace the rule. "SYNTH:MIDI" is found in "qsynth:midi_00" across the colon, whatever
// the case. An empty asked part is found in any name. A nonempty part is never found in an empty
// name. "fluid synth" is not found in the shorter "fluid".
INSTANTIATE_TEST_SUITE_P(Cases, MidiPortName,
                         testing::Values(NameCase{"FLUID Synth (4711):Synth input port (4711:0) 128:0", "fluid", true},
                                         NameCase{"Midi Through:Midi Through Port-0 14:0", "MIDI THROUGH PORT", true},
                                         NameCase{"Midi Through:Midi Through Port-0 14:0", "Midi Through", true},
                                         NameCase{"qsynth:midi_00", "SYNTH:MIDI", true},
                                         NameCase{"Midi Through:Midi Through Port-0 14:0", "Port-1", false},
                                         NameCase{"fluid", "fluid synth", false}, NameCase{"", "fluid", false},
                                         NameCase{"any port", "", true},
                                         // Only letters have a case: '[' and '{' differ by the same bit as 'A' and 'a'.
                                         NameCase{"port [1]", "port {1}", false}, NameCase{"port @1", "port `1", false},
                                         // Bytes beyond ASCII are compared as they are.
                                         NameCase{"Kl\xC3\xA4nge:in", "kl\xC3\xA4nge", true},
                                         NameCase{"Kl\xC3\xA4nge:in", "KL\xC3\x84NGE", false}));

TEST(UnmatchedMidiPortMessage, NamesThePortAskedForAndListsEveryPortThereIs)
{
    // Passing true as the last argument takes the branch where a MIDI system was found. Every port
    // is then listed in the order given, one per line, indented by two spaces.
    const std::string message = UnmatchedMidiPortMessage(
        "Kelvarin", {"Midi Through:Midi Through Port-0 14:0", "FLUID Synth (4711):Synth input port (4711:0) 128:0"},
        true);
    EXPECT_EQ(message, "chaosgame-explorer: no MIDI output port's name contains \"Kelvarin\"; the built-in synthesizer "
                       "plays instead.\n"
                       "The MIDI output ports are:\n"
                       "  Midi Through:Midi Through Port-0 14:0\n"
                       "  FLUID Synth (4711):Synth input port (4711:0) 128:0\n");
}

TEST(UnmatchedMidiPortMessage, TellsAMidiSystemWithoutPortsFromNoMidiSystem)
{
    // The first line is the same either way; only the last argument, whether a MIDI system was
    // found, picks which closing line follows it.
    const std::string intro =
        "chaosgame-explorer: no MIDI output port's name contains \"x\"; the built-in synthesizer plays instead.\n";
    EXPECT_EQ(UnmatchedMidiPortMessage("x", {}, true), intro + "There are no MIDI output ports.\n");
    EXPECT_EQ(UnmatchedMidiPortMessage("x", {}, false),
              intro + "There are no MIDI output ports: neither the ALSA sequencer nor a JACK server was found.\n");
}

// An X server that accepts ":0" only, standing in for the connection the program makes.
std::vector<std::string> displaysTried;
// Stands in for opening an X display: only ":0" opens. Every name passed in is recorded in
// displaysTried, which is global and shared by every test in this file. Only the test at the end
// clears it.
bool OnlyDisplayZeroOpens(const std::string& display)
{
    displaysTried.push_back(display);
    return display == ":0";
}

// The cases give the three strings of Settings as QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, in
// that order.
struct WindowSystemCase {
    const char* Name;
    WindowSystemSettings Settings;
    const char* Problem;  // the start of the message, or "" where Qt can start
};

// Gives gtest just the case's name, so a failure names the case rather than dumping its fields.
void PrintTo(const WindowSystemCase& c, std::ostream* out)
{
    *out << c.Name;
}

class WindowSystem : public testing::TestWithParam<WindowSystemCase> {};

// Only the start of the message is compared, so the message may go on past the expected text.
TEST_P(WindowSystem, IsThereOrTheProblemSaysWhatToSet)
{
    const std::string problem = WindowSystemProblem(GetParam().Settings, OnlyDisplayZeroOpens);
    const std::string expected = GetParam().Problem;
    EXPECT_EQ(problem.substr(0, expected.size()), expected) << problem;
    if (expected.empty())
        return;
    // A reported problem must fit on one line and name both ways out: running offscreen and
    // setting DISPLAY.
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(problem.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << problem;
    EXPECT_NE(problem.find("set DISPLAY"), std::string::npos) << problem;
}

// Expected both when nothing is set and when QT_QPA_PLATFORM holds only separators, since ";;"
// names no platform.
constexpr const char* NoDisplay =
    "no display to open the window on: set DISPLAY (X11) or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen";

// Each case's Name becomes its test name. In "WaylandWithAnXDisplayThatDoesNotOpen", ":99999"
// fails to open but Wayland is there, so there is no problem. In "X11OrElseOffscreen", xcb fails
// and the offscreen entry after the separator is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSystem,
    testing::Values(WindowSystemCase{"XDisplayThatOpens", {"", ":0", ""}, ""},
                    WindowSystemCase{"WaylandSession", {"", "", "wayland-0"}, ""},
                    WindowSystemCase{"WaylandWithAnXDisplayThatDoesNotOpen", {"", ":99999", "wayland-0"}, ""},
                    WindowSystemCase{"Offscreen", {"offscreen", "", ""}, ""},
                    WindowSystemCase{"OffscreenWithArguments", {"offscreen:fontengine=freetype", "", ""}, ""},
                    WindowSystemCase{"X11ByNameWithADisplayThatOpens", {"xcb", ":0", ""}, ""},
                    WindowSystemCase{"PluginNamesInAnyCase", {"XCB", ":0", ""}, ""},
                    WindowSystemCase{"X11OrElseOffscreen", {"xcb;offscreen", ":99999", ""}, ""},
                    WindowSystemCase{"Nothing", {"", "", ""}, NoDisplay},
                    WindowSystemCase{"AnXDisplayThatDoesNotOpen",
                                     {"", ":99999", ""},
                                     "cannot open the X display \":99999\": set DISPLAY to a running X server"},
                    WindowSystemCase{"X11ByNameWithoutDisplay",
                                     {"xcb", "", "wayland-0"},
                                     "no X display to open the window on (QT_QPA_PLATFORM asks for xcb): set DISPLAY"},
                    WindowSystemCase{"X11ByNameWithADisplayThatDoesNotOpen",
                                     {"xcb:nograb", ":1", "wayland-0"},
                                     "cannot open the X display \":1\" (QT_QPA_PLATFORM asks for xcb)"},
                    WindowSystemCase{"OnlySeparators", {";;", "", ""}, NoDisplay}),
    [](const testing::TestParamInfo<WindowSystemCase>& info) { return std::string(info.param.Name); });

// When offscreen is chosen, or when Wayland is available, the check tries no X display even though
// ":0" would open. The list is cleared first so that earlier tests' attempts do not count.
TEST(WindowSystemCheck, ConnectsToNoXDisplayWhereAnotherPlatformIsChosen)
{
    displaysTried.clear();
    // Offscreen chosen: ":0" is set but must not be tried.
    EXPECT_EQ(WindowSystemProblem({"offscreen", ":0", ""}, OnlyDisplayZeroOpens), "");
    // Wayland available: ":0" is set but must not be tried.
    EXPECT_EQ(WindowSystemProblem({"", ":0", "wayland-0"}, OnlyDisplayZeroOpens), "");
    EXPECT_TRUE(displaysTried.empty());
}

}  // namespace
