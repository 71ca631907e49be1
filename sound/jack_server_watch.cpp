#include "jack_server_watch.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "library_chatter.h"

namespace {

// libjack is in the process whenever RtMidi is; it is looked up at run time so that this program
// does not link it itself (see external_midi_port.cpp).
using Open = void* (*)(const char* name, int options, int* status, ...);
using ShutdownCallback = void (*)(void* argument);
using OnShutdown = void (*)(void* client, ShutdownCallback callback, void* argument);
using Activate = int (*)(void* client);

constexpr int JackNoStartServer = 0x01;

std::mutex watchMutex;
void* watchClient = nullptr;    // guarded by watchMutex
std::uint64_t connections = 0;  // guarded by watchMutex
// The highest connection whose server has gone. JACK calls the shutdown callback on its own thread.
std::atomic<std::uint64_t> lastLost{0};

void ServerGone(void* connection)
{
    lastLost.store(reinterpret_cast<std::uintptr_t>(connection));
}

}  // namespace

std::uint64_t WatchJackServer()
{
    std::lock_guard lock(watchMutex);
    if (watchClient != nullptr && !JackServerLost(connections))
        return connections;
    // A client whose server has gone is left as it is: closing it would wait for an answer from
    // the server that never comes.
    watchClient = nullptr;
    const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "jack_client_open"));
    const auto onShutdown = reinterpret_cast<OnShutdown>(dlsym(RTLD_DEFAULT, "jack_on_shutdown"));
    const auto activate = reinterpret_cast<Activate>(dlsym(RTLD_DEFAULT, "jack_activate"));
    if (open == nullptr || onShutdown == nullptr || activate == nullptr)
        return 0;
    SilenceAudioLibraryChatter();
    int status = 0;
    void* client = open("Chaos Game Explorer watch", JackNoStartServer, &status);
    if (client == nullptr)
        return 0;
    const std::uint64_t connection = connections + 1;
    onShutdown(client, ServerGone, reinterpret_cast<void*>(std::uintptr_t(connection)));
    if (activate(client) != 0)
        return 0;  // no longer usable, and not closed, as above
    watchClient = client;
    connections = connection;
    return connection;
}

bool JackServerLost(std::uint64_t connection)
{
    return connection == 0 || connection <= lastLost.load();
}
