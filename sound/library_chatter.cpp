#include "library_chatter.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Signatures of snd_lib_error_handler_t and of JACK's error and info printers. The functions are
// looked up at run time so that this program does not link ALSA or JACK itself: it only quiets
// them when PortAudio or RtMidi has brought them into the process.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
using JackPrinter = void (*)(const char* message);
using SetJackPrinter = void (*)(JackPrinter);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// GLib's GLogFunc and g_log_set_default_handler, looked up at run time as above (FluidSynth
// brings GLib in).
using GlibLogFunction = void (*)(const char* domain, int level, const char* message, void* data);
using SetGlibDefaultHandler = GlibLogFunction (*)(GlibLogFunction handler, void* data);

void IgnoreGlibMessage(const char*, int, const char*, void*) {}

std::mutex glibMutex;
int glibQuieters = 0;                        // guarded by glibMutex
GlibLogFunction savedGlibHandler = nullptr;  // guarded by glibMutex

SetGlibDefaultHandler GlibSetter()
{
    return reinterpret_cast<SetGlibDefaultHandler>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler"));
}

}  // namespace

void SilenceAudioLibraryChatter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
            set(IgnoreAlsaError);
        for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
            if (auto set = reinterpret_cast<SetJackPrinter>(dlsym(RTLD_DEFAULT, name)))
                set(IgnoreJackMessage);
        }
    });
}

QuietGlibMessages::QuietGlibMessages()
{
    std::lock_guard lock(glibMutex);
    if (glibQuieters++ == 0) {
        if (const SetGlibDefaultHandler set = GlibSetter())
            savedGlibHandler = set(IgnoreGlibMessage, nullptr);
    }
}

QuietGlibMessages::~QuietGlibMessages()
{
    std::lock_guard lock(glibMutex);
    if (--glibQuieters == 0 && savedGlibHandler != nullptr) {
        if (const SetGlibDefaultHandler set = GlibSetter())
            set(savedGlibHandler, nullptr);
    }
}
