// gpio_feeder: a FIFO standing for the console's button device, kept as the
// device is, a level: every read of it gives the buttons held now. The FIFO
// holds copies of the current word, topped up whenever reads have taken
// some; the copies of the word before are taken back when the buttons
// change. Enough copies that a read never finds the FIFO empty while this
// process waits for the processor on a loaded machine (the device itself
// always answers): the card would keep its last word for that frame, a
// stale corner in the middle of a stroke.
//
//   gpio_feeder FIFO < steps      each line of steps: WORD MILLISECONDS
//
// Each word (0x... or decimal) is held that long, then the next; after the
// last, the feeder ends. scripts/card-test starts the card on such a FIFO
// under qemu-arm.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// The card reads a word every 2 ms at most: half a second's worth.
const int COPIES = 256;

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: gpio_feeder FIFO < steps   (lines: WORD MILLISECONDS)\n");
        return 2;
    }
    int fd = open(argv[1], O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        char *end = nullptr;
        uint32_t word = static_cast<uint32_t>(strtoul(line, &end, 0));
        long milliseconds = strtol(end, nullptr, 10);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        uint32_t stale;
        while (read(fd, &stale, sizeof stale) > 0) {
        }
        do {
            int waiting = 0;
            if (ioctl(fd, FIONREAD, &waiting) == 0)
                for (int n = waiting / static_cast<int>(sizeof word); n < COPIES; n++)
                    if (write(fd, &word, sizeof word) != static_cast<ssize_t>(sizeof word)) {
                        perror("gpio_feeder: write");
                        return 1;
                    }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (std::chrono::steady_clock::now() < until);
    }
    return 0;
}
