// Dynamic memory for the board-model build, whose simulated board keeps its
// replies and trace in standard containers: the process heap, and a clear
// end instead of an exception when it runs out (the programs use none).
#include <windows.h>

#include <new>

namespace {

[[noreturn]] void Fail(const char* what) {
    OutputDebugStringA(what);
    ExitProcess(3);
}

void* Allocate(size_t size) {
    void* block = HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
    if (block == nullptr) {
        Fail("out of memory\r\n");
    }
    return block;
}

void Release(void* block) {
    if (block != nullptr) {
        HeapFree(GetProcessHeap(), 0, block);
    }
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}

void* operator new[](size_t size) {
    return Allocate(size);
}

void operator delete(void* block) noexcept {
    Release(block);
}

void operator delete[](void* block) noexcept {
    Release(block);
}

void operator delete(void* block, size_t) noexcept {
    Release(block);
}

void operator delete[](void* block, size_t) noexcept {
    Release(block);
}

// What the standard containers call where they would throw.
namespace std {

void __throw_bad_alloc() {
    Fail("out of memory\r\n");
}

void __throw_length_error(const char* what) {
    Fail(what);
}

} // namespace std
