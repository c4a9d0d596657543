// The upload line of class results on a data folder that cannot be written for a while (a
// read-only home at login, a home turned read-only mid-run, a folder another program holds): a
// result goes only once its stored file marks it as sent, waits while the folder refuses, the
// teacher hears of it once, and it goes exactly once when the folder takes files again, also
// across the next start of the program.
//
// A read-only folder is a tmpfs of the test's own, remounted read-only: the tests run as root, for
// whom a folder's permissions refuse nothing. The process takes a mount namespace of its own before
// any thread exists, so its mounts are seen by nobody else and go with it.
#include "fakeplatform.h"
#include "messageboxwatcher.h"
#include "sampleschool.h"
#include "testenv.h"
#include "testwaits.h"

#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "foundation/datafolderlock.h"
#include "foundation/storedfile.h"
#include "foundation/writetrouble.h"
#include "shell/uploadnotices.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kSavePath = QStringLiteral("/student/answer/save.htm");

// Why the data folder cannot be made read-only here; empty when it can.
QString &mountTrouble()
{
    static QString why;
    return why;
}

// A mount namespace of the process's own (root only), before any thread exists.
void useOwnMountNamespace()
{
    if (::geteuid() != 0)
        mountTrouble() = QStringLiteral("not root: no mount namespace of the test's own");
    else if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        mountTrouble() = QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

ResultUploadLine::Entry quickEntry(int questionId)
{
    ResultUploadLine::Entry e;
    e.route = ResultUploadLine::QuickQuestion;
    e.groupId = 101;
    e.questionId = questionId;
    e.answerInfo = QStringLiteral(R"([{"sid":101001,"status":true,"answerTime":3,"answer":"A"}])");
    e.course = QStringLiteral("英语");
    e.uploadTime = QStringLiteral("2024-03-05 10:00:00");
    e.rightAnswer = QStringLiteral("A");
    e.lesson = 3;
    return e;
}

} // namespace

class TestResultUploadDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readOnlyAtLogin();
    void readOnlyMidRun_data();
    void readOnlyMidRun();
    void folderHeldByAnotherProgram();
    void folderFreedWhileLoggedOut();
    void oneNoticeForEveryStore();

private:
    bool setReadOnly(bool readOnly)
    {
        const QByteArray dir = QFile::encodeName(mEnv->dataDir());
        return ::mount("tmpfs", dir.constData(), "tmpfs",
                       MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }
    qint64 enqueue(ResultUploadLine::Entry e)
    {
        e.teacher = mMgr->teacherUserId();
        return mLine->enqueue(e);
    }
    // The question ids of the quick saves the platform took, in order.
    QStringList taken() const
    {
        QStringList out;
        for (const FakePlatform::Request &r : mPlatform->requests(FakePlatform::CmdClient, kSavePath))
            out << r.value(QStringLiteral("questionId"));
        return out;
    }
    int notices(const QString &part) const
    {
        return int(std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                                 [&](const SeenMessageBox &b) { return b.message.contains(part); }));
    }
    QStringList storedFiles() const
    {
        return QDir(ResultUploadLine::folder()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }
    // The program again: a new line, which reads what is stored after the login, sends its own
    // new result behind it; whatever was sent before stays sent once.
    void restartAndSend(int questionId)
    {
        mLine = std::make_unique<ResultUploadLine>(mMgr.get());
        UploadNotices::follow(*mLine);
        mLine->setRetryInterval(200ms);
        enqueue(quickEntry(questionId));
        QTRY_VERIFY(mLine->pending().isEmpty());
    }

    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<PlatMgr> mMgr;
    std::unique_ptr<ResultUploadLine> mLine;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
};

void TestResultUploadDisk::initTestCase()
{
    if (!mountTrouble().isEmpty())
        QSKIP(qPrintable(mountTrouble()));
    mEnv = std::make_unique<TestEnv>();
}

