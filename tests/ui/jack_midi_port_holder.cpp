// Holds a MIDI input port on the running JACK server, as a synthesizer would, for the program to
// find among its output ports. Prints "ready" once the port is there and keeps it until killed.
// Usage: jack_midi_port_holder CLIENT-NAME PORT-NAME

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CLIENT-NAME PORT-NAME\n", argv[0]);
        return 2;
    }
    // The server may still be starting; a busy machine can take seconds.
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < 300 && client == nullptr; ++attempt) {
        jack_status_t status{};
        client = jack_client_open(argv[1], JackNoStartServer, &status);
        if (client == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (client == nullptr) {
        std::fprintf(stderr, "%s: found no JACK server to hold a port on\n", argv[0]);
        return 1;
    }
    if (jack_port_register(client, argv[2], JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) == nullptr ||
        jack_activate(client) != 0) {
        std::fprintf(stderr, "%s: the JACK server refused the port\n", argv[0]);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}
