// Power cut at any moment. A save cut off: a child process saves a document
// over and over, alternating between two texts, and is killed with SIGKILL at
// a random moment; whatever the moment, the file must hold one of the two
// texts whole, and the folder must hold nothing else once the editor has
// opened the document again. A writing session cut off: a child types and
// saves through the real frame loop and is killed at a random frame; the next
// start must show the text as it stood at most RECOVERY_DELAY_FRAMES before.
#include "support/child_process.h"
#include "support/editor_fixture.h"
#include "session_script.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <random>
#include <set>
#include <vector>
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

// The claim of the editor that has the document open is no leftover.
std::set<std::string> folder_entries()
{
    std::set<std::string> names;
    DIR *folder = opendir(".");
    while (dirent *entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && !is_claim(name))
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
        note_edit();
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
    note_edit();
    save_document();
    ASSERT_EQ(read_file(DOCUMENT), texts[1]);

    // How long one save takes here, so that the kills spread over a few saves.
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; i++) {
        note_edit();
        save_document();
    }
    auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - before).count() / 5;
    std::mt19937 random(20261220);
    std::uniform_int_distribution<long> delay_us(0, 3 * one_save + 50);

    int first_text = 0, second_text = 0, left_temporaries = 0, recovered = 0;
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
        wait_for_byte(pipe_ends[0]);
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
        // dead save left is gone, and the text is the one on disk, or the one
        // the killed save had written whole into its temporary, offered as
        // the recovery.
        memcpy(editor_state.doc_name, DOCUMENT.c_str(), DOCUMENT.size() + 1);
        memcpy(editor_state.prev_doc_name, DOCUMENT.c_str(), DOCUMENT.size() + 1);
        ::testing::internal::CaptureStdout();
        load_document();
        ::testing::internal::GetCapturedStdout();
        const std::string recovery = "." + DOCUMENT + ".recovery";
        std::set<std::string> left = folder_entries();
        const std::set<std::string> document_only{DOCUMENT}, with_recovery{DOCUMENT, recovery};
        ASSERT_TRUE(left == document_only || left == with_recovery)
            << "trial " << trial << ": a temporary file is left beside the document";
        if (left.size() > 1) {
            recovered++;
            ASSERT_EQ(editor_state.save.unsaved, 1) << "trial " << trial;
            ASSERT_NE(grid_content(), on_disk) << "trial " << trial;
        } else {
            ASSERT_EQ(grid_content(), on_disk) << "trial " << trial;
        }
        ASSERT_TRUE(grid_content() == texts[0] || grid_content() == texts[1]) << "trial " << trial;

        // Every trial starts from the same old text.
        lay_out(texts[1]);
        note_edit();
        save_document();
        ASSERT_EQ(folder_entries(), std::set<std::string>{DOCUMENT}) << "trial " << trial;
    }
    printf("%d trials: %d left the first text whole, %d the second; %d kills left a "
           "temporary until the document was opened again, %d of them a whole one offered as the recovery\n",
           TRIALS, first_text, second_text, left_temporaries, recovered);
}

/* ---------- a writing session cut off ---------- */

constexpr int SESSION_TRIALS = 300;
constexpr int MAX_FRAMES = 4096;

// Typing with saves between, so that kills land in strokes, in recovery
// writes and in saves alike.
const char *const WRITING_SCRIPT = R"(press mode
type "the batteries die mid sentence "
press save
type "and every word since the last save must come back "
type "as it stood a moment before"
press save
type " and more"
)";

// Frames the child has finished; written at the end of each.
struct session_progress {
    volatile int frames;
};

