#pragma once
// Files the program reads (explorations, pictures, SoundFonts) are regular files. Anything else is
// refused at once: opening a FIFO waits until something writes to it, and a device may never end.

#include <string>

// A descriptor open for reading on the regular file `path`, or -1 with `problem` set to why not,
// as the end of a sentence: "it does not exist", "it is a FIFO, not a file", ... The check is
// made on what was opened, so a file swapped for a FIFO meanwhile is refused as well.
int OpenRegularFile(const std::string& path, std::string& problem);

// Empty when `path` is a regular file that can be read; otherwise why not, as above.
std::string RegularFileProblem(const std::string& path);
