// Runs a step of the editor with standard output sent nowhere: start-up's
// progress lines would mix with a benchmark's table.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

inline void quietly(void (*step)())
{
    fflush(stdout);
    int saved = dup(1), nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, 1);
    step();
    fflush(stdout);
    dup2(saved, 1);
    close(nothing);
    close(saved);
}
