/*
 * Turns a row's recorded playback into Standard MIDI File bytes by handing RecordScanRow's
 * messages to the file encoder.
 */
#include "row_export.h"

#include "midi_file.h"
#include "scan_recorder.h"

bool RowAsStandardMidiFile(const TChaosModel& model, std::int32_t row, const SoundSettings& settings, std::string& midi,
                           std::string& error)
{
    return EncodeStandardMidiFile(RecordScanRow(model, row, settings), midi, error);
}
