// The wait between frames on a desktop's clock and on the console's, whose
// kernel ends every sleep on a 10 ms tick (select), a tick later
// (nanosleep), or on the tick its count of whole ticks comes to: corners held for less than a tick are read at their times,
// frames keep their 50 ms, and the wait sleeps when nobody writes.
#include "support/editor_fixture.h"
#include "../bench/stick_moves.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kernel = platform_double_t::kernel;

using clock_case = double_clock;

class frame_wait_test : public editor_test {
protected:
    // A fresh editor in stroke mode whose sleeps end as on this clock.
    void start_on(kernel sleeps_end)
    {
        reset_editor_state();
        reset_platform_double();
        write_file(CHAR_TABLE_FILE, read_file(QUILLET_SOURCE_DIR "/data/edgechar.cfg"));
        start();
        editor_state.cursor_mode = 0;
        platform_double.sleeps_end = sleeps_end;
        stick_.clear();
        reads_.clear();
        frame_reads_.clear();
        platform_double.word_source = [this](uint32_t &word) {
            frame_reads_.push_back(platform_double.clock_ms);
            word = stick_at(platform_double.clock_ms);
            return true;
        };
        platform_double.sample_source = [this](uint32_t &word) {
            reads_.push_back(platform_double.clock_ms);
            word = stick_at(platform_double.clock_ms);
            return true;
        };
    }

    // The stick holds `word` for `ms` after whatever came before.
    void hold(uint32_t word, uint32_t ms)
    {
        uint32_t from = stick_.empty() ? platform_double.clock_ms : stick_.back().until;
        stick_.push_back({from + ms, word});
    }

    // Each character by its first stroke in the table, every corner held and
    // every edge brushed for `ms`, then a rest at the centre.
    void write(const std::string &text, uint32_t ms, uint32_t rest)
    {
        for (char c : text) {
            std::string corners = stroke_of(std::string(1, c));
            ASSERT_FALSE(corners.empty()) << c;
            for (size_t k = 0; k < corners.size(); k++) {
                if (k > 0)
                    hold(between_corners(corners[k - 1], corners[k]), ms);
                hold(corner_bit(corners[k]), ms);
            }
            hold(0, rest);
        }
    }

    void frames_until(uint32_t ms)
    {
        uint32_t buttons = 0;
        while (static_cast<int32_t>(platform_double.clock_ms - ms) < 0)
            run_frame(buttons);
    }

    // The test once on each clock, in a folder of its own, so nothing of
    // one clock's run (its recovery copy) comes back in the next.
    template <class Test>
    void on_every_clock(Test test)
    {
        for (const clock_case &c : DOUBLE_CLOCKS) {
            SCOPED_TRACE(c.name);
            temp_folder folder;
            start_on(c.sleeps_end);
            test(c);
        }
    }

    uint32_t end_of_stick() const { return stick_.empty() ? 0 : stick_.back().until; }

    std::string typed() const
    {
        std::string text;
        for (int32_t at = 0; at < GRID_SIZE && editor_state.text_grid[at]; at++)
            text += editor_state.text_grid[at];
        return text;
    }

    std::vector<uint32_t> reads_;        // the clock at each read between frames
    std::vector<uint32_t> frame_reads_;  // the clock at each frame's own read

private:
    struct level {
        uint32_t until;
        uint32_t word;
    };
    std::vector<level> stick_;

    uint32_t stick_at(uint32_t t) const
    {
        for (const level &l : stick_)
            if (t < l.until)
                return l.word;
        return 0;
    }

    static std::string stroke_of(const std::string &text)
    {
        for (int32_t i = 0; i < editor_state.char_table_count; i++) {
            const char_entry &e = editor_state.char_table[i];
            if (text == e.output_text && std::string(e.corner_sequence).find_first_not_of("1234") == std::string::npos)
                return e.corner_sequence;
        }
        return "";
    }
};

TEST_F(frame_wait_test, corners_held_under_a_tick_are_read_every_2_ms_on_every_clock)
{
    on_every_clock([&](const clock_case &) {
        const uint32_t first_corner = platform_double.clock_ms + 300;
        hold(0, 300);
        write("quiet hat", 5, 400);
        frames_until(end_of_stick() + 100);
        EXPECT_EQ(typed(), "quiet hat");

        // From the first corner on, no read is missed and none comes twice.
        std::vector<uint32_t> all = reads_;
        all.insert(all.end(), frame_reads_.begin(), frame_reads_.end());
        std::sort(all.begin(), all.end());
        size_t from = 0;
        while (from < all.size() && all[from] < first_corner)
            from++;
        for (size_t i = from + 1; i < all.size() && all[i] < end_of_stick(); i++)
            ASSERT_EQ(all[i] - all[i - 1], static_cast<uint32_t>(STICK_SAMPLE_MS)) << "read at " << all[i];
    });
}

