// Holds a MIDI input port on the running JACK server, as a synthesizer would, for the program to
// find among its output ports. Prints "ready" once the port is there and keeps it until killed.
// While it runs it prints "note-ons N" whenever the number of note-ons that reached the port has
// grown, and "playback connected" once some client plays into the server's first playback port.
// Usage: jack_midi_port_holder CLIENT-NAME PORT-NAME

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

jack_port_t* port = nullptr;
std::atomic<long> noteOns{0};

int Process(jack_nframes_t frames, void*)
{
    void* buffer = jack_port_get_buffer(port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size == 3 && (event.buffer[0] & 0xF0) == 0x90 &&
            event.buffer[2] != 0)
            noteOns.fetch_add(1);
    }
    return 0;
}

}  // namespace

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
    port = jack_port_register(client, argv[2], JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port == nullptr || jack_set_process_callback(client, Process, nullptr) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "%s: the JACK server refused the port\n", argv[0]);
        return 1;
    }
    // Ends the holder with its server, as a synthesizer's port goes with it.
    jack_on_shutdown(
        client, [](void*) { std::_Exit(0); }, nullptr);
    std::puts("ready");
    std::fflush(stdout);
    long told = 0;
    bool playbackTold = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (const long now = noteOns.load(); now != told) {
            told = now;
            std::printf("note-ons %ld\n", now);
            std::fflush(stdout);
        }
        if (!playbackTold) {
            jack_port_t* playback = jack_port_by_name(client, "system:playback_1");
            const char** connections = playback != nullptr ? jack_port_get_all_connections(client, playback) : nullptr;
            if (connections != nullptr) {
                jack_free(connections);
                playbackTold = true;
                std::puts("playback connected");
                std::fflush(stdout);
            }
        }
    }
}
