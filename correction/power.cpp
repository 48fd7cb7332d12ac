#include "correction/power.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "PowerOf needs the x87 unit"
#endif

unsigned long powerEvaluations;

// The curves run with 53-bit precision on i386 Windows and 64-bit on Linux;
// the steps below run at 64-bit precision and rounding to nearest whatever
// the caller set, so both builds give the same bits.
static unsigned short ExtendedPrecision(unsigned short control) {
    return (unsigned short)((control & ~0x0F00) | 0x0300);
}

// L = log2(base), kept on the x87 stack at full precision.
#define LOG2_STEPS                                                                                 \
    "fld1\n\t"                                                                                     \
    "fldl %[base]\n\t"                                                                             \
    "fyl2x\n\t"

// With L on the stack: x = exponent * L, split into n = round(x) and f = x - n
// with |f| <= 1/2; 2^x = (f2xm1(f) + 1) scaled by 2^n, rounded once to double.
// Leaves the x87 stack as it found it before L.
#define EXP2_STEPS                                                                                 \
    "fmull %[exponent]\n\t"                                                                        \
    "fld %%st(0)\n\t"                                                                              \
    "frndint\n\t"                                                                                  \
    "fxch %%st(1)\n\t"                                                                             \
    "fsub %%st(1), %%st\n\t"                                                                       \
    "f2xm1\n\t"                                                                                    \
    "fld1\n\t"                                                                                     \
    "faddp\n\t"                                                                                    \
    "fscale\n\t"                                                                                   \
    "fstp %%st(1)\n\t"                                                                             \
    "fstpl %[result]\n\t"

static unsigned short EnterExtendedPrecision() {
    unsigned short saved;
    __asm__ __volatile__("fnstcw %0" : "=m"(saved));
    unsigned short extended = ExtendedPrecision(saved);
    __asm__ __volatile__("fldcw %0" : : "m"(extended));
    return saved;
}

static void LeaveExtendedPrecision(unsigned short saved) {
    __asm__ __volatile__("fldcw %0" : : "m"(saved));
}

// Between entering and leaving the precision setting only asm blocks touch
// the x87 unit: the loops around them are integer work, and these functions
// are not inlined into code that computes in double.
double PowerOf(double base, double exponent) {
    unsigned short saved = EnterExtendedPrecision();
    double result;
    __asm__ __volatile__(LOG2_STEPS EXP2_STEPS
                         : [result] "=m"(result)
                         : [base] "m"(base), [exponent] "m"(exponent)
                         : "st", "st(1)", "st(2)");
    LeaveExtendedPrecision(saved);
    powerEvaluations++;
    return result;
}