TEST_F(frame_wait_test, frames_keep_their_50_ms_however_the_sleeps_end)
{
    on_every_clock([&](const clock_case &) {
        // At rest a frame may begin as late as the kernel wakes it, but it
        // never pushes the next one back.
        hold(0, 3000);
        frames_until(3000);
        ASSERT_GT(frame_reads_.size(), 50u);
        const uint32_t start = frame_reads_.front();
        for (size_t k = 0; k < frame_reads_.size(); k++) {
            uint32_t due = start + static_cast<uint32_t>(k * FRAME_DELAY_MS);
            ASSERT_GE(frame_reads_[k], due) << "frame " << k;
            ASSERT_LT(frame_reads_[k], due + 20) << "frame " << k;
        }

        // While a corner is held, every frame reads on its mark exactly.
        frame_reads_.clear();
        const uint32_t mark = platform_double.clock_ms;
        hold(STICK_UP_LEFT, 1000);
        frames_until(end_of_stick());
        for (size_t k = 1; k < frame_reads_.size(); k++)
            ASSERT_EQ(frame_reads_[k] - frame_reads_[k - 1], static_cast<uint32_t>(FRAME_DELAY_MS))
                << "frame " << k << " after " << mark;
    });
}

TEST_F(frame_wait_test, a_slow_frame_shortens_the_next_wait_and_a_very_slow_one_starts_the_schedule_again)
{
    start_on(kernel::console_select);
    hold(STICK_UP_LEFT, 5000);   // a corner held: the wait reads on the clock
    frames_until(1000);
    const struct {
        uint32_t work_ms;   // what the frame took before its wait
        uint32_t frame_ms;  // from this frame's read to the next one's
    } rows[] = {{0, 50}, {30, 50}, {49, 50}, {70, 70}, {130, 180}};
    // Outside the loop: the source set in one row still answers the next
    // row's settling frame.
    bool slowed = true;
    uint32_t work_ms = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.work_ms);
        uint32_t buttons = 0;
        run_frame(buttons);   // settles on the schedule
        const uint32_t began = platform_double.clock_ms;
        platform_double.on_frame_wait = nullptr;
        slowed = false;
        work_ms = r.work_ms;
        platform_double.word_source = [&](uint32_t &word) {
            frame_reads_.push_back(platform_double.clock_ms);
            word = STICK_UP_LEFT;
            if (!slowed)
                platform_double.clock_ms += work_ms;
            slowed = true;
            return true;
        };
        run_frame(buttons);
        EXPECT_EQ(platform_double.clock_ms - began, r.frame_ms);
    }
    platform_double.word_source = nullptr;
}

TEST_F(frame_wait_test, at_rest_the_wait_sleeps_and_writing_keeps_it_awake_only_on_a_console)
{
    on_every_clock([&](const clock_case &c) {
        hold(0, 200);
        write("t", 20, 200);
        frames_until(end_of_stick());
        const uint32_t awake_writing = platform_double.watched_ms;
        if (c.sleeps_end == kernel::desktop)
            EXPECT_EQ(awake_writing, 0u);
        else
            EXPECT_GT(awake_writing, 200u);

        // A second after the stick came back to the centre, nothing is
        // written with it: every wait sleeps.
        frames_until(platform_double.clock_ms + WATCH_AFTER_MOVE_MS + 100);
        const uint32_t awake = platform_double.watched_ms, asleep = platform_double.slept_ms;
        frames_until(platform_double.clock_ms + 2000);
        EXPECT_EQ(platform_double.watched_ms, awake);
        EXPECT_GE(platform_double.slept_ms - asleep, 1900u);
    });
}

TEST_F(frame_wait_test, in_cursor_mode_with_the_device_each_wait_is_one_sleep)
{
    start_on(kernel::console_select);
    // A stand-in device: one word of no buttons, then nothing to read.
    const std::string device = "device";
    write_file(device, std::string(4, '\0'));
    editor_state.gpio_fd = open(device.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(editor_state.gpio_fd, 0);
    editor_state.cursor_mode = 1;
    frames_until(platform_double.clock_ms + 200);
    const int sleeps = platform_double.sleeps, waits = platform_double.frame_waits;
    frames_until(platform_double.clock_ms + 1000);
    EXPECT_EQ(platform_double.sleeps - sleeps, platform_double.frame_waits - waits);
    EXPECT_EQ(platform_double.watched_ms, 0u);
    close(editor_state.gpio_fd);
    editor_state.gpio_fd = -1;
}

} // namespace
