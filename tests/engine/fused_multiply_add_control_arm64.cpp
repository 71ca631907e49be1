// Deliberately fused on 64-bit ARM: compiled with -ffp-contract=fast, each product and sum below
// becomes one fused instruction, as the sweep's own would without -ffp-contract=off: fmadd,
// fmsub, fnmadd and fnmsub for single doubles, fmla and fmls for the two-lane NEON form of the
// sweep's step. Proves that the fused multiply-add check recognises every one of them.
#include <arm_neon.h>

double MultiplyAdd(double a, double b, double c)
{
    return a * b + c;
}
double SubtractProduct(double a, double b, double c)
{
    return c - a * b;
}
double NegatedMultiplyAdd(double a, double b, double c)
{
    return -(a * b) - c;
}
double MultiplySubtract(double a, double b, double c)
{
    return a * b - c;
}

float64x2_t PairMultiplyAdd(float64x2_t a, float64x2_t b, float64x2_t c)
{
    return vaddq_f64(vmulq_f64(a, b), c);
}
float64x2_t PairSubtractProduct(float64x2_t a, float64x2_t b, float64x2_t c)
{
    return vsubq_f64(c, vmulq_f64(a, b));
}
