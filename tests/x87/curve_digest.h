// One number for the curve functions over their whole domain: every
// brightness curve at every component and every contrast index of both table
// sizes (M = 255). The Linux tests and the i686 check under Wine both compare
// it with kCurveDomainDigest, so the two builds give the same values; a change
// of the curves' definition changes it, and the failing test prints the new one.
#pragma once

#include "correction/curves.h"

static const unsigned long long kCurveDomainDigest = 0x8e9a48460714f55dULL;

// FNV-1a over the bytes below, in this order: for b from -64 to 64 without 0
// and s from 0 to 255 the component; then for the sizes 256 and 32, a from -64
// to 64 and every entry index i, ContrastIndex(a, i, size) as four bytes, low
// byte first.
static inline unsigned long long CurveDomainDigest() {
    unsigned long long hash = 0xcbf29ce484222325ULL;
    const unsigned long long prime = 0x100000001b3ULL;
    for (int b = -64; b <= 64; b++) {
        if (b == 0) {
            continue;
        }
        for (int s = 0; s <= 255; s++) {
            int value = b > 0 ? BrightenComponent(b, s) : DarkenComponent(b, s);
            hash = (hash ^ (unsigned char)value) * prime;
        }
    }
    for (int size = 256; size >= 32; size /= 8) {
        for (int a = -64; a <= 64; a++) {
            for (int i = 0; i < size; i++) {
                unsigned int index = (unsigned int)ContrastIndex(a, i, size);
                for (int byte = 0; byte < 4; byte++) {
                    hash = (hash ^ ((index >> (8 * byte)) & 0xFF)) * prime;
                }
            }
        }
    }
    return hash;
}
