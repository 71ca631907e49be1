#include "random.h"

std::int32_t NextRandom(std::uint64_t& state)
{
    // Unsigned arithmetic wraps modulo 2^64, which is exactly the generator's modulus.
    state = state * RandomMultiplier + RandomIncrement;
    return static_cast<std::int32_t>((state >> 32) & 0x7FFFFFFFu);
}

std::int32_t RandomBelow(std::uint64_t& state, std::int32_t n)
{
    if (n == 0)
        return 0;
    return NextRandom(state) % n;
}

std::uint64_t RandomStateAfter(std::uint64_t state, std::uint64_t steps)
{
    // Composes the affine step s -> a*s + c with itself by repeated squaring: (a, c) applied twice
    // is (a*a, a*c + c). All products wrap modulo 2^64 like the generator itself.
    std::uint64_t stepMul = RandomMultiplier;
    std::uint64_t stepAdd = RandomIncrement;
    std::uint64_t totalMul = 1;
    std::uint64_t totalAdd = 0;
    while (steps != 0) {
        if (steps & 1u) {
            totalMul = totalMul * stepMul;
            totalAdd = totalAdd * stepMul + stepAdd;
        }
        stepAdd = stepAdd * stepMul + stepAdd;
        stepMul = stepMul * stepMul;
        steps >>= 1;
    }
    return state * totalMul + totalAdd;
}
