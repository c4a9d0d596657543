#include "updatertestkit.h"

#include "updater/installbackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace UpdaterTestKit;

namespace {

constexpr int kRunMs = 120000;

// The main program of the test installations: it notes that it was started, and with how many
// arguments, in the file that ANSWER_STARTED_LOG names (outside the installation).
QByteArray fakeAnswer(const QByteArray &version)
{
    return "#!/bin/sh\n# " + version + "\necho \"started $#\" >> \"$ANSWER_STARTED_LOG\"\n";
}

} // namespace

// The built Updater run as the main program runs it, from the "updater" folder of an
// installation in a temporary folder: its exit code, its log file, and the start after a run
// that was killed half way.
class TestUpdaterProgram : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;

    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString dataHome() const { return root() + QStringLiteral("/data"); }
    QString installer() const { return inst() + QStringLiteral("/updater/Updater"); }
    QString logFile() const { return dataHome() + QStringLiteral("/Updater/answer_upgrade_log.txt"); }
    QString startedLog() const { return root() + QStringLiteral("/started.log"); }

    // An installation with a main program that notes its starts and the built installer.
    void makeInstallation()
    {
        QDir(inst()).removeRecursively();
        QList<Item> items = sampleInstallation();
        items[0] = file("Answer", fakeAnswer("old"), 0755);
        QVERIFY(makeTree(inst(), items));
        QVERIFY(QFile::remove(installer()));
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_PROGRAM), installer()));
        QVERIFY(QFile::setPermissions(installer(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                       QFile::ExeOther));
    }

    void startInstaller(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("ANSWER_STARTED_LOG"), startedLog());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(installer(), arguments);
        QVERIFY(process.waitForStarted(30000));
    }

    QString logText() const { return QString::fromUtf8(readFile(logFile())); }

