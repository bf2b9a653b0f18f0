// What the console's system lacks, one of each kind, for console-check's
// self-test: each must be found by the check that owns it. Not part of any
// build.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

// A range for only warns under plain gnu++98 and so still builds below.
static int total(const int (&values)[3])
{
    int sum = 0;
    for (int value : values)
        sum += value;
    return sum;
}

// Close-on-exec the 2.4 kernel would ignore. O_PATH, named in this comment
// only, must not be counted.
static int open_folder(const char *path) { return open(path, O_RDONLY | O_CLOEXEC); }

float scaled(int pixels) { return pixels * 1.5f; }

int64_t average(int64_t sum, int64_t count) { return sum / count; }

#ifdef __arm__
// clz is ARMv5; the assembler refuses its name for ARMv4T, not its encoding.
unsigned leading_zeros(void) { unsigned n; __asm__(".inst 0xe16f0f11\n\tmov %0, r0" : "=r"(n) : : "r0"); return n; }
#endif

int main(int argc, char **argv)
{
    static const int values[3] = {1, 2, 3};
    if (argc > 5)
        printf("%f %lld\n", scaled(argc), (long long)average(argc, 2));
    int folder = open_folder(".");
    return total(values) + unlinkat(folder, argv[0], 0) == 0;
}
