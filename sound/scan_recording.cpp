/*
 * Records the scan-line playback of one row against a virtual millisecond clock, encodes timed
 * channel messages as a format-0 Standard MIDI File, checks a SoundFont path and renders such a
 * file to WAV with FluidSynth. RecordScanRow saves SoundState through a SoundStateRestorer,
 * registers a recording port whose clock is a local counter, and plays the row with a host whose
 * Sleep only advances that counter. EncodeStandardMidiFile accepts the messages the recording
 * returns. RenderMidiToWav takes the encoded bytes and a SoundFont path, and SoundFontProblem can
 * check that path beforehand.
 */
#include "scan_recording.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hit_notes.h"
#include "image_sink.h"
#include "midi_devices.h"
#include "sound_state.h"
#include "synth_port.h"

namespace {

// Puts SoundState and the factory of its device back however the recording ends.
class SoundStateRestorer {
public:
    // Copies SoundState and the factory for its device before RecordScanRow changes either.
    SoundStateRestorer() : state_(SoundState), factory_(MidiDeviceFactory(SoundState.MidiDevice)) {}
    ~SoundStateRestorer()
    {
        // The port open at this point is the recording port, and it is deleted here. The saved
        // state copied back below holds the previous MidiOut pointer, so without this delete the
        // recording port would be lost.
        delete SoundState.MidiOut;
        SetMidiDevice(state_.MidiDevice, factory_);
        SoundState = state_;
    }
    SoundStateRestorer(const SoundStateRestorer&) = delete;
    SoundStateRestorer& operator=(const SoundStateRestorer&) = delete;

private:
    // A full copy, including the MidiOut pointer of the port that was open before the recording.
    const TSoundState state_;
    const MidiPortFactory factory_;
};

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Writes the low `bytes` bytes of `value`, most significant first. For example, 6 with 4 bytes
// gives 00 00 00 06.
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// Writes a MIDI variable-length quantity: 7-bit groups, most significant first, with bit 7 set on
// every group but the last. For example, 200 gives the groups 0x48 and 0x01 and is written as 0x81
// 0x48. Four groups hold at most LargestDelta, and the encoder rejects any larger delta before
// calling this.
void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

constexpr std::uint16_t TicksPerQuarter = 1000;
constexpr std::uint32_t MicrosecondsPerQuarter = 1'000'000;  // with 1000 ticks: 1 tick = 1 ms
// This is 2^28 - 1 ms, about 74.5 hours between two messages.
constexpr std::int64_t LargestDelta = 0x0FFFFFFF;             // four bytes of variable length

}  // namespace

std::vector<TimedMidiMessage> RecordScanRow(std::int32_t row, std::int32_t delayMs, std::int32_t instrument,
                                            bool sustain)
{
    // Declared first, so it is destroyed last, after the returned vector has already been built
    // from the recorder.
    SoundStateRestorer restorer;
    // The only time source of the recording. The port's clock reads it and host.Sleep advances it,
    // so the recording runs as fast as the processor allows.
    std::int64_t clockMs = 0;
    RecordingMidiPort* recorder = nullptr;
    // `recorder` stays null unless this factory is called, in which case the function returns no
    // messages.
    SetMidiDevice(SoundState.MidiDevice, [&] {
        auto port = std::make_unique<RecordingMidiPort>([&clockMs] { return clockMs; });
        recorder = port.get();
        return std::unique_ptr<MidiPort>(std::move(port));
    });

    const std::int32_t device = SoundState.MidiDevice;
    // Clears the note memory, probe note, playback count and stop request so the playback starts
    // as it would at start-up. Only the device number is carried over.
    SoundState = TSoundState{};
    SoundState.MidiDevice = device;
    SoundState.Instrument = instrument;
    SoundState.ScanDelay = delayMs;
    SoundState.Sustain = sustain;
    SoundState.ScanRow = row;
    // Sends the start-up program change while clockMs is still 0.
    OpenMidiOutput();

    // The cursor and the final repaint need a surface; nobody looks at it.
    auto picture = std::make_unique<ImageSink>();
    // No messages are pumped, and each wait adds its delay to the clock. With a delay of 130 ms,
    // for example, successive columns are stamped 0, 130, 260 and so on.
    ScanHost host;
    host.Picture = picture.get();
    host.ProcessMessages = [] {};
    host.Sleep = [&clockMs](std::int32_t milliseconds) { clockMs += std::max(milliseconds, 0); };
    PlayScanRow(host);
    // This is evaluated before the restorer deletes the recording port.
    return recorder != nullptr ? recorder->Messages() : std::vector<TimedMidiMessage>{};
}

