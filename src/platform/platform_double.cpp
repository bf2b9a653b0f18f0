// The platform for tests and scripted sessions.
#include "platform/platform_double.h"
#include "platform/platform.h"

#include <climits>
#include <fcntl.h>
#include <unistd.h>

// Replaces the machine with one shared object: input is taken from its queues, hooks and paths,
// which must be filled before the editor asks, and requests are left in its counters and logs. No
// program is started, and the end of the process becomes an exception.
platform_double_t platform_double;

void reset_platform_double()
{
    platform_double = platform_double_t{};
}

bool platform_keyboard_word(uint32_t &word)
{
    platform_double.keyboard_reads++;
    // A word source answers every read while set, leaving the queued words untouched.
    if (platform_double.word_source)
        return platform_double.word_source(word);
    if (platform_double.words.empty())
        return false;
    word = platform_double.words.front();
    platform_double.words.pop_front();
    return true;
}

bool platform_poll_event(int &type)
{
    if (platform_double.events.empty())
        return false;
    type = platform_double.events.front();
    platform_double.events.pop_front();
    return true;
}

void platform_frame_wait(int)
{
    platform_double.frame_waits++;
    // Runs after the count, so the hook sees 1 during the first wait.
    if (platform_double.on_frame_wait)
        platform_double.on_frame_wait();
}

void platform_exit(int status)
{
    platform_double.calls.push_back("exit " + std::to_string(status));
    // Throwing keeps the promise not to return, yet lets a test catch the status.
    throw platform_exit_request{status};
}

void platform_start_launcher(const char *folder, const char *path, const char *arg0)
{
    // This moves the real process, and a reset does not move it back.
    [[maybe_unused]] int moved = chdir(platform_double.launcher_folder.empty() ? folder
                                                                          : platform_double.launcher_folder.c_str());
    char here[PATH_MAX] = "?";
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    platform_double.launcher_starts.push_back(std::string(path) + " " + arg0 + " " + here);
    platform_double.calls.push_back("launcher");
    // An absent launcher logs "launcher", then "exit 0".
    if (!platform_double.launcher_present)
        platform_exit(0);
}

void platform_run_sync(const char *, const char *)
{
    platform_double.sync_runs++;
    platform_double.calls.push_back("sync");
}

int platform_open_button_device()
{
    platform_double.button_device_opens++;
    if (platform_double.button_device.empty())
        return -1;
    return open(platform_double.button_device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}
