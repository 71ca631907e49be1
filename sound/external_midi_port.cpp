#include "external_midi_port.h"

#include <dlfcn.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "jack_server_watch.h"
#include "library_chatter.h"

namespace {

constexpr const char* ClientName = "Chaos Game Explorer";

void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

// RtMidi prints its warnings (say, "JACK server not running?") to std::cerr from inside its
// constructors, before an error callback can be installed. A missing MIDI system is normal here.
class QuietCerr {
public:
    QuietCerr() : saved_(std::cerr.rdbuf(sink_.rdbuf())) {}
    ~QuietCerr() { std::cerr.rdbuf(saved_); }
    QuietCerr(const QuietCerr&) = delete;
    QuietCerr& operator=(const QuietCerr&) = delete;

private:
    std::ostringstream sink_;
    std::streambuf* saved_;
};

// Whether a JACK server is there to talk to. RtMidi's JACK client loses two buffers every time it
// tries to reach a server that is not running, and it tries on every query, so JACK is asked
// directly, once. libjack is already in the process (RtMidi links it); it is looked up at run time
// so that this program does not link it itself.
bool JackServerRuns()
{
    static const bool runs = [] {
        using Open = void* (*)(const char* name, int options, int* status, ...);
        using Close = int (*)(void* client);
        const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "jack_client_open"));
        const auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "jack_client_close"));
        if (open == nullptr || close == nullptr)
            return false;
        SilenceAudioLibraryChatter();
        constexpr int JackNoStartServer = 0x01;
        int status = 0;
        void* client = open("Chaos Game Explorer probe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        close(client);
        return true;
    }();
    return runs;
}

std::vector<RtMidi::Api> OutputApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        if (api == RtMidi::UNIX_JACK && !JackServerRuns())
            continue;
        for (const RtMidi::Api have : compiled) {
            if (have == api)
                apis.push_back(api);
        }
    }
    return apis;
}

std::unique_ptr<RtMidiOut> OpenClient(RtMidi::Api api)
{
    SilenceAudioLibraryChatter();
    QuietCerr quiet;
    try {
        auto client = std::make_unique<RtMidiOut>(api, ClientName);
        client->setErrorCallback(IgnoreRtMidiError);
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// One client per MIDI system to look at its ports, made on first use and kept (the lists it gives
// are live). Null for a system that is not there.
RtMidiOut* PortLister(RtMidi::Api api)
{
    static auto* mutex = new std::mutex;
    static auto* listers = new std::map<RtMidi::Api, RtMidiOut*>;
    std::lock_guard lock(*mutex);
    const auto found = listers->find(api);
    if (found != listers->end())
        return found->second;
    return (*listers)[api] = OpenClient(api).release();
}

// Closing a JACK client whose server has gone would wait for the server's answer, so such a client
// is kept, unclosed, for the rest of the process; kept here, it is not a leak.
void KeepUnclosed(std::unique_ptr<RtMidiOut> client)
{
    static auto* mutex = new std::mutex;
    static auto* kept = new std::vector<RtMidiOut*>;
    std::lock_guard lock(*mutex);
    kept->push_back(client.release());
}

// Opens the output port called `name` on a client of its own, which lives as long as the port.
// Null when there is no such port now.
std::unique_ptr<RtMidiOut> OpenPortNamed(RtMidi::Api api, const std::string& name)
{
    QuietCerr quiet;
    auto client = OpenClient(api);
    if (!client)
        return nullptr;
    // Port numbers are per client; look the name up again in case the list has changed.
    const unsigned int ownCount = client->getPortCount();
    for (unsigned int own = 0; own < ownCount; ++own) {
        if (client->getPortName(own) != name)
            continue;
        client->openPort(own, ClientName);
        if (client->isPortOpen())
            return client;
        break;
    }
    return nullptr;
}

class ExternalMidiPort final : public MidiPort {
public:
    ExternalMidiPort(std::unique_ptr<RtMidiOut> client, RtMidi::Api api, std::string name, std::uint64_t jackConnection)
        : client_(std::move(client)), api_(api), name_(std::move(name)), jackConnection_(jackConnection)
    {}

    ~ExternalMidiPort() override
    {
        if (Lost())
            KeepUnclosed(std::move(client_));
    }

    void Send(std::uint32_t packedMessage) override
    {
        const unsigned char bytes[3] = {
            static_cast<unsigned char>(packedMessage),
            static_cast<unsigned char>(packedMessage >> 8),
            static_cast<unsigned char>(packedMessage >> 16),
        };
        const std::size_t length = ShortMessageLength(bytes[0]);
        if (length == 0)
            return;
        if (Lost() && !Reopen())
            return;
        try {
            client_->sendMessage(bytes, length);
        } catch (const RtMidiError&) {
            // A port that has gone away is silence, like a missing device.
        }
    }

private:
    bool Lost() const { return api_ == RtMidi::UNIX_JACK && JackServerLost(jackConnection_); }

    // A JACK port whose server has gone is silence, and the port is looked for again, at most once
    // a second, on a server that has come back.
    bool Reopen()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastAttempt_ < std::chrono::seconds(1))
            return false;
        lastAttempt_ = now;
        const std::uint64_t connection = WatchJackServer();
        if (connection == 0)
            return false;
        std::unique_ptr<RtMidiOut> client = OpenPortNamed(api_, name_);
        if (client == nullptr)
            return false;
        KeepUnclosed(std::move(client_));  // its server has gone
        client_ = std::move(client);
        jackConnection_ = connection;
        return true;
    }

    std::unique_ptr<RtMidiOut> client_;
    const RtMidi::Api api_;
    const std::string name_;
    std::uint64_t jackConnection_;  // JACK ports: the server connection the port was opened on
    std::chrono::steady_clock::time_point lastAttempt_{};
};

