#pragma once
// Whether the JACK server that our JACK MIDI ports were opened on is still there. RtMidi does not
// tell when its JACK client loses the server: its notes just vanish. A client of our own, with a
// shutdown callback, finds out for every port on that server.

#include <cstdint>

// Connects the watch to the running JACK server, unless it is connected to one that is still
// there. Returns the number of that connection (1 and up), or 0 when no JACK server runs.
std::uint64_t WatchJackServer();

// Whether the server of connection `connection` (from WatchJackServer) has shut down or gone.
bool JackServerLost(std::uint64_t connection);
