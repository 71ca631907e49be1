/*
 * Records the bands playback, sorts its messages into one track per band by their channel, and
 * encodes those tracks as a format-1 file.
 */
#include "picture_midi.h"

#include <vector>

#include "midi_file.h"
#include "picture_bands.h"
#include "scan_recorder.h"

bool PictureAsStandardMidiFile(const TChaosModel& model, std::int32_t bands, const SoundSettings& settings,
                               std::string& midi, std::string& error)
{
    if (bands < MinBands || bands > MaxBands) {
        error = "the picture is played in " + std::to_string(MinBands) + " to " + std::to_string(MaxBands) +
                " bands, not " + std::to_string(bands);
        return false;
    }
    auto tracks = std::vector<std::vector<TimedMidiMessage>>(static_cast<std::size_t>(bands));
    for (const TimedMidiMessage& message : RecordBands(model, bands, settings)) {
        const std::int32_t channel = std::int32_t(message.Packed & 0x0F);
        // Undoes BandChannel: channels 0 to 8 go to tracks 0 to 8, and channels 10 to 15 go to
        // tracks 9 to 14, so channel 12 lands in track 11.
        tracks[std::size_t(channel < 9 ? channel : channel - 1)].push_back(message);
    }
    return EncodeMultitrackMidiFile(tracks, midi, error);
}
