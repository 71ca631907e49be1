#pragma once
// The General MIDI SoundFont that scripts/install-deps installs (timgm6mb-soundfont). Tests that
// render audio need it and fail, naming it, when it is missing: a silent skip would hide that the
// sound was never checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

inline constexpr const char* DebianDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

#define REQUIRE_SOUNDFONT()                                                                                            \
    ASSERT_TRUE(std::filesystem::exists(::test_support::DebianDefaultSoundFont))                                       \
        << ::test_support::DebianDefaultSoundFont << " is missing: run scripts/install-deps"

// Copies of the test SoundFont that pass a look at its header and fail to load: one cut in half,
// one whose preset chunk ("pdta") is scrambled.
struct DamagedSoundFonts {
    std::string Truncated, Corrupt;
};

inline DamagedSoundFonts MakeDamagedSoundFonts(const std::filesystem::path& folder)
{
    std::ifstream in(DebianDefaultSoundFont, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DamagedSoundFonts made{(folder / "truncated.sf2").string(), (folder / "corrupt.sf2").string()};
    std::ofstream(made.Truncated, std::ios::binary).write(data.data(), std::streamsize(data.size() / 2));
    const std::size_t presets = data.find("pdta");
    for (std::size_t i = presets + 8; presets != std::string::npos && i < presets + 4008 && i < data.size(); ++i)
        data[i] = char(data[i] * 7 + 13);
    std::ofstream(made.Corrupt, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return made;
}

}  // namespace test_support
