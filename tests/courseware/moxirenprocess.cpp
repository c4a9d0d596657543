/*
 * Runs a program as a child process and reads its output line by line. Lines are consumed as they
 * are searched, so callers must ask for them in the order they are printed; skipped ones survive
 * only in diagnostics().
 */
#include "moxirenprocess.h"

#include <QDeadlineTimer>
#include <QtGlobal>

MoxirenProcess::MoxirenProcess(const QStringList &arguments, const QProcessEnvironment &environment)
{
    mProcess.setProcessEnvironment(environment);
    mProcess.start(QStringLiteral(MOXIREN_PROGRAM), arguments, QIODevice::ReadWrite);
}

MoxirenProcess::~MoxirenProcess()
{
    if (mProcess.state() != QProcess::NotRunning) {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
}

QString MoxirenProcess::waitForLine(const QString &prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (mProcess.canReadLine()) {
            const QString line = QString::fromUtf8(mProcess.readLine()).trimmed();
            mLines << line;
            if (line.startsWith(prefix))
                return line;
        }
        // Checked after the buffered lines are drained, so a last line printed just before the
        // exit is still found.
        if (deadline.hasExpired() || mProcess.state() == QProcess::NotRunning)
            return QString();
        mProcess.waitForReadyRead(100);
    }
}

double MoxirenProcess::waitForValue(const QString &name)
{
    const QString line = waitForLine(name + QStringLiteral(": "));
    // Skips the name, colon and blank: "volume: 40" is cut at 8.
    return line.isEmpty() ? qQNaN() : line.mid(name.size() + 2).toDouble();
}

QString MoxirenProcess::diagnostics()
{
    // Kept: asking twice gives all of it again.
    mStandardError += QString::fromUtf8(mProcess.readAllStandardError());
    return mStandardError + mLines.join(QLatin1Char('\n'));
}
