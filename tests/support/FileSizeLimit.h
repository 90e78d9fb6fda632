#pragma once

// A write that fails half-way, for root too: while the limit holds, the process may not make a file
// longer than the given size. Writes past it fail with EFBIG instead of raising SIGXFSZ.

#include <csignal>
#include <sys/resource.h>

namespace TestSupport
{
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t bytes)
            : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
        {
            if (::getrlimit (RLIMIT_FSIZE, &previous) != 0)
                return;

            rlimit limited = previous;
            limited.rlim_cur = bytes;
            active = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        ~ScopedFileSizeLimit() { end(); }

        ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
        ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

        bool isActive() const noexcept { return active; }

        // Lifts the limit before the end of the scope (files can be written again).
        void end()
        {
            if (ended)
                return;

            ended = true;
            if (active)
                ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        void (*previousHandler) (int);
        rlimit previous {};
        bool active = false;
        bool ended = false;
    };
}
