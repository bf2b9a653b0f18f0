// Runs part of a test in a child process, so that what it takes on (a file
// size limit, the identity of an unprivileged user) ends with it.
#pragma once

#include "app/editor.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>

// What the child saw, copied out before it ended.
struct child_report {
    bool ran = false;           // the body ran to its end
    int32_t save_failed = 0;
    int32_t save_locked = 0;
    int sync_runs = 0;
    std::string doc_name;
    std::string content;        // the grid's content, as saving would write it
    std::string output;         // what the body printed on standard output
};

enum class child_identity {
    same,          // the test's own user
    unprivileged,  // a user without root's powers, who is stopped by file permissions
    another_user,  // a user who owns none of the test's files, and is stopped even where an owner is not
};

child_report run_in_child(child_identity who, const std::function<void()> &body);

// An editor's start on `document` (of the working folder), `typed` at its
// start and kept in its recovery copy: the body of another editor.
void edit_into_recovery_copy(const char *document, const char *typed);

// Another editor in a process of its own: `body` runs there (it opens a
// document, types, ...), and the process then stays, holding what it opened,
// until it is killed (SIGKILL, as a power cut would: it writes nothing more).
class live_child {
public:
    explicit live_child(const std::function<void()> &body);
    ~live_child();
    live_child(const live_child &) = delete;
    live_child &operator=(const live_child &) = delete;
    bool ready() const { return ready_; }   // the body ran to its end
    pid_t pid() const { return pid_; }
    void kill_now();
private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Waits for the one byte a child writes on `fd` once it is ready, through
// interrupted reads; false when the child ended without writing it.
bool wait_for_byte(int fd);

// Becoming another user is the one privilege the tests need (root has it, an
// ordinary user has not); a test that needs another user skips without it.
bool another_user_can_be_had();
#define SKIP_UNLESS_ANOTHER_USER_CAN_BE_HAD()                                                       \
    do {                                                                                           \
        if (!another_user_can_be_had())                                                            \
            GTEST_SKIP() << "needs the privilege to become another user (run as root), which this " \
                            "user has not: as the owner of the test's files, it is let in anyway";  \
    } while (0)
