// The wait at the end of every frame: frames on a fixed schedule, and the
// stick read between them as finely as a writer needs, asleep when nobody
// writes.
//
// The console's kernel (Linux 2.4, 100 timer ticks a second) ends a sleep
// only on a tick: select() at the first tick after the time asked, nanosleep
// a tick later. A wait made of 2 ms sleeps there reads the stick in bursts
// of identical reads every 10 or 20 ms, and every frame comes out late. So
// the frames keep their own schedule, whatever a sleep took, and while the
// stick is written with the wait stays awake and reads it on the clock.
#include "app/editor.h"
#include "platform/platform.h"

static bool before(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

/* ---------- sleeping ---------- */

// Sleeps to `until_ms`, and keeps whether the kernel ended the sleep off
// the time asked: late, or early, as Linux 2.4's select() may end at the
// next tick when it counts the time asked in whole ticks from the last one.
static void sleep_until(uint32_t until_ms)
{
    uint32_t now = platform_clock_ms();
    if (!before(now, until_ms))
        return;
    platform_sleep(static_cast<int>(until_ms - now));
    uint32_t woke = platform_clock_ms();
    uint32_t off = before(woke, until_ms) ? until_ms - woke : woke - until_ms;
    editor_state.tick_sleeps = ((editor_state.tick_sleeps << 1) | (off > SLEEP_SLACK_MS ? 1u : 0u)) & 0xFFu;
}

// Two sleeps off their time among the last eight are the kernel's ticks;
// one alone is a busy desktop.
static bool sleeps_end_on_ticks()
{
    int off = 0;
    for (uint32_t bits = editor_state.tick_sleeps; bits; bits >>= 1)
        off += static_cast<int>(bits & 1u);
    return off >= 2;
}

/* ---------- whether the stick is being written with ---------- */

// A stroke open, the stick away from the centre in the last read taken or
// in any read still queued, or not long back at the centre: the next corner
// may come and go within a few milliseconds. In cursor mode the stick moves
// the cursor once a frame and nothing between frames needs it.
static bool stick_written_with()
{
    if (editor_state.cursor_mode != 0)
        return false;
    if (editor_state.stroke[0] != '\0' || !editor_state.recognizer.stick_resting)
        return true;
    for (int32_t i = 0; i < editor_state.recognizer.stick_queue_count; i++)
        if (editor_state.recognizer.stick_queue[i].word & STICK_MASK)
            return true;
    return platform_clock_ms() - editor_state.recognizer.stick_moved_ms < WATCH_AFTER_MOVE_MS;
}

/* ---------- the frame's schedule ---------- */

// Each frame ends `milliseconds` after the last one ended, so a sleep that
// ended late or a slow frame shortens the next wait instead of stretching
// every frame. A clock set back, or a frame later than a whole frame (a save
// flushing the card), starts the schedule again from now rather than running
// frames back to back to catch up. The reads between fall every
// STICK_SAMPLE_MS from the frame's start: awake on the clock while the stick
// is written with on a kernel whose sleeps end on ticks, otherwise asleep
// between them, taking a read wherever the sleep ended and none for the
// points it slept through. Without the button device (a desktop, a test) the
// reads also take the key presses, and in cursor mode too, so that none is
// left for a stroke later.
void wait_out_frame(int milliseconds, void (*sample)())
{
    const uint32_t period = static_cast<uint32_t>(milliseconds);
    uint32_t now = platform_clock_ms();
    uint32_t start = editor_state.frame_started_ms;
    if (before(now, start) || now - start >= 2 * period)
        start = now;
    const uint32_t end = start + period;
    editor_state.frame_started_ms = end;
    const bool reads = sample && (editor_state.cursor_mode == 0 || editor_state.gpio_fd < 0);
    for (;;) {
        now = platform_clock_ms();
        if (!before(now, end))
            return;
        const uint32_t next = start + ((now - start) / STICK_SAMPLE_MS + 1) * STICK_SAMPLE_MS;
        const bool awake = reads && sleeps_end_on_ticks() && stick_written_with();
        const uint32_t until = reads && before(next, end) ? next : end;
        if (awake)
            platform_watch_clock(until);
        else
            sleep_until(until);
        // A sleep that ended at the frame's end leaves the read to the frame.
        if (until != end && before(platform_clock_ms(), end))
            sample();
    }
}
