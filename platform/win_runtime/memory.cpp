// The memory and string routines that the compiler may call on its own (for
// copies and clears of records) or that the programs use, written with the
// 486's string instructions so no linked library brings in newer ones.
#include <stddef.h>

// Keep the compiler from turning these loops back into calls of themselves.
#pragma GCC optimize("no-tree-loop-distribute-patterns")

extern "C" {

void* memcpy(void* destination, const void* source, size_t size) {
    void* d = destination;
    __asm__ __volatile__("cld\n\trep movsb" : "+D"(d), "+S"(source), "+c"(size) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    if (d <= s || d >= s + size) {
        return memcpy(destination, source, size);
    }
    // Overlapping with the destination above: copy from the last byte down.
    d += size - 1;
    s += size - 1;
    __asm__ __volatile__("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(size) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t size) {
    void* d = destination;
    __asm__ __volatile__("cld\n\trep stosb" : "+D"(d), "+c"(size) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* left, const void* right, size_t size) {
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    for (size_t i = 0; i < size; i++) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') {
        n++;
    }
    return n;
}

} // extern "C"
