#include "midi_devices.h"

#include <map>
#include <mutex>

#include "synth_port.h"

namespace {

std::unique_ptr<MidiPort> OpenNothing()
{
    return nullptr;
}

MidiPortFactory BuiltInFactory(std::int32_t deviceNumber)
{
    return deviceNumber == 0 ? OpenSynthesizerPort : OpenNothing;
}

// Devices whose factory has been replaced. Reached through a function so that it exists before
// any other unit's start-up code can call SetMidiDevice, and deliberately never destroyed: a
// port may still be opened while other static objects are torn down at exit.
std::map<std::int32_t, MidiPortFactory>& Overrides()
{
    static auto* overrides = new std::map<std::int32_t, MidiPortFactory>;
    return *overrides;
}

std::mutex& OverridesMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

}  // namespace

void SetMidiDevice(std::int32_t deviceNumber, MidiPortFactory factory)
{
    std::lock_guard lock(OverridesMutex());
    if (factory)
        Overrides()[deviceNumber] = std::move(factory);
    else
        Overrides().erase(deviceNumber);
}

MidiPortFactory MidiDeviceFactory(std::int32_t deviceNumber)
{
    std::lock_guard lock(OverridesMutex());
    const auto found = Overrides().find(deviceNumber);
    return found != Overrides().end() ? found->second : BuiltInFactory(deviceNumber);
}

void MidiOutOpen(MidiPort** port, std::int32_t deviceNumber)
{
    if (port == nullptr)
        return;
    std::unique_ptr<MidiPort> opened;
    try {
        opened = MidiDeviceFactory(deviceNumber)();
    } catch (...) {
        // A device that fails to open is a device that is not there; the program runs on silently.
        opened = nullptr;
    }
    *port = opened.release();
}
