// The crash-state explorer (tools/crash_states) finds what a power cut loses:
// writers planted to lose text on purpose must give bad states, and the
// editor's own saves, rewrites and recovery writes none. It runs the tool
// itself, as scripts/crash-states does.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct exploration {
    int status = -1;
    int checked = -1, bad = -1;
    std::string output;
};

exploration explore(const std::string &arguments)
{
    exploration e;
    std::string command = std::string(QUILLET_BINARY_DIR) + "/tools/crash_states/crash_explorer " + arguments + " 2>&1";
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return e;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0)
        e.output.append(buffer, n);
    int status = pclose(out);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(e.output);
    std::string line;
    while (std::getline(lines, line)) {
        int checked = 0, bad = 0;
        if (sscanf(line.c_str(), "%d crash states checked, %d bad", &checked, &bad) == 2) {
            e.checked = checked;
            e.bad = bad;
        }
    }
    return e;
}

// Each writer, with a new text longer than the old and shorter (when the
// old tail must be cut off); the last rewrites a file in a folder that takes
// no new file, where the recovery copy goes to the fallback place.
const char *const EDITOR_OPERATIONS[] = {"save", "recovery-save", "recovered-save", "recovery", "rewrite",
                                         "rewrite-refused"};

TEST(crash_states_test, the_editors_saves_rewrites_and_recovery_writes_leave_no_bad_state)
{
    for (const char *operation : EDITOR_OPERATIONS) {
        for (const char *length : {"", " --shorter"}) {
            exploration e = explore(std::string(operation) + length);
            EXPECT_EQ(e.status, 0) << operation << length << "\n" << e.output;
            EXPECT_EQ(e.bad, 0) << operation << length << "\n" << e.output;
            // A cut before each call and at least the file's pieces: far
            // more than one state, or nothing was explored.
            EXPECT_GT(e.checked, 10) << operation << length << "\n" << e.output;
        }
    }
}

struct planted_case {
    const char *operation;
    const char *loses;   // what a cut must be found to lose
};

const planted_case PLANTED[] = {
    // Bytes not flushed: the file may be empty or torn.
    {"planted-torn", "nothing"},
    // A rename may reach storage before the bytes it moved.
    {"planted-unflushed-rename", "NUL"},
    // Name changes reach storage in any order until the folder is flushed:
    // the recovery copy may be gone while the rename is not there yet.
    {"planted-early-unlink", "name changes lost: rename"},
};

TEST(crash_states_test, writers_that_lose_text_give_bad_states)
{
    for (const planted_case &c : PLANTED) {
        for (const char *length : {"", " --shorter"}) {
            exploration e = explore(std::string(c.operation) + length);
            EXPECT_EQ(e.status, 1) << c.operation << length << "\n" << e.output;
            EXPECT_GT(e.bad, 0) << c.operation << length << "\n" << e.output;
            EXPECT_NE(e.output.find(c.loses), std::string::npos) << c.operation << length << "\n" << e.output;
        }
    }
}

// Without the call log the explorer would check one state and pass it: it
// must refuse instead.
TEST(crash_states_test, an_exploration_without_its_calls_is_refused)
{
    exploration e = explore("--log-library /nonexistent/libcall_log.so save");
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_EQ(e.checked, -1) << e.output;
}

} // namespace