void fresh_folder(const std::string &table)
{
    for (const auto &entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
    write_file(CHAR_TABLE_FILE, table);
    write_file(FIRST_DOCUMENT, "start\n");
}

TEST_F(power_loss_test, a_writing_session_killed_at_any_frame_comes_back_as_it_stood_just_before)
{
    const std::string table = read_file(std::string(QUILLET_SOURCE_DIR) + "/data/" + CHAR_TABLE_FILE);
    session_script script;
    std::string error;
    ASSERT_TRUE(parse_session_script(WRITING_SCRIPT, "writing.qs", script, error)) << error;

    // The text after every frame, from one run to its end: the sessions are
    // deterministic, so a killed run held these same texts.
    fresh_folder(table);
    std::vector<std::string> text_after{"start\n"};   // [0]: before the first frame
    ::testing::internal::CaptureStdout();
    session_result whole = run_session(script, "", after_each_frame([&] { text_after.push_back(grid_content()); }));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(whole.error, "");
    const int total = whole.frames;
    ASSERT_LT(total, MAX_FRAMES);
    std::set<std::string> ever_held(text_after.begin(), text_after.end());

    auto *progress = static_cast<session_progress *>(
        mmap(nullptr, sizeof(session_progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> kill_frame(1, total - 1);
    std::uniform_int_distribution<int> within_frame_us(0, 400);

    int exact = 0, recovered = 0, worst_lost = 0;
    long lost_sum = 0;
    for (int trial = 0; trial < SESSION_TRIALS; trial++) {
        fresh_folder(table);
        progress->frames = 0;
        fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            // Frames that take some real time, so that a kill lands anywhere in one.
            run_session(script, "", after_each_frame([&] {
                progress->frames = progress->frames + 1;
                usleep(100);
            }));
            // The last frames pass in a fraction of a millisecond: a parent
            // kept off the processor that long on a loaded machine finds a
            // session that has already ended. The kill, late, is still what
            // ends it, after the last frame.
            for (;;)
                pause();
        }
        const int target = kill_frame(random);
        int status = 0;
        bool ended = false;
        while (progress->frames < target && !ended) {
            usleep(10);
            ended = waitpid(child, &status, WNOHANG) == child;
        }
        ASSERT_FALSE(ended) << "trial " << trial << ": the session ended by itself in frame " << progress->frames;
        usleep(static_cast<useconds_t>(within_frame_us(random)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << ": the session ended by itself";
        const int done = progress->frames;   // the kill came in frame done + 1, or after the last

        ASSERT_EQ(ever_held.count(read_file(FIRST_DOCUMENT)), 1u)
            << "trial " << trial << ": the document holds a text the editor never held whole";

        // The next start.
        reset_editor_state();
        reset_platform_double();
        start();
        SDL_Quit();
        const std::string shown = grid_content();
        int newest = -1;
        for (int f = std::min(done + 1, total); f >= 0 && newest < 0; f--)
            if (text_after[static_cast<size_t>(f)] == shown)
                newest = f;
        ASSERT_GE(newest, 0) << "trial " << trial << ": the restart shows a text the session never held";
        // The newest frame holding the shown text may lie before the window
        // only if the text did not change within it.
        bool within = false;
        for (int f = std::max(0, done - RECOVERY_DELAY_FRAMES); f <= std::min(done + 1, total); f++)
            within = within || text_after[static_cast<size_t>(f)] == shown;
        ASSERT_TRUE(within) << "trial " << trial << ": killed in frame " << done + 1
                            << ", the restart shows the text of frame " << newest;
        // Typing only adds, so what was lost is the difference in length.
        const std::string &at_kill = text_after[static_cast<size_t>(std::min(done + 1, total))];
        const int lost = static_cast<int>(at_kill.size()) - static_cast<int>(shown.size());
        exact += lost == 0;
        recovered += editor_state.save.unsaved;
        worst_lost = std::max(worst_lost, lost);
        lost_sum += lost;
    }
    munmap(progress, sizeof(session_progress));
    printf("%d kills of a %d-frame writing session: every restart showed a text held within %d frames "
           "of the kill; %d showed the very text of the kill, %d came from the recovery file; characters "
           "lost: at most %d, mean %.2f\n",
           SESSION_TRIALS, total, RECOVERY_DELAY_FRAMES + 1, exact, recovered, worst_lost,
           static_cast<double>(lost_sum) / SESSION_TRIALS);
}

} // namespace
