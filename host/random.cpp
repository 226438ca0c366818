#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace corvane::host {

void fill_random(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Without a random source the bridge cannot be secured: this is fatal.
            std::perror("getrandom");
            std::exit(101);
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace corvane::host
