// The project's own installation, laid out by its install rule from this build, and updated with
// the update package its release rule makes: it runs wherever its folder is moved, and a power cut
// at any instant of an update leaves an installation whose next start, by the path the desktop
// starts it with, runs a whole release, old or new.
#include "updatertestkit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace UpdaterTestKit;

namespace {

constexpr int kRunMs = 120000;

// A run of a program to its end: its exit code, or -1 when it did not end normally; its output.
int run(const QString &program, const QStringList &arguments, QString *output = nullptr,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kRunMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF");
}

// The main program of the update runs: it notes each start in ANSWER_STARTED_LOG. The rest of the
// installation is the real one.
QByteArray fakeAnswer(const QByteArray &version)
{
    return "#!/bin/sh\n# " + version + "\necho \"started\" >> \"$ANSWER_STARTED_LOG\"\n";
}

bool copyTree(const QString &from, const QString &to)
{
    return run(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT
    QTemporaryDir mTmp;

    QString root() const { return QDir(mTmp.path()).canonicalPath(); }
    QString prefix() const { return root() + QStringLiteral("/prefix"); }
    QString program() const { return prefix() + QStringLiteral("/lib/answer"); }
    // The update runs' two releases, and the package of the new one.
    QString oldRelease() const { return root() + QStringLiteral("/old"); }
    QString newRelease() const { return root() + QStringLiteral("/new"); }
    QString packages() const { return root() + QStringLiteral("/packages"); }
    QString package() const { return packages() + QStringLiteral("/answer-9.9.9.zip"); }

    QProcessEnvironment runEnvironment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("ANSWER_STARTED_LOG"), home + QStringLiteral("/started.log"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTmp.isValid());
        QString output;
        const int code = run(QStringLiteral("cmake"),
                             {QStringLiteral("--install"), QStringLiteral(ANSWER_BUILD_DIR), QStringLiteral("--prefix"),
                              prefix(), QStringLiteral("--strip")},
                             &output);
        QVERIFY2(code == 0, qPrintable(output));
    }

    // What a school gets: the program, its two players, the page viewer, the plugins, the
    // installer in updater/, the version, the start script, a command and a desktop entry.
    void layout()
    {
        for (const char *name : {"answer", "Answer", "LocalPageViewer", "Moxiren", "OrvixVideoPlayer",
                                 "updater/Updater", "plugins/answer_webview.so", "plugins/answer_pdfview.so",
                                 "plugins/answer_pdfpages", "plugins/answer_sound.so", "plugins/answer_audioin.so"}) {
            const QFileInfo info(program() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(info.isFile(), name);
            if (!QByteArray(name).endsWith(".so"))
                QVERIFY2(info.isExecutable(), name);
        }
        QSettings version(program() + QStringLiteral("/version.ini"), QSettings::IniFormat);
        QVERIFY(version.value(QStringLiteral("answer/version_code")).toInt() > 0);
        QVERIFY(!version.value(QStringLiteral("answer/version_name")).toString().isEmpty());
        QCOMPARE(QFileInfo(prefix() + QStringLiteral("/bin/answer")).canonicalFilePath(),
                 program() + QStringLiteral("/answer"));
        const QByteArray desktop = readFile(prefix() + QStringLiteral("/share/applications/answer.desktop"));
        QVERIFY(desktop.contains("\nExec=answer\n"));
        QVERIFY(desktop.contains("\nIcon=answer\n"));
        QVERIFY(QFileInfo(prefix() + QStringLiteral("/share/icons/hicolor/256x256/apps/answer.png")).size() > 0);
    }

    // Moved to another folder, every program and library still finds everything it links, and
    // none looks into the build folder.
    void runsWhereverMoved()
    {
        const QString moved = root() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().rename(prefix(), moved));
        const auto back = qScopeGuard([&] { QDir().rename(moved, prefix()); });
        int checked = 0;
        QDirIterator it(moved, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!isElf(path))
                continue;
            ++checked;
            QString linked;
            QCOMPARE(run(QStringLiteral("ldd"), {path}, &linked), 0);
            QVERIFY2(!linked.contains(QLatin1String("not found")), qPrintable(path + QLatin1Char('\n') + linked));
            QString dynamic;
            QCOMPARE(run(QStringLiteral("readelf"), {QStringLiteral("-d"), path}, &dynamic), 0);
            QVERIFY2(!dynamic.contains(QStringLiteral(ANSWER_BUILD_DIR)), qPrintable(path));
        }
        QVERIFY(checked >= 10);
    }

