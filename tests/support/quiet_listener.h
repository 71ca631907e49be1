#pragma once
// A sweep listener for tests that look only at the model.

#include <cstdint>

#include "sweep.h"

namespace test_support {

class QuietListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

}  // namespace test_support
