// The crash-state explorer (tools/crash_states) finds what a power cut loses:
// writers planted to lose text on purpose must give bad states, and the
// editor's own saves, rewrites and recovery writes none. It runs the tool
// itself, as scripts/crash-states does; each operation is a test of its own,
// so that they run side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

struct exploration {
    int status = -1;
    int checked = -1, bad = -1;
    std::map<std::string, int> bad_by_check;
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
        size_t colon = line.rfind(": ");
        if (line.compare(0, 5, "bad, ") == 0 && colon != std::string::npos)
            e.bad_by_check[line.substr(5, colon - 5)] = std::atoi(line.c_str() + colon + 2);
        if (sscanf(line.c_str(), "%d crash states checked, %d bad", &checked, &bad) == 2) {
            e.checked = checked;
            e.bad = bad;
        }
    }
    return e;
}

// Each of the editor's writers, with a new text longer than the old and
// shorter (when the old tail must be cut off), and with each of its fsync
// calls failing in turn. The in-place rewrites in a folder that takes no new
// file keep their recovery copy in the fallback folder: the desktop's state
// folder, the console's beside the program's folder, and a state folder
// that is not there yet.
struct editor_case {
    const char *operation;
    const char *length;   // "--shorter": the new text shorter than the old
};

// The operation and the length name the case in the test's name and its messages.
void PrintTo(const editor_case &c, std::ostream *out)
{
    *out << c.operation << " " << c.length;
}

class editor_operation : public ::testing::TestWithParam<editor_case> {};

TEST_P(editor_operation, leaves_no_bad_state)
{
    const editor_case &c = GetParam();
    exploration e = explore(std::string("--fsync-fails ") + c.operation + " " + c.length);
    EXPECT_EQ(e.status, 0) << e.output;
    EXPECT_EQ(e.bad, 0) << e.output;
    // A cut before each call and at least the file's pieces: far more than
    // one state, or nothing was explored.
    EXPECT_GT(e.checked, 10) << e.output;
}

std::vector<editor_case> editor_cases()
{
    std::vector<editor_case> cases;
    for (const char *operation : {"save", "recovery-save", "recovered-save", "recovery", "rewrite", "rewrite-refused",
                                  "rewrite-refused-console", "rewrite-refused-no-state"})
        for (const char *length : {"", "--shorter"})
            cases.push_back({operation, length});
    return cases;
}

// An operation's name as a test's name, which takes no '-'. (The parameter
// of the naming lambdas is not called info: the macro's own function has
// one by that name, which it would shadow.)
std::string test_name_of(std::string operation)
{
    for (char &c : operation)
        c = c == '-' ? '_' : c;
    return operation;
}

INSTANTIATE_TEST_SUITE_P(crash_states_test, editor_operation, ::testing::ValuesIn(editor_cases()),
                         [](const ::testing::TestParamInfo<editor_case> &instance) {
                             return test_name_of(std::string(instance.param.operation) +
                                                 (instance.param.length[0] ? "_shorter" : "_longer"));
                         });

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
    // "Saved", or the copy written, and a cut then shows the older text.
    {"planted-save-unflushed", "older than what the editor said it kept"},
    {"planted-recovery-unflushed", "older than what the editor said it kept"},
    {"planted-copy-removed-early", "older than what the editor said it kept"},
    // A failed fsync taken for done: "Saved" over bytes not on storage.
    {"planted-fsync-unseen", "no text the editor held"},
    // A fallback folder made and never flushed into its own: the copy goes
    // with it, and the torn file is all that is left.
    {"planted-console-unflushed", "no text the editor held"},
    {"planted-state-unflushed", "no text the editor held"},
    // The next start's clean-up cut in turn.
    {"planted-start-unflushed", "a second cut while that start cleans up"},
    // What the user does next after the start.
    {"planted-quit-removes-copy", "after the quit pair the next start shows"},
    {"planted-recovered-as-saved", "after a save press the file holds"},
};

// The operation names the case in the test's name and its messages.
void PrintTo(const planted_case &c, std::ostream *out)
{
    *out << c.operation;
}

class planted_fault : public ::testing::TestWithParam<planted_case> {};

TEST_P(planted_fault, gives_bad_states)
{
    const planted_case &c = GetParam();
    for (const char *length : {"", " --shorter"}) {
        exploration e = explore(std::string(c.operation) + length);
        EXPECT_EQ(e.status, 1) << length << "\n" << e.output;
        EXPECT_GT(e.bad, 0) << length << "\n" << e.output;
        EXPECT_NE(e.output.find(c.loses), std::string::npos) << length << "\n" << e.output;
    }
}

INSTANTIATE_TEST_SUITE_P(crash_states_test, planted_fault, ::testing::ValuesIn(PLANTED),
                         [](const ::testing::TestParamInfo<planted_case> &instance) {
                             return test_name_of(instance.param.operation);
                         });

// Without the call log the explorer would check one state and pass it: it
// must refuse instead.
TEST(crash_states_test, an_exploration_without_its_calls_is_refused)
{
    exploration e = explore("--log-library /nonexistent/libcall_log.so save");
    EXPECT_EQ(e.status, 2) << e.output;
    EXPECT_EQ(e.checked, -1) << e.output;
}

} // namespace
