#pragma once
// What the audio output needs from the library that plays its buffers. The program plays through
// PortAudio (portaudio_device.h); the tests stand in a stream that they drive themselves, one
// that stops calling back or one that calls back far faster than real time.

#include <cstdint>
#include <memory>
#include <span>

// The side of a stream that fills its buffers.
class AudioStreamClient {
public:
    virtual ~AudioStreamClient() = default;
    // The stream is about to start at this rate; no call to Fill comes before. On the thread that
    // opens the stream, for every rate tried.
    virtual void Starting(std::int32_t sampleRate) = 0;
    // Fills `frames` frames of interleaved stereo, on the stream's own thread, one call at a time.
    // False asks the stream to stop calling: it is then finished.
    virtual bool Fill(float* stereo, std::int32_t frames) = 0;
    // The library has finished the stream without being asked to (its server is gone, an error).
    // May be called on any thread, also while the stream is being closed.
    virtual void Finished() = 0;
};

// A running stream. Destroying it stops it: no call to the client is under way or follows.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual std::int32_t SampleRate() const = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens and starts a stereo stream of 32-bit floats on the default output, at the first of
    // `rates` that the output accepts, calling `client` until the stream is destroyed. Null when
    // there is no output or none of the rates works. Blocks while the output is probed. At most
    // one stream of a device is open: the previous one is destroyed before the next Open.
    virtual std::unique_ptr<AudioStream> Open(AudioStreamClient& client, std::span<const std::int32_t> rates) = 0;
};
