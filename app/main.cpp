// The entry: the optional MIDI switches, then the application object, the main window and the
// event loop. The exit status is 0 however the window ends.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "Unit1.h"
#include "application.h"
#include "error_box.h"
#include "midi_choice.h"

namespace {

// Exit status for a command line that cannot be understood.
constexpr int UsageError = 2;

struct Options {
    std::string midiPort;
    bool listMidiPorts = false;
};

// Returns -1 to go on with the window, or the status to exit with.
int ParseCommandLine(int argc, char** argv, Options& options)
{
    CLI::App cli("Chaos Game Explorer: place vertices, run the chaos game and listen to its pictures.",
                 "chaosgame-explorer");
    cli.add_option("--midi-port", options.midiPort,
                   "play through the first external MIDI output port whose name contains NAME "
                   "(silently, if there is none) instead of the built-in synthesizer")
        ->option_text("NAME");
    cli.add_flag("--list-midi-ports", options.listMidiPorts, "list the external MIDI output ports and exit");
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
    Options options;
    if (int status = ParseCommandLine(argc, argv, options); status >= 0)
        return status;
    if (options.listMidiPorts) {
        PrintMidiOutputPorts(stdout);
        return 0;
    }
    if (!options.midiPort.empty())
        UseExternalMidiPort(options.midiPort);

    // Qt's own options (-platform and the like) are not accepted on the command line; the
    // QT_* environment variables do the same job.
    int qtArgc = 1;
    std::unique_ptr<TApplication> application;
    try {
        application = std::make_unique<TApplication>(qtArgc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Chaos Game Explorer"));
        QGuiApplication::setDesktopFileName(QStringLiteral("org.chaosgame.Explorer"));
        Form1 = new TForm1();
        Form1->show();
        QApplication::exec();
    } catch (...) {
        if (application)
            ShowException(std::current_exception());
        else
            std::fputs("chaosgame-explorer: the window system could not be started\n", stderr);
    }
    delete Form1;
    Form1 = nullptr;
    return 0;
}
