// The power function of the correction curves, the same code in every build,
// so the Windows program computes exactly what the Linux suite checks.
#pragma once

// base raised to exponent, for a base above 0 and a finite exponent: the
// logarithm L = log2(base) and 2^(exponent * L) on the x87 unit at 64-bit
// precision (whatever precision the caller has set), rounded once to double.
double PowerOf(double base, double exponent);

// The same in two halves, for many powers of few bases: the logarithms of
// count bases, kept at full precision, then the powers of those logarithms for
// one exponent. PowersFromLogarithms gives exactly the bits PowerOf gives.
void LogarithmsOf(const double* bases, int count, long double* logarithms);
void PowersFromLogarithms(const long double* logarithms, int count, double exponent,
                          double* results);

// Powers and logarithms evaluated since the process started (for the
// benchmarks and the tests of how many a palette needs).
extern unsigned long powerEvaluations;
extern unsigned long logarithmEvaluations;