private Q_SLOTS:
    void init()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(mTmp->isValid());
        makeInstallation();
    }
    void cleanup() { delete mTmp; }

    // Without an archive and an installation the installer has nothing to do: it says so in its
    // log and ends with 0. Every run appends to the log, each line led by the time alone.
    void tooFewArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("one") << QStringList{"/tmp/update.zip"};
    }
    void tooFewArguments()
    {
        QFETCH(QStringList, arguments);
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            startInstaller(process, arguments);
            QVERIFY(process.waitForFinished(kRunMs));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
        }
        const QString log = logText();
        QVERIFY2(log.endsWith(QLatin1String("\r\n")), qPrintable(log));
        const QStringList lines = log.chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        const QRegularExpression line(QStringLiteral(
            "^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\dDebug:you dont have enough arguments to run$"));
        for (const QString &text : lines)
            QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!QFile::exists(startedLog()));
    }

    // Killed while it unpacks the archive, the installer leaves a mix of old and new files; its
    // next start, without arguments as the main program hands such an installation over, brings
    // the old one back, leaves nothing of the dead run, and starts the main program. A termination
    // signal in the middle of the work ends it the same way: as a crash that the next start
    // repairs, never in an orderly way that would leave the mix for good.
    void killedDuringExtractionThenStartedAgain_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void killedDuringExtractionThenStartedAgain()
    {
        QFETCH(int, signo);
        const QMap<QString, QString> old = manifest(inst());
        // A large entry in the middle of the archive keeps the installer busy unpacking it long
        // enough to be caught at it (or, at the latest, just after it, still well before the
        // end). An archive that large is unpacked by several threads at once, so the program
        // before it in the archive may still be on its way: the kill waits for both.
        QList<Item> update = sampleUpdate();
        update[0] = file("Answer", fakeAnswer("new"), 0755);
        update.insert(3, file("media/big.bin", QByteArray(128 << 20, '\0'), 0644));
        // The release ships its installer, which replaces the running one: whichever of the two
        // the kill leaves in place starts and puts the installation back.
        for (Item &item : update) {
            if (item.path == QLatin1String("updater/Updater"))
                item = file("updater/Updater", readFile(QStringLiteral(UPDATER_PROGRAM)), 0755);
        }
        const QString archive = root() + QStringLiteral("/update.zip");
        QVERIFY(writeArchive(archive, update));

        QProcess process;
        startInstaller(process, {archive, inst()});
        // The big entry is the only one in media/: any partial file there is its.
        const QDir media(inst() + QStringLiteral("/media"));
        const QString big = media.filePath(QStringLiteral("big.bin"));
        const auto caught = [&] {
            const bool atBig =
                QFileInfo::exists(big) ||
                !media.entryList({QStringLiteral(".answer-update.partial*")}, QDir::Files | QDir::Hidden)
                     .isEmpty();
            return atBig && readFile(inst() + QStringLiteral("/Answer")) == fakeAnswer("new");
        };
        // The installer is stopped while the test looks and goes on in short steps between the
        // looks: a test slowed down by a loaded machine slows the installer alike, and does not
        // miss the middle of its work.
        const pid_t pid = pid_t(process.processId());
        // Its state letter in /proc: "T" once every thread of it has stopped, "Z" once it ended,
        // "X" when it is gone; else the letter of a thread still on its way (a stop signal reaches
        // the threads one by one).
        const auto state = [pid] {
            const QString task = QStringLiteral("/proc/%1/task").arg(pid);
            const QStringList threads = QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            char found = 'X';
            for (const QString &thread : threads) {
                QFile stat(task + QLatin1Char('/') + thread + QStringLiteral("/stat"));
                const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
                const int end = text.lastIndexOf(')');
                if (end < 0 || end + 2 >= text.size())
                    continue;
                found = text.at(end + 2);
                if (found != 'T' && found != 't')
                    return found;
            }
            return found;
        };
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            ::kill(pid, SIGSTOP);
            char now = state();
            while (now == 'R' || now == 'S' || now == 'D') {
                QThread::usleep(50);
                now = state();
            }
            QVERIFY2(now == 'T' || now == 't',
                     qPrintable(QStringLiteral("state %1: ").arg(QChar(now)) + logText()));
            if (caught())
                break;
            QVERIFY2(process.state() == QProcess::Running, qPrintable(logText()));
            QVERIFY2(timer.elapsed() < kRunMs, qPrintable(logText()));
            ::kill(pid, SIGCONT);
            QThread::usleep(200);
        }
        ::kill(pid, signo);
        ::kill(pid, SIGCONT);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY2(QFile::exists(inst() + QStringLiteral("/updater/update.marker")), "killed after the update");
        QCOMPARE(readFile(inst() + QStringLiteral("/Answer")), fakeAnswer("new"));

        QProcess again;
        startInstaller(again, {});
        QVERIFY(again.waitForFinished(kRunMs));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(differences(old, manifest(inst())), QStringList());
        QVERIFY(InstallBackup::backupsIn(dataHome() + QStringLiteral("/Updater/backup"),
                                         InstallBackup::tagFor(inst()))
                    .isEmpty());
        // The old main program, started once, without argument.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(startedLog()), QByteArray("started 0\n"), kRunMs);
        const QString log = logText();
        QVERIFY2(log.contains(QLatin1String("rolled back an interrupted update")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("begin exec  \"%1/Answer\"").arg(inst())), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("you dont have enough arguments to run")), qPrintable(log));
    }

    // A shared installation: the installation's folder belongs to the teachers' group and every
    // member may write it. Teacher A's update dies half way (killed while it unpacks); teacher B
    // clicks the desktop entry: the start script finds the marker and runs the installer first,
    // which puts the installation back from A's backup (in the installation's own folder, where B
    // reads it) and starts the program of a whole release with the script's arguments. Each
    // account runs as itself (its own numeric uid, the group's gid), under the umask given.
    void sharedInstallationStartsWholeForAnotherMember_data()
    {
        QTest::addColumn<QString>("umask");
        QTest::addColumn<QStringList>("arguments"); // B's, as the desktop or a command line gives them
        QTest::newRow("umask 002, from the desktop") << "002" << QStringList();
        QTest::newRow("umask 022, with arguments") << "022" << QStringList{"-r", "x y"};
    }
    void sharedInstallationStartsWholeForAnotherMember()
    {
        QFETCH(QString, umask);
        QFETCH(QStringList, arguments);
        constexpr int kGroup = 4242;
        const QString teacherA = QStringLiteral("4101");
        const QString teacherB = QStringLiteral("4102");
        // The folders above the installation are open to both teachers.
        QVERIFY(::chmod(QFile::encodeName(root()).constData(), 0755) == 0);
        QList<Item> update = sampleUpdate();
        update[0] = file("Answer", fakeAnswer("new"), 0755);
        update.insert(3, file("media/big.bin", QByteArray(128 << 20, '\0'), 0644));
        update.append(file("fresh/folder/added.txt", "added by the update\n", 0644));
        // The release's installer is a real one: whichever of the two the kill leaves in place puts
        // the installation back.
        for (Item &item : update) {
            if (item.path == QLatin1String("updater/Updater"))
                item = file("updater/Updater", readFile(QStringLiteral(UPDATER_PROGRAM)), 0755);
        }
        // The desktop's start, the project's own script.
        const QString script = inst() + QStringLiteral("/answer");
        QVERIFY(QFile::copy(
            qEnvironmentVariable("ANSWER_SOURCE_DIR") + QStringLiteral("/packaging/answer.sh"), script));
        QVERIFY(::chmod(QFile::encodeName(script).constData(), 0755) == 0);
        const QString archive = root() + QStringLiteral("/update.zip");
        QVERIFY(writeArchive(archive, update));
        // Downloaded by teacher A, whose it is.
        QVERIFY(::chown(QFile::encodeName(archive).constData(), teacherA.toUInt(), kGroup) == 0);
        // The school's setup: the installation is the group's, writable by it, setgid folders.
        QProcess setup;
        setup.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                           QStringLiteral("chown -R %1:%2 \"$1\" && chmod -R g+rwX \"$1\" && "
                                                          "find \"$1\" -type d -exec chmod g+s {} +")
                                               .arg(teacherA)
                                               .arg(kGroup),
                                           QStringLiteral("sh"), inst()});
        QVERIFY(setup.waitForFinished(30000) && setup.exitCode() == 0);
        const QMap<QString, QString> old = manifest(inst());
        QFile started(startedLog());
        QVERIFY(started.open(QIODevice::WriteOnly));
        started.close();
        QVERIFY(started.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
        // Each teacher's own data folder (the installer's log lies there).
        const auto asTeacher = [&](QProcess &process, const QString &uid, const QString &program,
                                   const QStringList &arguments) {
            const QString home = root() + QStringLiteral("/home") + uid;
            QDir().mkpath(home);
            QVERIFY(::chown(QFile::encodeName(home).constData(), uid.toUInt(), kGroup) == 0);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_DATA_HOME"), home);
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("ANSWER_STARTED_LOG"), startedLog());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            const QString runtime = home + QStringLiteral("/run");
            QDir().mkpath(runtime);
            QVERIFY(::chown(QFile::encodeName(runtime).constData(), uid.toUInt(), kGroup) == 0);
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList command{QStringLiteral("--reuid=") + uid,
                                QStringLiteral("--regid=%1").arg(kGroup),
                                QStringLiteral("--groups=%1").arg(kGroup),
                                QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("umask %1 && exec \"$0\" \"$@\"").arg(umask),
                                program};
            process.start(QStringLiteral("setpriv"), command + arguments);
            QVERIFY(process.waitForStarted(30000));
        };

        QProcess updateA;
        asTeacher(updateA, teacherA, installer(), {archive, inst()});
        // Killed once its marker is there and the new program is in place: the installation is a
        // mix of both releases.
        const QString marker = inst() + QStringLiteral("/updater/update.marker");
        QElapsedTimer clock;
        clock.start();
        while (
            !(QFile::exists(marker) && readFile(inst() + QStringLiteral("/Answer")) == fakeAnswer("new")) &&
            !updateA.waitForFinished(1) && clock.elapsed() < kRunMs) {
        }
        ::kill(pid_t(updateA.processId()), SIGKILL);
        QVERIFY(updateA.waitForFinished(30000));
        const QString logA = QString::fromUtf8(readFile(root() + QStringLiteral("/home") + teacherA +
                                                        QStringLiteral("/Updater/answer_upgrade_log.txt")));
        QVERIFY2(QFile::exists(marker), qPrintable(QStringLiteral("killed half way: ") + logA));
        // Nothing of it lies in A's home: the backup is the installation's.
        QVERIFY(InstallBackup::backupsIn(root() + QStringLiteral("/home") + teacherA +
                                             QStringLiteral("/Updater/backup"),
                                         InstallBackup::tagFor(inst()))
                    .isEmpty());

        QProcess startB;
        asTeacher(startB, teacherB, inst() + QStringLiteral("/answer"), arguments);
        QVERIFY(startB.waitForFinished(kRunMs));
        QCOMPARE(startB.exitCode(), 0);
        // B's start ran the old release, whole, with the script's arguments.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(startedLog()),
                                  "started " + QByteArray::number(arguments.size()) + "\n", kRunMs);
        // The installer's records aside (the group's backup folder stays, empty).
        QMap<QString, QString> now = manifest(inst());
        for (auto it = now.begin(); it != now.end();)
            it = it.key().startsWith(QLatin1String("updater/update.")) ? now.erase(it) : it + 1;
        QCOMPARE(differences(old, now), QStringList());
        QVERIFY(!QFile::exists(marker));
        QVERIFY(InstallBackup::backupsIn(inst() + QStringLiteral("/updater/update.backup"),
                                         InstallBackup::tagFor(inst()))
                    .isEmpty());
    }

    // Once the update is done and its window waits for the teacher, a termination signal (a
    // logout) closes the installer in order: exit code 0 and a log without complaints.
    void terminationSignalAfterTheUpdateEndsInOrder()
    {
        QList<Item> update = sampleUpdate();
        update[0] = file("Answer", fakeAnswer("new"), 0755);
        const QString archive = root() + QStringLiteral("/update.zip");
        QVERIFY(writeArchive(archive, update));
        QProcess process;
        startInstaller(process, {archive, inst()});
        // Done: the marker goes last but for the backup, then the window takes the outcome.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QLatin1String("outcome shown: success")), kRunMs);
        QVERIFY(logText().contains(QLatin1String("update success")));
        QVERIFY(!QFile::exists(inst() + QStringLiteral("/updater/update.marker")));
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(readFile(inst() + QStringLiteral("/Answer")), fakeAnswer("new"));
        QVERIFY(!QFile::exists(inst() + QStringLiteral("/updater/update.marker")));
        const QString log = logText();
        QVERIFY2(log.contains(QLatin1String("signal 15 received, quitting")), qPrintable(log));
        for (const char *unclean : {"failed", "Destroyed while", "QObject::", "QThread"})
            QVERIFY2(!log.contains(QLatin1String(unclean)), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterProgram)
#include "tst_updaterprogram.moc"
