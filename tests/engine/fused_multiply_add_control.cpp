// Deliberately fused: proves that the fused multiply-add check recognises one when it sees it.
#include <cmath>

double FusedOnPurpose(double a, double b, double c)
{
    return std::fma(a, b, c) * c;
}
