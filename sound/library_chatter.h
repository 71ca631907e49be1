#pragma once
// On a machine without a sound card, ALSA and JACK print a screenful of errors while PortAudio and
// RtMidi look for devices. The program copes with a missing device silently, so it silences them.

// Replaces ALSA's and JACK's error printers with ones that print nothing. Safe to call often.
void SilenceAudioLibraryChatter();
