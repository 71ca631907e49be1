#include "external_midi_port.h"

#include <rtmidi/RtMidi.h>

#include <iostream>
#include <sstream>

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

std::vector<RtMidi::Api> OutputApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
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

class ExternalMidiPort final : public MidiPort {
public:
    explicit ExternalMidiPort(std::unique_ptr<RtMidiOut> client) : client_(std::move(client)) {}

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
        try {
            client_->sendMessage(bytes, length);
        } catch (const RtMidiError&) {
            // A port that has gone away is silence, like a missing device.
        }
    }

private:
    std::unique_ptr<RtMidiOut> client_;
};

}  // namespace

std::vector<std::string> ListMidiOutputPorts()
{
    std::vector<std::string> names;
    for (const RtMidi::Api api : OutputApis()) {
        const auto client = OpenClient(api);
        if (!client)
            continue;
        QuietCerr quiet;
        const unsigned int count = client->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            std::string name = client->getPortName(i);
            if (!name.empty())
                names.push_back(std::move(name));
        }
    }
    return names;
}

std::unique_ptr<MidiPort> OpenExternalMidiPort(const std::string& nameContains)
{
    for (const RtMidi::Api api : OutputApis()) {
        auto client = OpenClient(api);
        if (!client)
            continue;
        QuietCerr quiet;
        const unsigned int count = client->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            if (client->getPortName(i).find(nameContains) == std::string::npos)
                continue;
            client->openPort(i, ClientName);
            if (client->isPortOpen())
                return std::make_unique<ExternalMidiPort>(std::move(client));
            return nullptr;
        }
    }
    return nullptr;
}

MidiPortFactory ExternalMidiPortFactory(std::string nameContains)
{
    return [nameContains = std::move(nameContains)] { return OpenExternalMidiPort(nameContains); };
}
