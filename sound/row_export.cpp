#include "row_export.h"

#include <memory>

#include "midi_file.h"
#include "scan_recorder.h"

bool RowAsStandardMidiFile(const TChaosModel& model, std::int32_t row, std::int32_t delayMs, std::int32_t instrument,
                           bool sustain, std::string& midi, std::string& error, const PitchMapping& pitch)
{
    // A playback leaves the playback scheme in its model; the copy takes it. On the heap: the
    // grid is a megabyte.
    auto scratch = std::make_unique<TChaosModel>(model);
    const auto messages = RecordScanRow(*scratch, row, delayMs, instrument, sustain, pitch);
    return EncodeStandardMidiFile(messages, midi, error);
}
