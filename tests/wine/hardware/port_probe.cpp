// wine_port_probe.exe FORM: a test program of the Wine suite that makes one
// port access the board cannot serve, so the suite sees wine_hardware.dll
// report it rather than ignore it:
//   port    a byte written to port 0x80, which the board does not have (the
//           access is done, the program goes on and exits 0)
//   dword   a 32-bit input from port 0x3C4, a form the programs never use (the
//           program ends with the privileged-instruction fault)
#include <windows.h>

#include <string.h>

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "port") == 0) {
        __asm__ __volatile__("outb %b0, $0x80" : : "a"((unsigned char)0x5A) : "memory");
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "dword") == 0) {
        unsigned int value;
        __asm__ __volatile__("inl %w1, %0" : "=a"(value) : "d"((unsigned short)0x3C4) : "memory");
        return (int)(value & 1);
    }
    return 2;
}
