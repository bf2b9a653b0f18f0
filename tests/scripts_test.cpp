// The set-up and run scripts, as a newcomer meets them: run against stand-ins
// for apt-get, sudo and the build, so that every kind of user can be tried by
// any user, and nothing is installed or built.
#include "support/editor_fixture.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string SOURCE = QUILLET_SOURCE_DIR;

std::string working_folder()
{
    char here[4096];
    return getcwd(here, sizeof here) ? here : ".";
}

void write_program(const std::string &path, const std::string &text)
{
    write_file(path, text);
    chmod(path.c_str(), 0755);
}

// What the command printed, standard error and output together, in order.
std::string output_of(const std::string &command, int &status)
{
    std::string out;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    int raw = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

template <typename Test>
size_t count_lines(const std::string &text, Test test)
{
    size_t count = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        count += test(text.substr(start, end - start));
        start = end + 1;
    }
    return count;
}

// Lines of the text that begin with `start`, or that hold `part` anywhere.
size_t lines_beginning(const std::string &text, const std::string &start)
{
    return count_lines(text, [&](const std::string &line) { return line.rfind(start, 0) == 0; });
}

size_t lines_holding(const std::string &text, const std::string &part)
{
    return count_lines(text, [&](const std::string &line) { return line.find(part) != std::string::npos; });
}

// A folder of programs that is the whole PATH: the few tools the script
// uses, and stand-ins for the machine's own. Each stand-in notes its calls
// in calls.log.
std::string machine(const std::string &uid, const std::string &groups, bool has_sudo, bool sudo_without_password)
{
    const std::string bin = working_folder() + "/bin";
    mkdir(bin.c_str(), 0755);
    // Each tool through a small program of the folder's own, never a link
    // to the real one, whose mode the folder's removal would change.
    for (const char *tool : {"bash", "env", "grep", "tr", "cat", "mktemp", "rm", "sleep"})
        for (const char *folder : {"/usr/bin/", "/bin/"}) {
            std::string real = std::string(folder) + tool;
            if (access(real.c_str(), X_OK) == 0) {
                write_program(bin + "/" + tool, "#!/bin/sh\nexec " + real + " \"$@\"\n");
                break;
            }
        }
    const std::string log = working_folder() + "/calls.log";
    write_program(bin + "/dpkg-query", "#!/bin/sh\nfor p; do :; done\n[ \"$p\" = missing-pkg ] && exit 1\n"
                                       "echo 'install ok installed'\n");
    write_program(bin + "/id", "#!/bin/sh\ncase $1 in -u) echo " + uid + ";; -un) echo writer;; -nG) echo '" +
                                   groups + "';; esac\n");
    write_program(bin + "/apt-get",
                  "#!/bin/sh\necho \"apt-get $*\" >>" + log + "\n" +
                      "case \" $* \" in *' update '*) echo 'Hit:1 http://deb.example bookworm InRelease';;\n"
                      "  *) echo 'Get:1 http://deb.example bookworm/main missing-pkg'; "
                      "echo 'Setting up missing-pkg (1.0) ...';; esac\n");
    remove((bin + "/sudo").c_str());
    if (has_sudo)
        write_program(bin + "/sudo", "#!/bin/sh\necho \"sudo $*\" >>" + log + "\n" +
                                         "case $1 in -n) exit " + (sudo_without_password ? "0" : "1") +
                                         ";; -v) exit 0;; esac\nexec \"$@\"\n");
    return "env -i PATH=" + bin + " /bin/bash " + SOURCE + "/scripts/setup missing-pkg";
}

// A copy of scripts/run in a tree of its own, whose build does nothing and
// whose editor prints the arguments it was given, one a line.
std::string run_tree()
{
    const std::string tree = working_folder() + "/tree";
    for (const char *folder : {"", "/scripts", "/build", "/data"})
        mkdir((tree + folder).c_str(), 0755);
    write_program(tree + "/scripts/run", read_file(SOURCE + "/scripts/run"));
    write_program(tree + "/scripts/build", "#!/bin/sh\nexit 0\n");
    write_program(tree + "/build/quillet", "#!/bin/sh\nfor a in \"$@\"; do echo \"arg $a\"; done\n");
    write_file(tree + "/data/menu.txt", "[notes]\n");
    return tree;
}