// The track is built first because the MTrk header needs its byte length.
bool EncodeStandardMidiFile(const std::vector<TimedMidiMessage>& messages, std::string& file, std::string& error)
{
    std::vector<std::uint8_t> track;
    // Tempo: a quarter note of one second, so that one tick of the 1000 per quarter is 1 ms.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    AppendBigEndian(track, MicrosecondsPerQuarter, 3);
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const TimedMidiMessage& message = messages[i];
        // Unpacks the little-endian packing of SendShortMessage, with the status in the lowest
        // byte.
        const std::uint8_t bytes[3] = {std::uint8_t(message.packed), std::uint8_t(message.packed >> 8),
                                       std::uint8_t(message.packed >> 16)};
        const std::size_t length = ShortMessageLength(bytes[0]);
        const std::string which = "message " + std::to_string(i + 1) + " of " + std::to_string(messages.size());
        // Deltas must not be negative and must fit in four variable-length bytes. `previous`
        // starts at 0, so times 0, 130 and 260 give the deltas 0, 130 and 130.
        if (message.timeMs < previous || message.timeMs - previous > LargestDelta) {
            error = which + " is at " + std::to_string(message.timeMs) +
                    " ms, after " + std::to_string(previous) + " ms";
            return false;
        }
        // A length of 0 is treated as not a channel message. A data byte above 0x7F would read as
        // a status byte. For two-byte messages such as program changes, byte 2 (the velocity 100
        // left in it) is neither checked nor written.
        if (length == 0 || bytes[1] > 0x7F || (length == 3 && bytes[2] > 0x7F)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(message.packed));
            error = which + " (" + hex + ") is not a MIDI channel message";
            return false;
        }
        // Every event is written with its full status byte, with no running status.
        AppendVariableLength(track, std::uint32_t(message.timeMs - previous));
        track.insert(track.end(), bytes, bytes + length);
        previous = message.timeMs;
    }
    // The end-of-track meta event closes the track.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> bytes = {'M', 'T', 'h', 'd'};
    // The header chunk's length is always 6.
    AppendBigEndian(bytes, 6, 4);
    AppendBigEndian(bytes, 0, 2);  // format 0
    AppendBigEndian(bytes, 1, 2);  // one track
    AppendBigEndian(bytes, TicksPerQuarter, 2);
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
    AppendBigEndian(bytes, std::uint32_t(track.size()), 4);
    bytes.insert(bytes.end(), track.begin(), track.end());
    // The string holds the file's binary bytes.
    file.assign(bytes.begin(), bytes.end());
    return true;
}

std::string SoundFontProblem(const std::string& path)
{
    if (path.empty())
        return "no General MIDI SoundFont found (install one, e.g. the fluid-soundfont-gm package)";
    struct stat status {};
    // stat separates a missing path from an unreadable one, and errno comes from stat.
    if (stat(path.c_str(), &status) != 0)
        return "cannot read the SoundFont " + Quoted(path) + ": " + std::strerror(errno);
    // For a directory, `access` may succeed and leave errno unrelated, so EISDIR is reported
    // instead.
    if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0)
        return "cannot read the SoundFont " + Quoted(path) + ": " +
               std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno);
    FluidErrorCapture fluidErrors;
    if (!fluid_is_soundfont(path.c_str()))
        return Quoted(path) + " is not a SoundFont";
    return {};
}

