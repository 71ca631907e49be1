#pragma once
// Temporary files must not outlive a process that is interrupted: while a path is remembered
// here, SIGINT, SIGTERM, SIGHUP and SIGPIPE remove it before they take their usual effect.
// Signals that are ignored, or that someone else already handles, are left alone.

#include <signal.h>

#include <string>

// Remembers `path` for removal (up to 64 paths at a time; further ones are not removed).
void RemoveOnSignal(const std::string& path);

// Forgets `path` once it has been renamed or removed.
void ForgetOnSignal(const std::string& path);

// Holds those signals off for its lifetime, so that a file is never created without being
// remembered.
class SignalsHeldOff {
public:
    SignalsHeldOff();
    ~SignalsHeldOff();
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

private:
    sigset_t saved_;  // the caller's signal mask
};