    // The release rule's update package of a newer release: the installation's files relative to
    // its folder, and the version record the platform announces, whose MD5 is the zip's.
    void updatePackage()
    {
        QVERIFY(copyTree(program(), oldRelease()));
        QVERIFY(QFile::remove(oldRelease() + QStringLiteral("/Answer")));
        QVERIFY(makeTree(oldRelease(), {file("Answer", fakeAnswer("old"), 0755)}));
        QVERIFY(copyTree(oldRelease(), newRelease()));
        QList<Item> changes{file("Answer", fakeAnswer("new"), 0755),
                            file("version.ini", "[answer]\nversion_code=99999\nversion_name=9.9.9\n", 0644),
                            // Large enough that the installer is caught unpacking it.
                            file("media/big.bin", QByteArray(128 << 20, '\0'), 0644)};
        for (int i = 0; i < 200; ++i)
            changes.append(file(QStringLiteral("assets/item%1.txt").arg(i), QByteArray::number(i), 0644));
        for (const Item &item : changes)
            QFile::remove(newRelease() + QLatin1Char('/') + item.path);
        QVERIFY(makeTree(newRelease(), changes));

        QString output;
        QCOMPARE(run(QStringLiteral("bash"),
                     {QStringLiteral(ANSWER_SOURCE_DIR "/scripts/update-package.sh"), newRelease(), packages()}, &output),
                 0);
        QVERIFY2(QFile::exists(package()), qPrintable(output));
        const QJsonObject record =
            QJsonDocument::fromJson(readFile(packages() + QStringLiteral("/answer-9.9.9.json"))).object();
        QCOMPARE(record.value(QStringLiteral("version_code")).toInt(), 99999);
        QCOMPARE(record.value(QStringLiteral("version_name")).toString(), QStringLiteral("9.9.9"));
        QCOMPARE(record.value(QStringLiteral("url")).toString(), QStringLiteral("answer-9.9.9.zip"));
        QCOMPARE(record.value(QStringLiteral("md5")).toString().toLatin1(),
                 QCryptographicHash::hash(readFile(package()), QCryptographicHash::Md5).toHex());
        QString listed;
        QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package()}, &listed), 0);
        const QStringList entries = listed.split(QLatin1Char('\n'));
        for (const char *name : {"answer", "Answer", "updater/Updater", "version.ini", "plugins/answer_webview.so"})
            QVERIFY2(entries.contains(QLatin1String(name)), name);
    }

    // The power goes at some instant of the update (the installer killed with everything it
    // started); the next start by the desktop's path (the start script) runs a whole release: the
    // old one put back by the installer, which then starts it, or the new one when the update had
    // ended.
    void powerCutAtAnyInstant_data()
    {
        QTest::addColumn<int>("cutAfterMs");
        QTest::newRow("as the update begins") << 0;
        QTest::newRow("0.1 s into the unpack") << 100;
        QTest::newRow("0.25 s into the unpack") << 250;
        QTest::newRow("0.7 s into the unpack") << 700;
        QTest::newRow("no cut") << -1;
    }
    void powerCutAtAnyInstant()
    {
        QFETCH(int, cutAfterMs);
        QVERIFY(QFile::exists(package()));
        QTemporaryDir run;
        const QString inst = run.path() + QStringLiteral("/inst");
        QVERIFY(copyTree(oldRelease(), inst));
        const QMap<QString, QString> oldFiles = manifest(inst);
        const QMap<QString, QString> newFiles = manifest(newRelease());
        const QProcessEnvironment env = runEnvironment(run.path());
        const QString marker = inst + QStringLiteral("/updater/update.marker");

        QProcess installer;
        installer.setProcessEnvironment(env);
        installer.start(inst + QStringLiteral("/updater/Updater"), {package(), inst});
        QVERIFY(installer.waitForStarted(30000));
        bool cut = false;
        if (cutAfterMs >= 0) {
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(marker) && installer.state() == QProcess::Running && clock.elapsed() < kRunMs)
                QThread::usleep(200);
            clock.restart();
            // The instant of the cut is what this case is about, not something to wait for.
            while (clock.elapsed() < cutAfterMs && installer.state() == QProcess::Running)
                QThread::usleep(200);
            cut = installer.state() == QProcess::Running && QFile::exists(marker);
            ::kill(pid_t(installer.processId()), SIGKILL);
            QVERIFY(installer.waitForFinished(30000));
            // The first cut comes while the installation is a mix; the later ones may find the
            // update over on a fast machine, which must be whole as well.
            if (cutAfterMs == 0)
                QVERIFY(cut);
            qInfo() << (cut ? "cut in the middle of the update" : "the update had ended before the cut");
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker) && QFile::exists(inst + QStringLiteral("/media/big.bin")),
                                     kRunMs);
            ::kill(pid_t(installer.processId()), SIGTERM);
            QVERIFY(installer.waitForFinished(30000));
        }

        // The next start, as the desktop starts the program.
        QString output;
        QCOMPARE(::run(inst + QStringLiteral("/answer"), {}, &output, env), 0);
        const QMap<QString, QString> after = manifest(inst);
        QVERIFY2(after == oldFiles || after == newFiles,
                 qPrintable(differences(oldFiles, after).join(QLatin1Char('\n'))));
        QVERIFY(!QFile::exists(marker));
        if (cut)
            QCOMPARE(after, oldFiles);
        // The program of that release started, once.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(run.path() + QStringLiteral("/started.log")), QByteArray("started\n"),
                                  kRunMs);
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
