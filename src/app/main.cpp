// Quillet: a stroke-input text editor for an eight-way stick and a few buttons.
//
//   quillet [--scale N] [folder]
//   quillet --version
//
// The editor reads and writes its files in its working folder: the character
// table edgechar.cfg, the first document menu.txt and every document a link
// names. A folder on the command line becomes that working folder.
#include "app/editor.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    command_line line = read_command_line(argc, argv, getenv(WINDOW_SCALE_VARIABLE));
    if (line.show_usage && !line.error[0]) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (line.show_version && !line.error[0]) {
        printf("quillet %s\n", QUILLET_VERSION);
        return 0;
    }
    if (line.error[0]) {
        fprintf(stderr, "quillet: %s\n%s", line.error, USAGE);
        return 2;
    }
    if (line.folder && chdir(line.folder) != 0) {
        fprintf(stderr, "quillet: cannot work in %s: %s\n", line.folder, strerror(errno));
        return 2;
    }
    platform_set_window_scale(line.window_scale);
    frame_loop();
}
