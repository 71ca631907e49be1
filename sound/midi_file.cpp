/*
 * Builds Standard MIDI Files in memory. EncodeFile writes the header chunk (format, track count,
 * 1000 ticks per quarter) and then one track chunk per track. EncodeTrack fills each track: it
 * checks every message, then writes the tempo, the delta-timed messages and the end of the track.
 * The first failing track stops the whole file and leaves `file` as it was. The two public
 * functions only choose format 0 or 1, and the multitrack one checks the track count first.
 */
#include "midi_file.h"

#include <cstdio>

#include "midi_port.h"

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    // Most significant byte first: with bytes = 3 and value 1,000,000 (0x0F4240) the shifts 16, 8
    // and 0 give 0x0F, 0x42, 0x40. Any bits above `bytes` bytes are dropped.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void AppendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Seven-bit groups are gathered low first and written high first, with the continuation bit on
    // all but the last: 200 gives groups 0x48 and 0x01, written as 0x81 0x48. Callers keep values
    // within 28 bits, so four groups always suffice.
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
constexpr std::int64_t LargestDelta = 0x0FFFFFFF;            // four bytes of variable length

// The track chunk's content: the tempo, each message at its time, the end of the track.
bool EncodeTrack(const std::vector<TimedMidiMessage>& messages, std::vector<std::uint8_t>& track, std::string& error)
{
    // Tempo: a quarter note of one second, so that one tick of the 1000 per quarter is 1 ms.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    AppendBigEndian(track, MicrosecondsPerQuarter, 3);
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const TimedMidiMessage& message = messages[i];
        // The status is in the low byte and the data bytes above it: packed 0x00643C90 gives 0x90,
        // 0x3C, 0x64.
        const std::uint8_t bytes[3] = {std::uint8_t(message.Packed), std::uint8_t(message.Packed >> 8),
                                       std::uint8_t(message.Packed >> 16)};
        const std::size_t length = ShortMessageLength(bytes[0]);
        const std::string which = "message " + std::to_string(i + 1) + " of " + std::to_string(messages.size());
        // Times may repeat (delta 0) but never go back, and each gap must fit the four-byte
        // variable length that LargestDelta allows.
        if (message.TimeMs < previous || message.TimeMs - previous > LargestDelta) {
            error =
                which + " is at " + std::to_string(message.TimeMs) + " ms, after " + std::to_string(previous) + " ms";
            return false;
        }
        // A two-byte message's third byte is not checked, because it is never written.
        if (length == 0 || bytes[1] > 0x7F || (length == 3 && bytes[2] > 0x7F)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(message.Packed));
            error = which + " (" + hex + ") is not a MIDI channel message";
            return false;
        }
        // Because a tick is a millisecond, the gap in ms is the delta in ticks.
        AppendVariableLength(track, std::uint32_t(message.TimeMs - previous));
        track.insert(track.end(), bytes, bytes + length);
        previous = message.TimeMs;
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return true;
}

bool EncodeFile(std::uint16_t format, const std::vector<std::vector<TimedMidiMessage>>& tracks, std::string& file,
                std::string& error)
{
    std::vector<std::uint8_t> bytes = {'M', 'T', 'h', 'd'};
    // The header chunk's length is always 6.
    AppendBigEndian(bytes, 6, 4);
    AppendBigEndian(bytes, format, 2);
    AppendBigEndian(bytes, std::uint32_t(tracks.size()), 2);
    AppendBigEndian(bytes, TicksPerQuarter, 2);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        std::vector<std::uint8_t> track;
        if (!EncodeTrack(tracks[i], track, error)) {
            // The track number is added only for multitrack files, so a format-0 error names just
            // the message.
            if (tracks.size() > 1)
                error = "track " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
        AppendBigEndian(bytes, std::uint32_t(track.size()), 4);
        bytes.insert(bytes.end(), track.begin(), track.end());
    }
    // `file` is replaced only once every track has encoded.
    file.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

bool EncodeStandardMidiFile(const std::vector<TimedMidiMessage>& messages, std::string& file, std::string& error)
{
    return EncodeFile(0, {messages}, file, error);
}

bool EncodeMultitrackMidiFile(const std::vector<std::vector<TimedMidiMessage>>& tracks, std::string& file,
                              std::string& error)
{
    // 65535 is the most that the two-byte track count holds. An empty list is refused here, since
    // EncodeFile itself would write a file with no tracks.
    if (tracks.empty() || tracks.size() > 0xFFFF) {
        error = "a file holds 1 to 65535 tracks, not " + std::to_string(tracks.size());
        return false;
    }
    return EncodeFile(1, tracks, file, error);
}
