// quillet_session: runs the editor headless from a script of inputs, so that a
// whole session (or a bug) can be replayed exactly. See docs/sessions.md.
#include "session_script.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Hands back the script-error status, so main can end on a bad command line with a single return.
static int usage()
{
    fprintf(stderr, "usage: quillet_session [-C <folder>] [--replay <folder>] <script.qs>\n"
                    "  runs the editor in <folder> (default: here) from the script's steps;\n"
                    "  --replay writes the run down there for tools/card_session to replay\n");
    return SESSION_SCRIPT_ERROR;
}

int main(int argc, char **argv)
{
    const char *folder = nullptr;
    const char *script_file = nullptr;
    const char *replay = nullptr;
    // An option that comes last, without its value, fails its own test and falls through to the
    // '-' check, so "-C" alone prints the usage. A repeated option keeps its last value; a second
    // script name is refused.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-C") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (strcmp(argv[i], "--replay") == 0 && i + 1 < argc)
            replay = argv[++i];
        else if (argv[i][0] == '-' || script_file)
            return usage();
        else
            script_file = argv[i];
    }
    if (!script_file)
        return usage();

    session_script script;
    std::string error;
    // Loaded before the chdir below, so a relative script path counts from the starting folder.
    if (!load_session_script(script_file, script, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return SESSION_SCRIPT_ERROR;
    }

    // Screenshots land where the tool was started, documents in the editor's folder.
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        perror("quillet_session: getcwd");
        return SESSION_SCRIPT_ERROR;
    }
    if (folder && chdir(folder) != 0) {
        fprintf(stderr, "quillet_session: cannot work in %s: %s\n", folder, strerror(errno));
        return SESSION_SCRIPT_ERROR;
    }

    session_watch watch;
    // The run opens its replay files after the chdir, so a relative folder is made absolute first:
    // "out" given in /work becomes /work/out.
    if (replay)
        watch.replay_folder = replay[0] == '/' ? replay : std::string(here) + "/" + replay;
    session_result result = run_session(script, here, watch);
    // Empties stdout's buffer before the closing lines go to stderr, which keeps the two in order
    // on a shared terminal or log.
    fflush(stdout);
    if (!result.error.empty())
        fprintf(stderr, "%s\n", result.error.c_str());
    fprintf(stderr, "quillet_session: %s after %d frame%s (status %d)\n", result.ending.c_str(), result.frames,
            result.frames == 1 ? "" : "s", result.status);
    return result.status;
}
