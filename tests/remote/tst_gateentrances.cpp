// Every entrance that opens something asks one gate. The test runs from a copy of itself in a
// folder of its own that stands for the installation ("Answer" and its "plugins"), so it can
// replace the installation under itself as an administrator's upgrade or another account's update
// does: the program's file renamed over by a new one, new plugins beside it. Then no entrance opens
// anything, nothing of the new installation is mapped or started, the phone hears that a restart
// is needed, and the teacher is told once.
#include "courseware/coursewarefeatures.h"
#include "courseware/mediafileoperator.h"
#include "courseware/mycourseware.h"
#include "foundation/datadir.h"
#include "loopback.h"
#include "messageboxwatcher.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "platform/installationchange.h"
#include "rawhttpclient.h"
#include "remote/msgprocessor.h"
#include "remote/msgserver.h"
#include "samplepdf.h"
#include "shell/classboardshow.h"
#include "shell/featureregistry.h"
#include "shell/featureservices.h"
#include "shell/opengate.h"
#include "shell/tmainwindow.h"
#include "testclips.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using PhoneRequest::get;

const char kInstallationVariable[] = "ANSWER_GATE_TEST_INSTALLATION";

QString installation()
{
    return QString::fromLocal8Bit(qgetenv(kInstallationVariable));
}

QString programFile()
{
    return installation() + QStringLiteral("/Answer");
}

// The files of this installation that the process maps now (its own program aside: that one is
// the running image, replaced or not).
QStringList mappedFromInstallation()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    const QString prefix = installation() + QLatin1Char('/');
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(at));
        if (path.startsWith(prefix) && !path.startsWith(programFile()))
            found.append(path);
    }
    found.removeDuplicates();
    return found;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A helper program of the installation that only says it was started.
