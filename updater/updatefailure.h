#pragma once

#include <QString>

#include <atomic>

// Why an update failed, as the teacher is told it: the first cause noted in a run wins, whichever
// step (or unpacking thread) notes it.
class UpdateFailure
{
public:
    enum class Cause { None, NoRoom, NotWritable, Damaged, Other };

    void note(Cause cause);
    void reset() { mCause = int(Cause::None); }
    Cause cause() const { return Cause(mCause.load()); }

    // The cause a failed system call's error number stands for.
    static Cause ofError(int error);
    static QString text(Cause cause);

private:
    std::atomic<int> mCause{int(Cause::None)};
};