struct OutputPortName {
    RtMidi::Api Api;
    std::string Name;
};

// Every output port of every API we speak, in the order of OutputApis().
std::vector<OutputPortName> OutputPortNames()
{
    std::vector<OutputPortName> ports;
    for (const RtMidi::Api api : OutputApis()) {
        RtMidiOut* lister = PortLister(api);
        if (lister == nullptr)
            continue;
        QuietCerr quiet;
        const unsigned int count = lister->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            std::string name = lister->getPortName(i);
            if (!name.empty())
                ports.push_back({api, std::move(name)});
        }
    }
    return ports;
}

// Opens the first port, in the order of OutputPortNames, whose name `wanted` accepts.
std::unique_ptr<MidiPort> OpenFirstPort(const std::function<bool(const std::string&)>& wanted)
{
    for (const OutputPortName& port : OutputPortNames()) {
        if (!wanted(port.Name))
            continue;
        // Watched before the port is opened, so that a server lost in between is seen.
        const std::uint64_t jackConnection = port.Api == RtMidi::UNIX_JACK ? WatchJackServer() : 0;
        std::unique_ptr<RtMidiOut> client = OpenPortNamed(port.Api, port.Name);
        if (client == nullptr)
            return nullptr;
        return std::make_unique<ExternalMidiPort>(std::move(client), port.Api, port.Name, jackConnection);
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> ListMidiOutputPorts()
{
    std::vector<std::string> names;
    for (OutputPortName& port : OutputPortNames())
        names.push_back(std::move(port.Name));
    return names;
}

bool MidiSystemFound()
{
    for (const RtMidi::Api api : OutputApis()) {
        if (PortLister(api) != nullptr)
            return true;
    }
    return false;
}

bool MidiPortNameMatches(const std::string& name, const std::string& part)
{
    // ASCII only, by hand: std::tolower follows the locale, which Qt sets from the environment.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto found = std::search(name.begin(), name.end(), part.begin(), part.end(),
                                   [&](char a, char b) { return fold(a) == fold(b); });
    return part.empty() || found != name.end();
}

std::unique_ptr<MidiPort> OpenExternalMidiPort(const std::string& nameContains)
{
    return OpenFirstPort([&](const std::string& name) { return MidiPortNameMatches(name, nameContains); });
}

std::unique_ptr<MidiPort> OpenExternalMidiPortNamed(const std::string& name)
{
    return OpenFirstPort([&](const std::string& listed) { return listed == name; });
}

MidiPortFactory ExternalMidiPortFactory(std::string nameContains)
{
    return [nameContains = std::move(nameContains)] { return OpenExternalMidiPort(nameContains); };
}