bool RenderMidiToWav(std::string_view midiFile, const std::string& soundFont, const std::string& wavPath,
                     std::string& error)
{
    FluidErrorCapture fluidErrors;
    const auto fail = [&](const std::string& what) {
        error = what;
        if (!fluidErrors.Text().empty())
            error += " (" + fluidErrors.Text() + ")";
        return false;
    };
    // 14 bytes is the size of an MThd chunk: 4 for the tag, 4 for the length and 6 for the data.
    if (midiFile.size() < 14 || midiFile.substr(0, 4) != "MThd")
        return fail("the playback is not a Standard MIDI File");

    using Settings = std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)>;
    using Synth = std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)>;
    using Player = std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)>;
    using Renderer = std::unique_ptr<fluid_file_renderer_t, decltype(&delete_fluid_file_renderer)>;

    // Each object is freed on every early return. Destruction runs in reverse order, so the
    // renderer goes first, then the player, the synth and the settings, each before what it was
    // made from.
    const Settings settings(new_fluid_settings(), delete_fluid_settings);
    if (!settings)
        return fail("FluidSynth cannot start");
    if (fluid_settings_setstr(settings.get(), "audio.file.name", wavPath.c_str()) != FLUID_OK ||
        fluid_settings_setstr(settings.get(), "audio.file.type", "wav") != FLUID_OK ||
        fluid_settings_setstr(settings.get(), "audio.file.format", "s16") != FLUID_OK)
        return fail("this FluidSynth cannot write WAV files");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings.get(), "synth.audio-channels", 1);  // one stereo pair
    // The player must follow the rendered samples, not the wall clock, or a file rendered faster
    // than real time would lose its rhythm.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);

    const Synth synth(new_fluid_synth(settings.get()), delete_fluid_synth);
    if (!synth)
        return fail("FluidSynth cannot start");
    // The final 1 resets the presets to the new font.
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return fail("cannot load the SoundFont " + Quoted(soundFont));
    const Player player(new_fluid_player(synth.get()), delete_fluid_player);
    if (!player || fluid_player_add_mem(player.get(), midiFile.data(), midiFile.size()) != FLUID_OK)
        return fail("FluidSynth cannot take the playback");
    Renderer renderer(new_fluid_file_renderer(synth.get()), delete_fluid_file_renderer);
    if (!renderer)
        return fail("FluidSynth cannot create the file");
    if (fluid_player_play(player.get()) != FLUID_OK)
        return fail("FluidSynth cannot play the playback");
    // After the last event the player waits for the notes to die away before it reports the end;
    // a note that is never switched off would keep it waiting for ever, so the tail is cut at
    // two seconds.
    int periodFrames = 64;
    fluid_settings_getint(settings.get(), "audio.period-size", &periodFrames);
    // For example, a 64-frame period gives 88200 / 64 = 1378 blocks, about two seconds. std::max
    // keeps a zero period from dividing by zero.
    const int tailBlocks = 2 * 44100 / std::max(periodFrames, 1);
    int blocksAfterEnd = 0;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        // Each call renders one period into the file.
        if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
            return fail("FluidSynth failed to write the file");
        const int totalTicks = fluid_player_get_total_ticks(player.get());
        // A total of 0 ticks is treated as unknown, so the tail count starts only once the player
        // reports the file's length and has reached it.
        if (totalTicks > 0 && fluid_player_get_current_tick(player.get()) >= totalTicks &&
            ++blocksAfterEnd > tailBlocks)
            break;
    }
    // The player is stopped and joined before the renderer is closed.
    fluid_player_stop(player.get());
    fluid_player_join(player.get());
    renderer.reset();  // closes the file
    return true;
}
