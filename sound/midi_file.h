#pragma once
// A playback as a Standard MIDI File.

#include <string>
#include <vector>

#include "recording_port.h"

// Encodes the messages as a format-0 Standard MIDI File: one track, 1000 ticks per quarter note
// at 60 bpm so that a tick is a millisecond, each message at its time, then the end of the
// track. False, with `error`, when the messages cannot be stored in one (times going backwards,
// a status that is no channel message, a data byte above 127).
bool EncodeStandardMidiFile(const std::vector<TimedMidiMessage>& messages, std::string& file, std::string& error);

// The same for several tracks played together: a format-1 file, each track as the format-0 file
// would hold it (its own tempo, its messages, its end). False, with `error` naming the track, as
// above, and for no track at all.
bool EncodeMultitrackMidiFile(const std::vector<std::vector<TimedMidiMessage>>& tracks, std::string& file,
                              std::string& error);
