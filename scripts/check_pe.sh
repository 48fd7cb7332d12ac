#!/usr/bin/env bash
# Checks every .exe in a folder for the Windows 95 family, first release and
# 486 upwards:
#   - a PE32 image for i386 and a GUI-subsystem program;
#   - subsystem version and OS version 4.0;
#   - imports only from the system's own DLLs (KERNEL32, USER32, GDI32,
#     ADVAPI32, SHELL32, VERSION), each function on scripts/win95_imports.txt;
#   - no instruction beyond the 486 with its FPU in any function (P6 and
#     Pentium additions, MMX, SSE and later);
#   - no resource section in uninstaller.exe.
# Usage: check_pe.sh DIR
set -euo pipefail
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
objdump=i686-w64-mingw32-objdump
allowed_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll version.dll"
allow_list=$here/win95_imports.txt

shopt -s nullglob
exes=("$dir"/*.exe)
if [ ${#exes[@]} -eq 0 ]; then
    echo "check_pe: no executables in $dir yet (program sources compiled only)"
    exit 0
fi

# Mnemonics the 486 does not have: the Pentium's and Pentium Pro's additions,
# the fast system calls, and the MMX/SSE-era instructions without register
# operands. Instructions on MMX or SSE registers are found by their operands.
newer_mnemonics='^(cmov[a-z]*|fcmov[a-z]*|fcomip?|fucomip?|sysenter|sysexit|syscall|sysret[lq]?|rdtscp?|rdpmc|rdmsr|wrmsr|cpuid|rsm|cmpxchg(8|16)b|emms|femms|ldmxcsr|stmxcsr|fxsave[a-z0-9]*|fxrstor[a-z0-9]*|xsave[a-z0-9]*|xrstor[a-z0-9]*|[lsm]fence|prefetch[a-z0-9]*|clflush[a-z]*|movnti|fisttp[a-z]*|popcnt[a-z]*|lzcnt[a-z]*|tzcnt[a-z]*|movbe[a-z]*|crc32[a-z]*|andn|bextr|blsi|blsr|blsmsk|bzhi|pdep|pext|rorx|sarx|shlx|shrx|adcx|adox|rdrand|rdseed)$'
newer_operands='%([xyz]?mm[0-9]+|k[0-7])\b'

status=0
failed=0
fail() {
    echo "check_pe: $1"
    status=1
    failed=1
}

for exe in "${exes[@]}"; do
    name=$(basename "$exe")
    failed=0
    info=$($objdump -p "$exe")

    if ! grep -q "file format pei-i386" <<<"$info" || ! grep -q "^Magic[[:space:]]*010b" <<<"$info"; then
        fail "$name is not a PE32 i386 image"
    fi
    if ! grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$info"; then
        fail "$name is not a GUI-subsystem program"
    fi
    for field in MajorOSystemVersion:4 MinorOSystemVersion:0 MajorSubsystemVersion:4 \
        MinorSubsystemVersion:0; do
        value=$(awk -v f="${field%%:*}" '$1 == f { print $2 }' <<<"$info")
        if [ "$value" != "${field##*:}" ]; then
            fail "$name has ${field%%:*} ${value:-missing}, not ${field##*:}"
        fi
    done

    imports=$(awk '/DLL Name:/ { dll = tolower($3) }
        /^\t[ 0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll " " $NF }' <<<"$info")
    while read -r dll; do
        lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
        if ! grep -qw -- "$lower" <<<"$allowed_dlls"; then
            fail "$name imports $dll, which is not a system DLL"
        fi
    done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$info")
    unlisted=$(grep -v '^#' "$allow_list" | grep -vxF -f - <(printf '%s\n' "$imports") || true)
    if [ -n "$unlisted" ]; then
        fail "$name imports $(wc -l <<<"$unlisted") functions not on $(basename "$allow_list"): $(head -8 <<<"$unlisted" | tr '\n' ',' | sed 's/,$//')"
    fi

    newer=$($objdump -d --no-show-raw-insn "$exe" | awk -v m="$newer_mnemonics" -v o="$newer_operands" '
        /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3) }
        /^ *[0-9a-f]+:\t/ {
            split($0, f, "\t"); split(f[2], w, " ")
            if (w[1] ~ m || f[2] ~ o) print fn " " f[2]
        }')
    if [ -n "$newer" ]; then
        fail "$name has $(wc -l <<<"$newer") instructions beyond the 486, in $(awk '{ print $1 }' <<<"$newer" | sort | uniq -c | sort -rn | head -6 | awk '{ printf "%s%s (%d)", sep, $2, $1; sep = ", " }')"
    fi

    if [ "$name" = "uninstaller.exe" ]; then
        if $objdump -h "$exe" | grep -q '[[:space:]]\.rsrc[[:space:]]' ||
            grep -Eq '^Entry 2 [0-9a-f]*[1-9a-f][0-9a-f]* ' <<<"$info"; then
            fail "$name has a resource section"
        fi
    fi

    if [ $failed -eq 0 ]; then
        echo "check_pe: $name: PE32 i386, GUI 4.0, $(wc -l <<<"$imports") imports from" \
            "$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$info" | tr '\n' ' ')and none beyond the 486"
    fi
done
exit $status
