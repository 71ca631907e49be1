#pragma once
// Writing result files so that a failure never leaves a partial file behind.

#include <string>
#include <string_view>

// Checks before any long work that `path` can be created: its folder exists and is writable, and
// the path is not a folder. Returns an empty string or the reason.
std::string CannotWriteReason(const std::string& path);

// Writes `bytes` to a temporary file beside `path` and renames it into place. Returns an empty
// string or the reason it failed (the temporary file is removed then).
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);
