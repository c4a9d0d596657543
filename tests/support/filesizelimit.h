#pragma once

#include <csignal>
#include <sys/resource.h>

// A write error injected for as long as it lives: no file of the process may grow past `bytes`
// (RLIMIT_FSIZE), so a write beyond it fails with EFBIG, as a full disk fails a write with
// ENOSPC. The signal such a write raises is ignored while the limit holds.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        mOk = ::getrlimit(RLIMIT_FSIZE, &mBefore) == 0;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mBefore;
        limit.rlim_cur = bytes;
        mOk = mOk && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return mOk; }

private:
    rlimit mBefore{};
    void (*mSignal)(int) = SIG_DFL;
    bool mOk = false;
};