class scripts_test : public ::testing::Test {
protected:
    temp_folder folder_;
};

} // namespace

// Whoever runs it hears what apt does as it does it; one who cannot install
// is told what to run, first and only, without a question or a word of sudo.
TEST_F(scripts_test, setup_speaks_as_apt_works_and_refuses_first_and_alone)
{
    struct user_case {
        const char *label;
        const char *uid, *groups;
        bool has_sudo, sudo_without_password;
        bool installs;
        const char *first_line;
        const char *why;              // of a refusal
    } cases[] = {
        {"root", "0", "root", false, false, true, "Installing: missing-pkg", ""},
        {"a sudoer", "1000", "writer sudo", true, false, true, "Installing with sudo: missing-pkg", ""},
        {"a user sudo lets in without a password", "1000", "writer", true, true, true,
         "Installing with sudo: missing-pkg", ""},
        {"a user who may not use sudo", "1000", "writer users", true, false, false,
         "Quillet needs these packages, which are not installed:", "writer may not use sudo here."},
        {"a user on a machine without sudo", "1000", "writer", false, false, false,
         "Quillet needs these packages, which are not installed:", "this machine has no sudo."},
    };
    for (const user_case &c : cases) {
        SCOPED_TRACE(c.label);
        remove("calls.log");
        int status = 0;
        std::string out = output_of(machine(c.uid, c.groups, c.has_sudo, c.sudo_without_password), status);
        EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line) << out;
        std::string calls = file_exists("calls.log") ? read_file("calls.log") : "";
        if (c.installs) {
            EXPECT_EQ(status, 0) << out;
            EXPECT_NE(out.find("Hit:1 http://deb.example"), std::string::npos) << out;
            EXPECT_NE(out.find("Setting up missing-pkg (1.0) ..."), std::string::npos) << out;
            EXPECT_EQ(lines_beginning(calls, "apt-get "), 2u) << calls;
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find(c.why), std::string::npos) << out;
            EXPECT_EQ(lines_holding(out, "apt-get"), 1u) << out;
            EXPECT_NE(out.find("  apt-get update && apt-get install -y missing-pkg\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("sudo:"), std::string::npos) << out;
            EXPECT_EQ(lines_beginning(calls, "sudo -v"), 0u) << calls;
            EXPECT_EQ(lines_beginning(calls, "apt-get "), 0u) << calls;
        }
    }
}

// scripts/run starts the editor on documents/, or on the folder given, with
// the options handed on; without a display it says how to run headless and
// how to end it, except for the options that open no window.
TEST_F(scripts_test, run_starts_the_editor_on_documents_or_the_folder_given)
{
    const std::string tree = run_tree();
    const std::string documents = tree + "/documents";
    struct run_case {
        const char *args;
        std::vector<std::string> given;   // "@" stands for documents/
    } cases[] = {
        {"", {"@"}},
        {"--scale 3", {"--scale", "3", "@"}},
        {"-s 1", {"-s", "1", "@"}},
        {"--scale=2", {"--scale=2", "@"}},
        {"data", {"data"}},
        {"--scale 3 data", {"--scale", "3", "data"}},
        {"data --scale 3", {"data", "--scale", "3"}},
        {"-- -odd", {"--", "-odd"}},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.args);
        int status = 0;
        std::string out = output_of("cd " + tree + " && DISPLAY=:99 scripts/run " + c.args, status);
        std::string expected;
        for (const std::string &arg : c.given)
            expected += "arg " + (arg == "@" ? documents : arg) + "\n";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, expected);
    }
    EXPECT_EQ(read_file(documents + "/menu.txt"), "[notes]\n");

    int status = 0;
    std::string out = output_of("cd " + tree + " && env -u DISPLAY -u SDL_VIDEODRIVER scripts/run", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("xvfb-run -a -s -noreset scripts/run"), std::string::npos) << out;
    EXPECT_NE(out.find("Ctrl-C"), std::string::npos) << out;
    out = output_of("cd " + tree + " && env -u DISPLAY -u SDL_VIDEODRIVER scripts/run --version", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "arg --version\n");
}