void TestResultUploadDisk::init()
{
    const QByteArray dir = QFile::encodeName(mEnv->dataDir());
    if (::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=4m") != 0)
        QSKIP(qPrintable(QStringLiteral("no tmpfs mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    mPlatform = std::make_unique<FakePlatform>();
    QVERIFY(mPlatform->listen());
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    mMgr = std::make_unique<PlatMgr>();
    mMgr->setReplyTimeout(5s);
    QVERIFY(logInSampleTeacher(mMgr.get(), 5000));
    QTRY_VERIFY_WITH_TIMEOUT(!mMgr->termBegin().isEmpty(), 5000);
    mPlatform->clearRequests();
    mBoxes = std::make_unique<MessageBoxWatcher>();
    // Each case is a run of its own as far as the notice goes.
    WriteTrouble::forget();
}

void TestResultUploadDisk::cleanup()
{
    mLine.reset();
    mMgr.reset();
    mBoxes.reset();
    mPlatform.reset();
    DataFolderLock::instance()->release();
    ::umount2(QFile::encodeName(mEnv->dataDir()).constData(), MNT_DETACH);
}

// A result an earlier run left waiting, the home read-only at the next login: nothing goes, one
// notice names the folder and the disk's reason; writable again, it goes once, and the start after
// sends only its own new result.
void TestResultUploadDisk::readOnlyAtLogin()
{
    {
        mLine = std::make_unique<ResultUploadLine>(mMgr.get());
        UploadNotices::follow(*mLine);
        mPlatform->setCode(FakePlatform::CmdClient, kSavePath, 1, QStringLiteral("保存失败"));
        enqueue(quickEntry(81));
        QTRY_COMPARE(taken().size(), 1);
        QTRY_VERIFY(!mLine->inFlight());
        mLine.reset();
        mPlatform->clearFaults();
        mPlatform->clearRequests();
        mBoxes->clear();
    }
    QCOMPARE(storedFiles(), QStringList{QStringLiteral("1001_101.json")});
    QVERIFY(setReadOnly(true));
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    mLine->setRetryInterval(200ms);
    QTRY_COMPARE(notices(QStringLiteral("Read-only file system")), 1);
    QVERIFY(mBoxes->last().message.contains(mEnv->dataDir()));
    // Retries meanwhile change nothing and say nothing more.
    for (int i = 0; i < 3; ++i)
        mLine->retry();
    QCOMPARE(taken(), QStringList());
    QVERIFY(setReadOnly(false));
    QTRY_COMPARE(taken(), QStringList{QStringLiteral("81")});
    QTRY_VERIFY(mLine->pending().isEmpty());
    QTRY_COMPARE(storedFiles(), QStringList());
    QCOMPARE(mBoxes->count(), 1);
    restartAndSend(82);
    QCOMPARE(taken(), QStringList({QStringLiteral("81"), QStringLiteral("82")}));
}

// The home turns read-only mid-run: before a waiting result's retry (its mark cannot be stored, it
// waits), or while its send is out (taken, its file cannot be emptied: it is never read back as
// waiting). Writable again, the files catch up; the next start sends nothing twice.
void TestResultUploadDisk::readOnlyMidRun_data()
{
    QTest::addColumn<bool>("underTheSend");
    QTest::newRow("before the retry") << false;
    QTest::newRow("under the send") << true;
}

void TestResultUploadDisk::readOnlyMidRun()
{
    QFETCH(bool, underTheSend);
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    mLine->setRetryInterval(200ms);
    QStringList sent;
    if (underTheSend) {
        mPlatform->setDelay(FakePlatform::CmdClient, kSavePath, 1500);
        connect(mPlatform.get(), &FakePlatform::requestReceived, this, [this](const FakePlatform::Request &r) {
            if (r.path == kSavePath)
                QVERIFY(setReadOnly(true));
        });
        enqueue(quickEntry(81));
        QTRY_VERIFY(mLine->pending().isEmpty());
        disconnect(mPlatform.get(), &FakePlatform::requestReceived, this, nullptr);
        QTRY_COMPARE(notices(QStringLiteral("Read-only file system")), 1);
        // The taken result is still in its file, but a new login does not send it again.
        Q_EMIT mMgr->login_result(0, QString());
        mLine->retry();
        sent << QStringLiteral("81");
    } else {
        mPlatform->setCode(FakePlatform::CmdClient, kSavePath, 1, QStringLiteral("保存失败"));
        enqueue(quickEntry(81));
        QTRY_COMPARE(taken().size(), 1);
        QTRY_VERIFY(!mLine->inFlight());
        // The failure's box comes from the event loop: shown before the count starts again.
        QTRY_COMPARE(notices(QStringLiteral("保存失败")), 1);
        mBoxes->clear();
        QVERIFY(setReadOnly(true));
        mPlatform->clearFaults();
        mLine->retry();
        QTRY_COMPARE(notices(QStringLiteral("Read-only file system")), 1);
        QCOMPARE(taken().size(), 1);
        QCOMPARE(mLine->pending().size(), 1);
        sent << QStringLiteral("81") << QStringLiteral("81");
    }
    QVERIFY(setReadOnly(false));
    QTRY_COMPARE(storedFiles(), QStringList());
    QTRY_VERIFY(mLine->pending().isEmpty());
    QCOMPARE(taken(), sent);
    QCOMPARE(mBoxes->count(), 1);
    restartAndSend(82);
    QCOMPARE(taken(), sent << QStringLiteral("82"));
}

// Another program holds the data folder (a second PC on the same home): this one sends none of
// the stored results and stores nothing, the teacher hears it once; when the other ends, the
// waiting results go once, the stored one first.
void TestResultUploadDisk::folderHeldByAnotherProgram()
{
    {
        mLine = std::make_unique<ResultUploadLine>(mMgr.get());
        UploadNotices::follow(*mLine);
        mPlatform->setCode(FakePlatform::CmdClient, kSavePath, 1, QStringLiteral("保存失败"));
        enqueue(quickEntry(81));
        QTRY_COMPARE(taken().size(), 1);
        QTRY_VERIFY(!mLine->inFlight());
        mLine.reset();
        mPlatform->clearFaults();
        mPlatform->clearRequests();
        mBoxes->clear();
    }
    DataFolderLock::instance()->release();
    // The other program: a process of its own holding the lock file until its input ends.
    QProcess other;
    other.start(QStringLiteral("flock"), {QStringLiteral("-x"), DataFolderLock::filePath(), QStringLiteral("-c"),
                                          QStringLiteral("echo held; cat")});
    QVERIFY(other.waitForReadyRead(kSignalWaitMs));
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    mLine->setRetryInterval(200ms);
    enqueue(quickEntry(82));
    QTRY_COMPARE(notices(QStringLiteral("另一个运行中的本程序")), 1);
    mLine->retry();
    QCOMPARE(taken(), QStringList());
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(kSignalWaitMs));
    QTRY_COMPARE(taken(), QStringList({QStringLiteral("81"), QStringLiteral("82")}));
    QTRY_COMPARE(storedFiles(), QStringList());
    QCOMPARE(mBoxes->count(), 1);
}

// The folder another program held is let go while nobody is logged in, and the waiting result is
// changed (a quick question's answer put right): its file is written whole with what an earlier run
// left in it as well, and the next run sends both.
void TestResultUploadDisk::folderFreedWhileLoggedOut()
{
    {
        mLine = std::make_unique<ResultUploadLine>(mMgr.get());
        mPlatform->setCode(FakePlatform::CmdClient, kSavePath, 1, QStringLiteral("保存失败"));
        enqueue(quickEntry(81));
        QTRY_COMPARE(taken().size(), 1);
        QTRY_VERIFY(!mLine->inFlight());
        mLine.reset();
        mPlatform->clearFaults();
        mPlatform->clearRequests();
    }
    DataFolderLock::instance()->release();
    QProcess other;
    other.start(QStringLiteral("flock"), {QStringLiteral("-x"), DataFolderLock::filePath(), QStringLiteral("-c"),
                                          QStringLiteral("echo held; cat")});
    QVERIFY(other.waitForReadyRead(kSignalWaitMs));
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    const qint64 id = enqueue(quickEntry(82));
    mLine->retry();
    QCOMPARE(taken(), QStringList());
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    mMgr->logout();
    QTRY_COMPARE(loggedOut.count(), 1);
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(kSignalWaitMs));

    ResultUploadLine::Entry putRight = quickEntry(82);
    putRight.rightAnswer = QStringLiteral("B");
    QVERIFY(mLine->replace(id, putRight));
    mLine.reset();

    QVERIFY(logInSampleTeacher(mMgr.get(), 5000));
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    QTRY_COMPARE(taken(), QStringList({QStringLiteral("81"), QStringLiteral("82")}));
    QTRY_COMPARE(storedFiles(), QStringList());
}

// A read-only home at login: the settings, a class's cached files in a folder not yet made, and the
// waiting results all fail to be written; the teacher gets one notice, naming the folder and the
// disk's own reason (not the "No such file or directory" of a file whose folder could not be made).
void TestResultUploadDisk::oneNoticeForEveryStore()
{
    {
        QSettings ini(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("class/name"), QStringLiteral("一年级1班"));
        QVERIFY(StoredFile::syncSettings(ini));
    }
    mLine = std::make_unique<ResultUploadLine>(mMgr.get());
    UploadNotices::follow(*mLine);
    mLine->setRetryInterval(200ms);
    QVERIFY(setReadOnly(true));
    QSettings ini(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("class/name"), QStringLiteral("一年级2班"));
    QVERIFY(!StoredFile::syncSettings(ini));
    for (const QString &name : {QStringLiteral("seat/101.json"), QStringLiteral("students_101.json")}) {
        const QString path = mEnv->dataFile(name);
        QString why;
        QVERIFY(!StoredFile::replace(path, "[]", &why));
        StoredFile::tellNotWritten(path, why);
    }
    enqueue(quickEntry(81));
    QTRY_VERIFY(mBoxes->count() >= 1);
    mLine->retry();
    QCOMPARE(mBoxes->count(), 1);
    QVERIFY2(mBoxes->last().message.contains(QStringLiteral("Read-only file system")) &&
                 mBoxes->last().message.contains(mEnv->dataDir()),
             qPrintable(mBoxes->last().message));
    QCOMPARE(taken(), QStringList());
    QVERIFY(setReadOnly(false));
    QTRY_COMPARE(taken(), QStringList{QStringLiteral("81")});
    QCOMPARE(mBoxes->count(), 1);
}

int main(int argc, char **argv)
{
    useOwnMountNamespace();
    QApplication app(argc, argv);
    TestResultUploadDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultuploaddisk.moc"
