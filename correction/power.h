// The power function of the correction curves, the same code in every build,
// so the Windows program computes exactly what the Linux suite checks.
#pragma once

// base raised to exponent, for a base above 0 and a finite exponent: the
// logarithm L = log2(base) and 2^(exponent * L) on the x87 unit at 64-bit
// precision (whatever precision the caller has set), rounded once to double.
double PowerOf(double base, double exponent);

// Powers evaluated since the process started (for the benchmarks and the
// tests of how many a palette needs).
extern unsigned long powerEvaluations;
