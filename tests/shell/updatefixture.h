#pragma once

// The world of an in-program update, on loopback and in throw-away folders: an application
// directory with version.ini (installed code 5) whose upgrade/url points at a fake platform, the
// platform's two check answers and a release file that honours "Range" or ignores it, a
// temporary folder of its own (the system's, as the program sees it), and a stub installer that
// writes down how it was started. The release goes to "<data>/update".
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "shell/featureservices.h"
#include "shell/updater.h"
#include "shell/updatercommandline.h"
#include "station/activeruns.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

// What the updater asked of its hand-over: the command line it started and whether it quit.
struct HandOverRecord
{
    QString program;
    QStringList arguments;
    int starts = 0;
    int quits = 0;
};

// Starts the installer for real; only the quit is recorded, so the test process goes on.
class RecordingCommandLine : public UpdaterCommandLine
{
public:
    explicit RecordingCommandLine(std::shared_ptr<HandOverRecord> record) : mRecord(std::move(record)) {}
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        mRecord->program = program;
        mRecord->arguments = arguments;
        ++mRecord->starts;
        return UpdaterCommandLine::startDetached(program, arguments);
    }
    void quit() override { ++mRecord->quits; }

private:
    std::shared_ptr<HandOverRecord> mRecord;
};

class UpdateFixture
{
public:
    enum RangeMode { HonourRange, IgnoreRange };

    static constexpr int kInstalledCode = 5;
    static constexpr int kAnnouncedCode = 6;

