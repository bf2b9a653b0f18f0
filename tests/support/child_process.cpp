/*
 * Runs test bodies in forked children, so that a body can give up root or be killed without
 * touching the test process. run_in_child waits for its body to end and brings the editor's state
 * back through shared memory, while a live_child reports over a pipe that its body is done and
 * then stays alive until it is killed.
 */
#include "support/child_process.h"
#include "platform_double.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixed arrays, because a pointer into the child's heap would mean nothing to the parent.
struct shared_report {
    int ran;
    int32_t save_failed;
    int32_t save_locked;
    int sync_runs;
    char doc_name[NAME_SIZE];
    char output[2048];
    char content[4096];
};

constexpr uid_t NOBODY = 65534;

bool become_nobody()
{
    // setuid comes last: once root is given up, the two group calls would be refused.
    return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

} // namespace

bool another_user_can_be_had()
{
    // -1 means not tried yet. The trial runs in a child because the change of user could not be
    // undone here.
    static int can = -1;
    if (can < 0) {
        pid_t pid = fork();
        if (pid == 0)
            _exit(become_nobody() ? 0 : 1);
        int status = 0;
        can = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return can;
}

child_report run_in_child(child_identity who, const std::function<void()> &body)
{
    // The mapping must be shared; in a private one the child's writes would stay in its own copy.
    void *memory = mmap(nullptr, sizeof(shared_report), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    auto *shared = static_cast<shared_report *>(memory);
    memset(shared, 0, sizeof *shared);

    // Text still buffered would be copied into the child and could be printed twice.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // Root passes every permission check: only a plain user can show
        // what a read-only folder or an unreadable file does.
        if ((who == child_identity::unprivileged && geteuid() == 0) || who == child_identity::another_user) {
            if (!become_nobody())
                _exit(3);
        }
        ::testing::internal::CaptureStdout();
        body();
        std::string out = ::testing::internal::GetCapturedStdout();
        shared->save_failed = editor_state.save.failed;
        shared->save_locked = editor_state.save.locked;
        shared->sync_runs = platform_double.sync_runs;
        memcpy(shared->doc_name, editor_state.doc_name, NAME_SIZE);
        strncpy(shared->output, out.c_str(), sizeof shared->output - 1);
        strncpy(shared->content, grid_content().c_str(), sizeof shared->content - 1);
        // Set last, so a body that ends early leaves it 0 and the parent's report stays at its
        // defaults.
        shared->ran = 1;
        _exit(0);
    }
    child_report report;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && shared->ran) {
        report.ran = true;
        report.save_failed = shared->save_failed;
        report.save_locked = shared->save_locked;
        report.sync_runs = shared->sync_runs;
        report.doc_name.assign(shared->doc_name, strnlen(shared->doc_name, NAME_SIZE));
        report.output = shared->output;
        report.content = shared->content;
    }
    munmap(memory, sizeof(shared_report));
    return report;
}

void edit_into_recovery_copy(const char *document, const char *typed)
{
    reset_editor_state();
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", document);
    load_document();
    insert_text(0, typed);
    write_recovery_file();
}

live_child::live_child(const std::function<void()> &body)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
        // Ends the child if the parent dies first, as it would otherwise pause forever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ends[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        body();
        char byte = 1;
        [[maybe_unused]] ssize_t told = write(ends[1], &byte, 1);
        for (;;)
            pause();
    }
    // With this end left open, a child that died before writing would leave the read waiting
    // instead of at end of file.
    close(ends[1]);
    ready_ = wait_for_byte(ends[0]);
    close(ends[0]);
}

bool wait_for_byte(int fd)
{
    char byte = 0;
    ssize_t got;
    do
        got = read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

void live_child::kill_now()
{
    if (pid_ <= 0)
        return;
    // SIGKILL cannot be caught, so the child gets no chance to tidy up.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Makes a second call, such as the destructor's, do nothing.
    pid_ = -1;
}

live_child::~live_child()
{
    kill_now();
}
