#include "correction/power.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "PowerOf needs the x87 unit"
#endif

double PowerOf(double base, double exponent) {
    // The curves run with 53-bit precision on i386 Windows and 64-bit on
    // Linux; the steps below set their own (64-bit, round to nearest) so both
    // builds give the same bits, and restore the caller's afterwards.
    unsigned short saved;
    __asm__ __volatile__("fnstcw %0" : "=m"(saved));
    unsigned short extended = (unsigned short)((saved & ~0x0F00) | 0x0300);
    double result;
    // x = exponent * log2(base), split into n = round(x) and f = x - n with
    // |f| <= 1/2; then 2^x = (f2xm1(f) + 1) scaled by 2^n. One asm block, so
    // the compiler cannot move a step outside the precision setting.
    __asm__ __volatile__(
        "fldcw %[extended]\n\t"
        "fldl %[exponent]\n\t"
        "fldl %[base]\n\t"
        "fyl2x\n\t"
        "fld %%st(0)\n\t"
        "frndint\n\t"
        "fxch %%st(1)\n\t"
        "fsub %%st(1), %%st\n\t"
        "f2xm1\n\t"
        "fld1\n\t"
        "faddp\n\t"
        "fscale\n\t"
        "fstp %%st(1)\n\t"
        "fstpl %[result]\n\t"
        "fldcw %[saved]"
        : [result] "=m"(result)
        : [extended] "m"(extended), [saved] "m"(saved), [base] "m"(base), [exponent] "m"(exponent)
        : "st", "st(1)", "st(2)");
    return result;
}
