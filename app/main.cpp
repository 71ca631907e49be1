// The entry: the optional MIDI switches, then the application object, the main window and the
// event loop. The exit status is 0 however the window ends, and 1 when there is no window system
// to open it on.

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "Unit1.h"
#include "application.h"
#include "error_box.h"
#include "main_window.h"
#include "midi_choice.h"
#include "remembered_sound_choices.h"
#include "sound_system.h"
#include "window_system_check.h"

namespace {

// Exit status for a command line that cannot be understood.
constexpr int UsageError = 2;
// Exit status when there is no display to open the window on.
constexpr int NoWindowSystem = 1;

struct Options {
    std::string MidiPort;
    bool ListMidiPorts = false;
    std::string ExplorationPath;
};

// Returns -1 to go on with the window, or the status to exit with.
int ParseCommandLine(int argc, char** argv, Options& options)
{
    CLI::App cli("Chaos Game Explorer: place vertices, run the chaos game and listen to its pictures.",
                 "chaosgame-explorer");
    cli.add_option("--midi-port", options.MidiPort,
                   "play through the first external MIDI output port whose name contains NAME "
                   "(ignoring case) instead of the built-in synthesizer")
        ->option_text("NAME");
    cli.add_flag("--list-midi-ports", options.ListMidiPorts, "list the external MIDI output ports and exit");
    cli.add_option("FILE", options.ExplorationPath,
                   "open a saved exploration, or a picture saved by the program, at start-up")
        ->option_text(" ");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "chaosgame-explorer: %s\nRun 'chaosgame-explorer --help' for the options.\n", e.what());
        return UsageError;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The audio and MIDI libraries talk to their servers through sockets; a JACK server that is
    // killed would end the whole program with SIGPIPE on their next write. Ignored, the write
    // fails instead, and the output counts as lost.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    if (int status = ParseCommandLine(argc, argv, options); status >= 0)
        return status;
    if (options.ListMidiPorts) {
        PrintMidiOutputPorts(stdout, stderr);
        return 0;
    }
    // Every word about the command line comes out before the window system is looked at.
    const bool externalPort = !options.MidiPort.empty() && ExternalMidiPortFound(options.MidiPort, stderr);
    if (const std::string problem = WindowSystemProblem(); !problem.empty()) {
        std::fprintf(stderr, "chaosgame-explorer: %s\n", problem.c_str());
        return NoWindowSystem;
    }

    // Qt's own options (-platform and the like) are not accepted on the command line; the
    // QT_* environment variables do the same job.
    int qtArgc = 1;
    std::unique_ptr<TApplication> application;
    SoundSystem sound;
    std::unique_ptr<TMainWindow> window;
    try {
        application = std::make_unique<TApplication>(qtArgc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Chaos Game Explorer"));
        QCoreApplication::setOrganizationName(QStringLiteral("chaosgame"));
        QGuiApplication::setDesktopFileName(QStringLiteral("org.chaosgame.Explorer"));
        if (externalPort)
            UseExternalMidiPort(sound, options.MidiPort);
        RestoreSoundChoices(sound, externalPort, stderr);
        window = std::make_unique<TMainWindow>(sound);
        window->show();
        if (!options.ExplorationPath.empty())
            window->OpenExplorationFile(QByteArray::fromStdString(options.ExplorationPath));
        QApplication::exec();
    } catch (...) {
        if (application)
            ShowException(std::current_exception());
        else
            std::fputs("chaosgame-explorer: the window system could not be started\n", stderr);
    }
    window.reset();
    return 0;
}