bool writeMarkingProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\necho started >> \"$0.started\"\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestGateEntrances : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<MsgServer> mServer;
    std::unique_ptr<MsgProcessor> mExecutor;
    std::unique_ptr<TMainWindow> mPanel;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    quint16 mPort = 0;
    QString mPdf;

    QString mediaPlayer() const { return mEnv->appFile(QStringLiteral("Moxiren")); }
    bool playerStarted() const { return QFile::exists(mediaPlayer() + QStringLiteral(".started")); }

    // Top-level windows shown now, message boxes aside.
    static int shownWindows()
    {
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMessageBox *>(w))
                ++shown;
        }
        return shown;
    }

    // The installation replaced as an upgrade does it: a new program file renamed over the old
    // name, and the new release's plugins and helpers beside it.
    bool replaceInstallation()
    {
        const QString fresh = programFile() + QStringLiteral(".new");
        if (!copyFile(programFile(), fresh) ||
            ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(programFile()).constData()) != 0)
            return false;
        const QString built = TestEnv::binaryDir() + QStringLiteral("/app/plugins");
        const QString plugins = installation() + QStringLiteral("/plugins");
        for (const QString &name : QDir(built).entryList(QDir::Files)) {
            if (!copyFile(built + QLatin1Char('/') + name, plugins + QLatin1Char('/') + name))
                return false;
        }
        return writeMarkingProgram(mediaPlayer()) && InstallationChange::happened();
    }

    // What each entrance does when the teacher or the phone uses it.
    void useEntrance(const QString &entrance, QByteArray *phoneAnswer)
    {
        if (entrance == QLatin1String("panel tile")) {
            mPanel->onMapClick(1);
        } else if (entrance == QLatin1String("phone play")) {
            *phoneAnswer =
                RawHttpClient::exchange(mPort, get("/play?type=play&filename=/files/pdf/lesson.pdf"));
        } else if (entrance == QLatin1String("phone question")) {
            *phoneAnswer = RawHttpClient::exchange(mPort, get("/test_start?type=single_choice"));
        } else if (entrance == QLatin1String("courseware browser")) {
            MyCourseWare::openFile(FeatureServices::ofProgram().gate, mPdf);
        } else if (entrance == QLatin1String("class board")) {
            ClassBoardShow board(*mPanel, FeatureServices::ofProgram());
            board.show();
        } else if (entrance == QLatin1String("PDF view")) {
            delete ChildViewerLoader::create(nullptr, nullptr);
        } else if (entrance == QLatin1String("media player")) {
            // The player starts once the file's private copy is made; refused, the operator says
            // it closed.
            auto *media = new MediaFileOperator(mEnv->dataFile(QStringLiteral("files/audio/a.mp3")));
            QSignalSpy closed(media, &FileOperator::closed_by_user);
            media->play();
            QTRY_VERIFY_WITH_TIMEOUT(playerStarted() || !closed.isEmpty(), 15000);
            media->close();
            media->deleteLater();
        }
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!installation().isEmpty(), "runs from its copy (see main)");
        mEnv = std::make_unique<TestEnv>();
        mBoxes = std::make_unique<MessageBoxWatcher>();
        ChildViewerLoader::setPluginDirectory(QString());
        QCOMPARE(ChildViewerLoader::pluginDirectory(), installation() + QStringLiteral("/plugins"));
        QVERIFY(QDir().mkpath(ChildViewerLoader::pluginDirectory()));
        QVERIFY(writeMarkingProgram(mediaPlayer()));
        QVERIFY(QDir().mkpath(mEnv->dataFile(QStringLiteral("files/audio"))));
        QVERIFY(
            !TestClips::makeAudio(mEnv->dataFile(QStringLiteral("files/audio")), QStringLiteral("a.mp3"), 1)
                 .isEmpty());
        QVERIFY(QDir().mkpath(mEnv->dataFile(QStringLiteral("files/pdf"))));
        mPdf = mEnv->dataFile(QStringLiteral("files/pdf/lesson.pdf"));
        QString error;
        QVERIFY2(SamplePdf::write(mPdf, 2, &error), qPrintable(error));

        CoursewareFeatures::install(*FeatureRegistry::instance());
        mServer = std::make_unique<MsgServer>(FeatureServices::ofProgram().gate);
        mExecutor = std::make_unique<MsgProcessor>();
        connect(mServer.get(), &MsgServer::play, mExecutor.get(), &MsgProcessor::play);
        mPort = startOnLoopback(*mServer);
        QVERIFY(mPort != 0);
        mPanel = std::make_unique<TMainWindow>(FeatureServices::ofProgram());
    }

    void cleanupTestCase()
    {
        if (mExecutor)
            mExecutor->close_all();
        mPanel.reset();
        mExecutor.reset();
        mServer.reset();
        mEnv.reset();
    }

    // The same entrances open while the installation is the program's own (the helper starts,
    // the phone's command is taken): the refusals below are the gate's, not a broken entrance.
    void entrancesOpenWhileTheInstallationIsOwn()
    {
        QVERIFY(!InstallationChange::happened());
        QByteArray answer;
        useEntrance(QStringLiteral("media player"), &answer);
        QTRY_VERIFY_WITH_TIMEOUT(playerStarted(), 15000);
        QFile::remove(mediaPlayer() + QStringLiteral(".started"));
        useEntrance(QStringLiteral("phone question"), &answer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        QCOMPARE(FeatureServices::ofProgram().gate.restartNotices(), 0);
    }

    void nothingOpensOnceReplaced_data()
    {
        QTest::addColumn<QString>("entrance");
        QTest::addColumn<bool>("phone");
        QVERIFY(replaceInstallation());
        for (const char *name : {"panel tile", "phone play", "phone question", "courseware browser",
                                 "class board", "PDF view", "media player"})
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(name).startsWith("phone");
    }
    void nothingOpensOnceReplaced()
    {
        QFETCH(QString, entrance);
        QFETCH(bool, phone);
        const int windows = shownWindows();
        QByteArray answer;
        useEntrance(entrance, &answer);
        if (phone) {
            QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());
            QVERIFY(answer.contains(OpenGate::restartText().toUtf8()));
        }
        // Whatever would come of it has had its chance to come.
        QTest::qWait(300);
        QCOMPARE(shownWindows(), windows);
        QVERIFY(mExecutor->openPaths().isEmpty());
        QCOMPARE(mappedFromInstallation(), QStringList());
        QVERIFY(!playerStarted());
    }

    // However many entrances were refused, the teacher read the notice once.
    void theTeacherIsToldOnce()
    {
        QTRY_COMPARE(FeatureServices::ofProgram().gate.restartNotices(), 1);
        int told = 0;
        for (const SeenMessageBox &box : mBoxes->boxes())
            told += box.message == OpenGate::restartText() ? 1 : 0;
        QCOMPARE(told, 1);
    }
};

int main(int argc, char *argv[])
{
    // The test runs from a copy of itself in a throw-away folder: that folder is the installation
    // it replaces. The copy removes the folder when it ends.
    if (qEnvironmentVariableIsEmpty(kInstallationVariable)) {
        char folder[] = "/tmp/answer-gate-XXXXXX";
        if (!::mkdtemp(folder))
            return 2;
        const QString copy = QString::fromLocal8Bit(folder) + QStringLiteral("/Answer");
        if (!QFile::copy(QStringLiteral("/proc/self/exe"), copy) ||
            !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return 2;
        ::setenv(kInstallationVariable, folder, 1);
        ::execv(QFile::encodeName(copy).constData(), argv);
        return 2;
    }
    QApplication app(argc, argv);
    TestGateEntrances test;
    const int result = QTest::qExec(&test, argc, argv);
    QDir(installation()).removeRecursively();
    return result;
}

#include "tst_gateentrances.moc"
