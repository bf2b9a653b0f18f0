// A save cut off at any moment: a child process saves a document over and
// over, alternating between two texts, and is killed with SIGKILL at a random
// moment. Whatever the moment, the file must hold one of the two texts whole,
// and the folder must hold nothing else once the editor has opened the
// document again.
#include "support/editor_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <random>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int TRIALS = 300;
const std::string DOCUMENT = "notes.txt";

// Two texts of different lengths and different bytes throughout, so that a
// file cut short or mixed from the two is told apart from either.
std::string make_text(char first, int lines)
{
    std::string text;
    for (int i = 0; i < lines; i++) {
        text.append(static_cast<size_t>(i % 67), static_cast<char>(first + i % 26));
        text += '\n';
    }
    return text;
}

std::set<std::string> folder_entries()
{
    std::set<std::string> names;
    DIR *folder = opendir(".");
    while (dirent *entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    closedir(folder);
    return names;
}

// Saves `texts` in turn for ever, once the first save is done telling the
// parent through `ready`. Never returns: it is killed.
[[noreturn]] void save_for_ever(const std::string (&texts)[2], int ready)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (long i = 0;; i++) {
        lay_out(texts[i % 2]);
        save_document();
        if (i == 0) {
            char byte = 1;
            [[maybe_unused]] ssize_t told = write(ready, &byte, 1);
            close(ready);
        }
        // A child whose parent is gone for good stops by itself.
        if (i > 1000000)
            _exit(3);
    }
}

class power_loss_test : public editor_test {};

TEST_F(power_loss_test, a_killed_save_leaves_the_old_or_the_new_text_and_no_temporary)
{
    // Laid out and saved once by this process, so the texts are what saving
    // writes (every line within the grid's layout).
    const std::string texts[2] = {make_text('a', 400), make_text('A', 360)};
    ASSERT_LT(texts[0].size(), static_cast<size_t>(MAX_DOC_BYTES));
    memcpy(editor_state.doc_name, DOCUMENT.c_str(), DOCUMENT.size() + 1);
    lay_out(texts[1]);
    save_document();
    ASSERT_EQ(read_file(DOCUMENT), texts[1]);

    // How long one save takes here, so that the kills spread over a few saves.
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; i++)
        save_document();
    auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - before).count() / 5;
    std::mt19937 random(20261220);
    std::uniform_int_distribution<long> delay_us(0, 3 * one_save + 50);

    int first_text = 0, second_text = 0, left_temporaries = 0;
    for (int trial = 0; trial < TRIALS; trial++) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_ends[0]);
            save_for_ever(texts, pipe_ends[1]);
        }
        close(pipe_ends[1]);
        char byte = 0;
        ssize_t got;
        do
            got = read(pipe_ends[0], &byte, 1);
        while (got < 0 && errno == EINTR);
        close(pipe_ends[0]);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << ": the child ended by itself";

        std::string on_disk = read_file(DOCUMENT);
        ASSERT_TRUE(on_disk == texts[0] || on_disk == texts[1])
            << "trial " << trial << ": the file holds " << on_disk.size()
            << " bytes that are neither text";
        (on_disk == texts[0] ? first_text : second_text)++;

        if (folder_entries().size() > 1)
            left_temporaries++;
        // The editor opens the document again, as after a restart: what the
        // dead save left is gone, and the text is the one on disk.
        memcpy(editor_state.doc_name, DOCUMENT.c_str(), DOCUMENT.size() + 1);
        memcpy(editor_state.prev_doc_name, DOCUMENT.c_str(), DOCUMENT.size() + 1);
        ::testing::internal::CaptureStdout();
        load_document();
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(folder_entries(), std::set<std::string>{DOCUMENT})
            << "trial " << trial << ": a temporary file is left beside the document";
        ASSERT_EQ(grid_content(), on_disk) << "trial " << trial;

        // Every trial starts from the same old text.
        lay_out(texts[1]);
        save_document();
    }
    printf("%d trials: %d left the first text whole, %d the second; %d kills left a "
           "temporary until the document was opened again\n",
           TRIALS, first_text, second_text, left_temporaries);
}

} // namespace
