#pragma once
// The sliders that set the model and the sound, in the positions they take. A setting is
// position / Divisor, one rounding of an exact quotient, so every value is the double nearest
// to a decimal on the slider's grid; the window, the renderer, saved explorations and the
// benchmarks all read the scales from here.

#include <cmath>
#include <cstdint>

struct SliderScale {
    std::int32_t Min;
    std::int32_t Max;
    std::int32_t Initial;
    std::int32_t TickFrequency;
    double Divisor;
    int Decimals;           // decimals of a setting's text: 2 for 0.50, 3 for 0.001
    const char* RangeText;  // the settings in words, for messages
};

inline constexpr SliderScale DistanceFromSlider{1, 200, 50, 10, 100.0, 2, "0.01 to 2.00 in steps of 0.01"};
inline constexpr SliderScale DistanceToSlider{1, 200, 50, 10, 100.0, 2, "0.01 to 2.00 in steps of 0.01"};
inline constexpr SliderScale DistanceStepSlider{1, 500, 1, 50, 1000.0, 3, "0.001 to 0.500 in steps of 0.001"};
inline constexpr SliderScale ColorMultiplierSlider{1, 1000, 1, 50, 1.0, 0, "1 to 1000"};
inline constexpr SliderScale MidiDelaySlider{10, 500, 130, 100, 1.0, 0, "10 to 500"};
inline constexpr SliderScale InstrumentSlider{0, 127, 32, 10, 1.0, 0, "0 to 127"};

constexpr double SliderSetting(const SliderScale& scale, std::int32_t position)
{
    return position / scale.Divisor;
}

// The position at which the slider holds `setting`, for a setting that lies on its grid.
inline std::int32_t SliderPosition(const SliderScale& scale, double setting)
{
    return static_cast<std::int32_t>(std::lround(setting * scale.Divisor));
}
