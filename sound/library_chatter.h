#pragma once
// On a machine without a sound card, ALSA and JACK print a screenful of errors while PortAudio and
// RtMidi look for devices. The program copes with a missing device silently, so it silences them.

// Replaces ALSA's and JACK's error printers with ones that print nothing. Safe to call often.
void SilenceAudioLibraryChatter();

// FluidSynth tries a SoundFont that its own reader refuses as a DLS file too, through libinstpatch,
// which prints GLib CRITICAL lines about a damaged file to standard error. While an instance of
// this lives (on any thread), GLib's messages go nowhere; FluidSynth's own errors say what is wrong.
class QuietGlibMessages {
public:
    QuietGlibMessages();
    ~QuietGlibMessages();
    QuietGlibMessages(const QuietGlibMessages&) = delete;
    QuietGlibMessages& operator=(const QuietGlibMessages&) = delete;
};
