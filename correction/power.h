// The power function of the correction curves, the same code in every build,
// so the Windows program computes exactly what the Linux suite checks.
#pragma once

// base raised to exponent, for a base above 0 and a finite exponent, rounded
// once to double from an extended-precision result. Computed on the x87 unit
// at 64-bit precision whatever precision the caller has set.
double PowerOf(double base, double exponent);
