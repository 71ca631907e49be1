#pragma once
// FluidSynth's messages: errors go to whoever asked to hear them on the calling thread, or to
// standard error; the chatter below errors goes nowhere.

#include <string>

// Adds one FluidSynth error to the calling thread's FluidErrorCapture, which must exist.
void AppendFluidError(const char* message);

// FluidSynth reports its errors through a process-wide log function. While an instance of this is
// alive on a thread, the errors of that thread are collected here instead of being printed.
class FluidErrorCapture {
public:
    FluidErrorCapture();
    ~FluidErrorCapture();
    FluidErrorCapture(const FluidErrorCapture&) = delete;
    FluidErrorCapture& operator=(const FluidErrorCapture&) = delete;
    // The messages so far, joined by "; ".
    const std::string& Text() const { return text_; }
    // The first of them: what went wrong first, before the consequences.
    const std::string& First() const { return first_; }

private:
    friend void AppendFluidError(const char* message);
    std::string text_;
    std::string first_;
    FluidErrorCapture* outer_;
};

// Routes FluidSynth's messages: errors to the capture of the calling thread or stderr, chatter
// below errors nowhere. Idempotent.
void QuietFluidSynthLog();
