#pragma once
// The General MIDI SoundFont that scripts/install-deps installs (timgm6mb-soundfont). Tests that
// render audio need it and fail, naming it, when it is missing: a silent skip would hide that the
// sound was never checked.

#include <gtest/gtest.h>

#include <filesystem>

namespace test_support {

inline constexpr const char* DebianDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

#define REQUIRE_SOUNDFONT()                                                                                            \
    ASSERT_TRUE(std::filesystem::exists(::test_support::DebianDefaultSoundFont))                                       \
        << ::test_support::DebianDefaultSoundFont << " is missing: run scripts/install-deps"

}  // namespace test_support
