#pragma once
// The system's default output through PortAudio.

#include <memory>

#include "audio_stream.h"

std::unique_ptr<AudioDevice> PortAudioDefaultOutput();
