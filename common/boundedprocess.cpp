#include "common/boundedprocess.h"

#include <QDebug>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

BoundedProcess::BoundedProcess(qint64 memoryBytes, QObject *parent)
    : QProcess(parent), mMemoryBytes(memoryBytes), mLeaveTimer(new QTimer(this))
{
    mLeaveTimer->setSingleShot(true);
    connect(mLeaveTimer, &QTimer::timeout, this, [this] {
        if (state() == QProcess::NotRunning)
            return;
        qWarning().noquote() << QStringLiteral("%1 did not leave when told to, killed").arg(program());
        mKilled = true;
        kill();
    });
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), mLeaveTimer, &QTimer::stop);
}

BoundedProcess::~BoundedProcess()
{
    // Nothing started here is left behind running, nor as a zombie.
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(1000);
    }
}

void BoundedProcess::leave(const QByteArray &word, int ms)
{
    if (state() == QProcess::NotRunning)
        return;
    if (!word.isEmpty())
        write(word + QByteArrayLiteral("\r\n"));
    closeWriteChannel();
    if (!mLeaveTimer->isActive())
        mLeaveTimer->start(ms);
}

void BoundedProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (mMemoryBytes <= 0)
        return;
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(mMemoryBytes);
    // Never above what the program itself was given.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        limit.rlim_cur = limit.rlim_max;
    else
        limit.rlim_cur = limit.rlim_max = wanted;
    ::setrlimit(RLIMIT_DATA, &limit);
}