    UpdateFixture() : mPreviousTmp(qgetenv("TMPDIR"))
    {
        QVERIFY(mTmp.isValid());
        // Each fixture is a start of its own on a data folder of its own.
        DataDir::instance()->path = env.dataDir();
        // The system's temporary folder: this test's own, to see that nothing there is taken.
        qputenv("TMPDIR", QFile::encodeName(mTmp.path()));
        QVERIFY(platform.listen());
        env.setAppIni(QStringLiteral("version.ini"), QStringLiteral("answer/version_code"), kInstalledCode);
        env.setAppIni(QStringLiteral("version.ini"), QStringLiteral("answer/version_name"),
                      QStringLiteral("5.0"));
        env.setAppIni(
            QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
            platform.url(FakePlatform::Platform, QStringLiteral("/appversion.htm?app=AnswerWindows")));

        release = QByteArray("PK\x03\x04", 4);
        while (release.size() < 100)
            release.append(char('a' + release.size() % 26));
        announced = QJsonObject{{"version_code", kAnnouncedCode}, {"version_name", "6.0"},
                                {"desc", "修复了若干问题"},       {"url", ""},
                                {"md5", md5Of(release)},          {"cdn_url", releaseUrl()}};

        platform.route(FakePlatform::Platform, QStringLiteral("/appversion.htm"), [this](const auto &) {
            return FakePlatform::Reply::code(
                0, QString(),
                {{"obj", QJsonObject{{"url", platform.url(FakePlatform::Platform,
                                                          QStringLiteral("/version.htm"))}}}});
        });
        platform.route(FakePlatform::Platform, QStringLiteral("/version.htm"),
                       [this](const auto &) { return FakePlatform::Reply::json(announced); });
        platform.route(FakePlatform::Platform, QStringLiteral("/release/answer_6.zip"),
                       [this](const FakePlatform::Request &request) { return releaseReply(request); });
    }
    ~UpdateFixture()
    {
        if (mPreviousTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", mPreviousTmp);
    }

    static QString md5Of(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    QString releaseUrl() const
    {
        return platform.url(FakePlatform::Platform, QStringLiteral("/release/answer_6.zip"));
    }
    QString tmpDir() const { return mTmp.path(); }
    // The program's own folder of the release.
    QString releaseDir() const { return env.dataFile(QStringLiteral("update")); }
    QString releasePath() const { return releaseDir() + QStringLiteral("/answer_6.zip"); }
    QString partialPath() const { return releasePath() + QStringLiteral(".part"); }
    QString infoPath() const { return releaseDir() + QStringLiteral("/answer_update_info.ini"); }
    // What the release folder holds (empty when it does not exist).
    QStringList releaseDirEntries() const
    {
        return QDir(releaseDir())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    int infoVersion() const
    {
        return QSettings(infoPath(), QSettings::IniFormat)
            .value(QStringLiteral("info/version_code"), -1)
            .toInt();
    }
    void setInfoVersion(int code) const { setInfoVersionAt(infoPath(), code); }
    static void setInfoVersionAt(const QString &path, int code)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QSettings info(path, QSettings::IniFormat);
        info.setValue(QStringLiteral("info/version_code"), code);
        info.sync();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QList<FakePlatform::Request> releaseRequests() const
    {
        return platform.requests(FakePlatform::Platform, QStringLiteral("/release/answer_6.zip"));
    }

    // The installer's place under the application directory, and a stub there that writes its
    // arguments, one a line, into a file beside it.
    QString installerPath() const { return env.appFile(QStringLiteral("updater/Updater")); }
    QString installerRecordPath() const { return env.appFile(QStringLiteral("updater/started_with.txt")); }
    void installStubInstaller() const
    {
        QVERIFY(QDir().mkpath(env.appFile(QStringLiteral("updater"))));
        write(installerPath(),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started_with.txt.tmp\"\n"
              "mv \"$(dirname \"$0\")/started_with.txt.tmp\" \"$(dirname \"$0\")/started_with.txt\"\n");
        QVERIFY(
            QFile::setPermissions(installerPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The stub's arguments once it has run; empty when it has not within the time.
    QStringList installerArguments(int timeoutMs = 10000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(installerRecordPath()) && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        const QString text = QString::fromUtf8(read(installerRecordPath()));
        return QFile::exists(installerRecordPath()) ? text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                                    : QStringList();
    }

    // An updater with short times and the recording hand-over.
    // Waiting for `waitFor` (this fixture's runs by default), asking the process's gate.
    std::unique_ptr<Updater> makeUpdater(ActiveRuns *waitFor = nullptr)
    {
        auto updater = std::make_unique<Updater>(waitFor ? *waitFor : runs, FeatureServices::ofProgram().gate);
        updater->setCheckTimeout(std::chrono::milliseconds(checkTimeoutMs));
        updater->setStallTimeout(std::chrono::milliseconds(stallTimeoutMs));
        updater->setCommandLine(std::make_unique<RecordingCommandLine>(handOver));
        return updater;
    }
    // Runs the check; true when it announced the new version.
    static bool check(Updater &updater)
    {
        QSignalSpy found(&updater, &Updater::new_version);
        updater.start();
        return found.wait(10000) || !found.isEmpty();
    }

    TestEnv env;
    FakePlatform platform;
    QByteArray release;
    QJsonObject announced;
    RangeMode rangeMode = HonourRange;
    // The release goes out in pieces of this size, 200 ms apart (-1: at once).
    int pieceBytes = -1;
    int checkTimeoutMs = 30000;
    int stallTimeoutMs = 60000;
    std::shared_ptr<HandOverRecord> handOver = std::make_shared<HandOverRecord>();
    // The card runs the updaters made here wait for.
    ActiveRuns runs;

private:
    FakePlatform::Reply releaseReply(const FakePlatform::Request &request) const
    {
        FakePlatform::Reply reply;
        reply.contentType = "application/zip";
        reply.body = release;
        reply.pieceBytes = pieceBytes;
        reply.pieceDelayMs = 200;
        const QByteArray range = request.headers.value("range");
        if (rangeMode == HonourRange && range.startsWith("bytes=") && range.endsWith('-')) {
            const int from = range.mid(6).chopped(1).toInt();
            reply.status = 206;
            reply.body = release.mid(from);
            reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(release.size() - 1) + '/' +
                                                       QByteArray::number(release.size())});
        }
        return reply;
    }

    QByteArray mPreviousTmp;
    QTemporaryDir mTmp;
};
