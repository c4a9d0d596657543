// Runs the installer's worker in a process of its own, so the tests can kill it (SIGKILL) at a
// known step or at any moment and then check what the next start recovers.
//
//   updater_runner update <archive> <installation> <backup folder> [--pause]
//   updater_runner recover <installation> <backup folder> [--pause]
//   updater_runner sleep
//
// Every step of the worker is written to standard output as "step <name> <detail>"; with --pause
// the worker then waits for a line on standard input before it goes on. "sleep" only waits to be
// killed: a program running from the installation while it is updated.

#include "updater/updatethread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

UpdateThread::Checkpoint reporter(bool pause)
{
    return [pause](const QString &step, const QString &detail) {
        std::printf("step %s %s\n", qPrintable(step), detail.toUtf8().constData());
        std::fflush(stdout);
        if (pause) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                std::_Exit(3);
        }
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool pause = args.contains(QStringLiteral("--pause"));
    const QString command = args.value(1);

    if (command == QLatin1String("sleep")) {
        for (;;)
            QThread::sleep(1);
    }
    UpdateThread worker;
    worker.setCheckpoint(reporter(pause));
    if (command == QLatin1String("update") && args.size() >= 5) {
        worker.setZipPath(args.at(2));
        worker.setInstallDir(args.at(3));
        worker.setBackupDir(args.at(4));
        bool result = false;
        QObject::connect(&worker, &UpdateThread::updateFinished, [&result](bool ret) { result = ret; });
        worker.start();
        worker.wait();
        std::printf("finished %d\n", result ? 1 : 0);
        return result ? 0 : 1;
    }
    if (command == QLatin1String("recover") && args.size() >= 4) {
        worker.setInstallDir(args.at(2));
        worker.setBackupDir(args.at(3));
        std::printf("recovered %d\n", int(worker.recover()));
        return 0;
    }
    std::fprintf(stderr, "usage: updater_runner update|recover|sleep ...\n");
    return 2;
}
