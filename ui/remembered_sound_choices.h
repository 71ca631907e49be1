#pragma once
// The sound choices of this machine, remembered between runs: the output, the built-in
// synthesizer's SoundFont and its volume. Explorations do not carry them; another machine has
// other ports and files.

#include <cstdint>
#include <cstdio>
#include <string>

#include "output_choice.h"

class SoundSystem;

void RememberMidiOutput(const MidiOutputChoice& choice);
void RememberSoundFont(const std::string& path);
void RememberSynthVolume(std::int32_t step);

// At start-up, before the output is opened: the remembered SoundFont and volume, and the
// remembered output unless `outputChosen` (--midi-port) decided it already. What is gone since
// (a port, a file) is left for the built-in synthesizer's defaults, with one line on `errors`.
void RestoreSoundChoices(SoundSystem& sound, bool outputChosen, std::FILE* errors);
