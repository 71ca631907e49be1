/*
 * Sets FluidSynth's log routing once: panics and errors reach OnFluidError, which appends them to
 * the calling thread's innermost FluidErrorCapture or prints them to stderr, while lower levels
 * are dropped. Captures nest per thread, each restoring the one it replaced.
 */
#include "fluid_log.h"

#include <fluidsynth.h>

#include <cstdio>
#include <mutex>

namespace {

thread_local FluidErrorCapture* currentCapture = nullptr;

void OnFluidError(int level, const char* message, void*)
{
    // Panics and errors both pass, since FLUID_PANIC is below FLUID_ERR.
    if (level <= FLUID_ERR && currentCapture != nullptr)
        AppendFluidError(message);
    else
        std::fprintf(stderr, "fluidsynth: %s\n", message);
}

}  // namespace

void AppendFluidError(const char* message)
{
    std::string& text = currentCapture->text_;
    // Only the first message of a capture fills first_.
    if (text.empty())
        currentCapture->first_ = message;
    if (!text.empty())
        text += "; ";
    text += message;
}

FluidErrorCapture::FluidErrorCapture() : outer_(currentCapture)
{
    QuietFluidSynthLog();
    currentCapture = this;
}

FluidErrorCapture::~FluidErrorCapture()
{
    // Restores the enclosing capture, so captures must end in reverse order.
    currentCapture = outer_;
}

void QuietFluidSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, OnFluidError, nullptr);
        fluid_set_log_function(FLUID_ERR, OnFluidError, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}
