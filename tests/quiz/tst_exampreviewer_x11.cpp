// Needs a real X server (run under xvfb-run): the paper preview shows the fake platform's pages
// in the web engine. Screenshots of the paper list and a preview are kept as build artefacts.
#include "../roster/rostercloud.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/tikuexam.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "logcapture.h"
#include "quiz/examlistwindow.h"
#include "quiz/exampreviewer.h"
#include "quiz/examprocessor.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/examstartwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/tikupageaddress.h"
#include "remote/remotefeatures.h"
#include "shell/featureregistry.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

#include <memory>

namespace {

const QString kPage = QStringLiteral("/tiku/exam/page.htm");

// An HTTPS server on loopback whose certificate nobody signed: it records what a client sent
// once the handshake is through.
class SelfSignedServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray received;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        QObject::connect(socket, &QSslSocket::readyRead, socket,
                         [this, socket] { received += socket->readAll(); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }
};

} // namespace

class TestExamPreviewer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<LogCapture> mLog;
    TikuExam mExam;

    FakePlatform &platform() { return mCloud->platform(); }

    // The script's result in the page, waited for.
    QVariant evaluate(HtmlViewer *page, const QString &script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            qWarning().noquote() << "no answer from the page to" << script;
        return result->value_or(QVariant());
    }

    // A preview of the address, shown and waited for until its page has loaded.
    QPointer<ExamPreviewer> openPreview(const QString &url)
    {
        QPointer<ExamPreviewer> previewer =
            new ExamPreviewer(FeatureServices::ofProgram(), QStringLiteral("试卷预览"), url);
        previewer->showMaximized();
        [&] {
            QVERIFY(previewer->pageProcess());
            QTRY_VERIFY_WITH_TIMEOUT(previewer->isLoaded(), 30000);
        }();
        return previewer;
    }

    static void sessionRows()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("cookies");
        QTest::addColumn<QString>("shown");
        QTest::newRow("platform address") << "127.0.0.1" << QStringList{"JSESSIONID", "tikuView"} << "已登录";
        QTest::newRow("another host") << "localhost" << QStringList() << "未登录";
    }

    QString pageUrl(const QString &host, int examId) const
    {
        return QStringLiteral("http://%1:%2/edu/quindo/client/tiku/exam/page.htm?examId=%3")
            .arg(host)
            .arg(mCloud->platform().port())
            .arg(examId);
    }

    QString artifactDir() const
    {
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        return dir;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        mLog = std::make_unique<LogCapture>();
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));

        // The platform's session may hold more than the session id: the question bank leaves a
        // cookie of its own.
        platform().route(
            FakePlatform::Platform, QStringLiteral("/tiku/basicinfo.htm"),
            [](const FakePlatform::Request &) {
                FakePlatform::Reply reply;
                reply.body = FakePlatform::fixture(QStringLiteral("tiku_basicinfo.json"));
                reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("tikuView=all; Path=/")));
                return reply;
            },
            true);
        QSignalSpy basicInfo(PlatMgr::instance()->exams(), &ExamApi::get_tiku_basicinfo_result);
        PlatMgr::instance()->exams()->get_tiku_basicinfo();
        QVERIFY(basicInfo.wait(15000));
        QCOMPARE(
            PlatMgr::instance()->cookies_for_url(QUrl(pageUrl(QStringLiteral("127.0.0.1"), 8001))).size(), 2);

        // The paper of a running class test, shown by the phone remote's executor as in the program.
        QSignalSpy detailed(PlatMgr::instance()->exams(), &ExamApi::get_tiku_exam_detail_result);
        QSignalSpy listed(PlatMgr::instance()->exams(), &ExamApi::get_tiku_exam_list_result);
        PlatMgr::instance()->exams()->get_tiku_exam_list(1, 20, -1, -1, -1, -1, -1, -1);
        QVERIFY(listed.wait(15000));
        PlatMgr::instance()->exams()->get_tiku_exam_detail(8001);
        QVERIFY(detailed.wait(15000));
        for (const TikuExam &exam : PlatMgr::instance()->exams()->tikuExams()) {
            if (exam.id == 8001)
                mExam = exam;
        }
        QVERIFY(!mExam.questions.isEmpty());
        RemoteFeatures::install(*FeatureRegistry::instance());
    }

    void cleanupTestCase()
    {
        mLog.reset();
        mCloud.reset();
    }

    void init()
    {
        platform().clearRequests();
        mLog->clear();
    }

    // The preview shows only the platform's http(s) pages: a local file, which this engine would
    // show with the network at hand, is not loaded.
    void localAddressIsNotPreviewed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.html"));
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><p>paper</p>");
        page.close();
        const QString url = QUrl::fromLocalFile(path).toString();
        QPointer<ExamPreviewer> previewer =
            new ExamPreviewer(FeatureServices::ofProgram(), QStringLiteral("试卷预览"), url);
        previewer->showMaximized();
        QVERIFY(
            mLog->waitFor(QStringLiteral("exam preview: not an http(s) address, not shown: ") + url, 10000));
        QTest::qWait(500);
        QVERIFY(!previewer->isLoaded());
        QVERIFY(previewer->pageUrl().isEmpty());
        previewer->close();
        QTRY_VERIFY(previewer.isNull());
    }

    // Runs before any preview: the web engine's cookie store is the program's, shared by every page.
    // A running question-bank class test shows its paper with the platform session too (the
    // paper is shown through the phone remote's executor, not the preview): the platform's own
    // address gets every cookie of the session, another host none.
    void runningTestPaperGetsSession_data() { sessionRows(); }

    void runningTestPaperGetsSession()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, cookies);
        QFETCH(QString, shown);
        TikuExam exam = mExam;
        exam.tikuExamUrl = pageUrl(host, 8001);
        QPointer<ExamProcessor> processor =
            new ExamProcessor(FeatureServices::ofProgram(), exam, ExamRecord());
        processor->start(100);
        QVERIFY(processor->controlWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!platform().requests(FakePlatform::Platform, kPage).isEmpty(), 30000);
        const FakePlatform::Request request = platform().last(FakePlatform::Platform, kPage);
        QCOMPARE(request.cookies.keys(), cookies);
        QPointer<HtmlViewer> viewer;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *html = qobject_cast<HtmlViewer *>(window))
                viewer = html;
        }
        QVERIFY(viewer && viewer->pageProcess());
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isLoaded(), 30000);
        QCOMPARE(evaluate(viewer, QStringLiteral("document.getElementById('session').innerText")).toString(),
                 shown);
        QVERIFY(mLog->contains(QStringLiteral("cookies count: %1").arg(cookies.size())));
        processor->onExit();
        QTRY_VERIFY(!processor);
        QTRY_VERIFY(!viewer);
    }

    // The page is asked for with every cookie of the platform session for its address, and an
    // address the session does not cover goes without.
    void pageGetsSession_data() { sessionRows(); }

    void pageGetsSession()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, cookies);
        QFETCH(QString, shown);
        QPointer<ExamPreviewer> previewer = openPreview(TikuPageAddress::previewUrl(pageUrl(host, 8001)));
        QVERIFY(previewer);
        const FakePlatform::Request request = platform().last(FakePlatform::Platform, kPage);
        QCOMPARE(request.query.value("showAll"), QStringLiteral("1"));
        QCOMPARE(request.cookies.keys(), cookies);
        if (!cookies.isEmpty())
            QCOMPARE(request.cookies.value("tikuView"), QStringLiteral("all"));
        QCOMPARE(
            evaluate(previewer, QStringLiteral("document.getElementById('session').innerText")).toString(),
            shown);
        QVERIFY(mLog->contains(QStringLiteral("cookies count: %1").arg(cookies.size())));
        // The session's values stay out of the log.
        const QString session = PlatMgr::instance()
                                    ->cookies_for_url(QUrl(pageUrl(QStringLiteral("127.0.0.1"), 1)))
                                    .first()
                                    .value();
        for (const QString &line : mLog->lines())
            QVERIFY2(!line.contains(session), qPrintable(line));
        // Nor are they on the command line of the page's viewer or any of its processes.
        QList<qint64> viewers;
        LocalPageProcess::treeMemory(previewer->pageProcess()->processId(), &viewers);
        QVERIFY(viewers.size() > 1);
        for (qint64 pid : qAsConst(viewers)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            QVERIFY(cmdline.open(QIODevice::ReadOnly));
            QVERIFY(!cmdline.readAll().contains(session.toUtf8()));
        }
        previewer->close();
        QTRY_VERIFY(!previewer);
    }

    // The page's "完成" calls Done() on "bridge": the window closes and goes with its view. The
    // page sees Done() and nothing else of the window.
    void pageCallsDone()
    {
        QPointer<ExamPreviewer> previewer = openPreview(pageUrl(QStringLiteral("127.0.0.1"), 8002));
        ExamPreviewer *page = previewer;
        const qint64 viewer = previewer->pageProcess()->processId();
        QVERIFY(viewer > 0);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.bridgeReady === true")).toBool(),
                                 15000);
        QCOMPARE(evaluate(page, QStringLiteral("typeof bridge.Done")).toString(), QStringLiteral("function"));
        for (const QString &hidden :
             {QStringLiteral("delayLoad"), QStringLiteral("registerDone"), QStringLiteral("onLoadFinished"),
              QStringLiteral("close"), QStringLiteral("setStyleSheet"), QStringLiteral("windowTitle")})
            QCOMPARE(evaluate(page, QStringLiteral("typeof bridge.") + hidden).toString(),
                     QStringLiteral("undefined"));
        QVERIFY(previewer->isPageShown());
        page->runJavaScript(QStringLiteral("document.getElementById('done').click()"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!previewer, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(viewer), 0) != 0, 10000);
        QVERIFY(mLog->contains(QStringLiteral("Done")));
    }

    // A server whose certificate does not verify: logged, and no page is asked of it.
    void certificateRefused()
    {
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("key.pem"),
                       "-out", dir.filePath("cert.pem"), "-subj", "/CN=127.0.0.1", "-days", "2"});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        SelfSignedServer server;
        QFile cert(dir.filePath("cert.pem"));
        QFile key(dir.filePath("key.pem"));
        QVERIFY(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        server.certificate = QSslCertificate(cert.readAll());
        server.key = QSslKey(key.readAll(), QSsl::Rsa);
        QVERIFY(!server.certificate.isNull() && !server.key.isNull());
        QVERIFY(server.listen(QHostAddress::LocalHost));

        const QString url =
            QStringLiteral("https://127.0.0.1:%1/tiku/exam/page.htm?examId=8001").arg(server.serverPort());
        QPointer<ExamPreviewer> previewer =
            new ExamPreviewer(FeatureServices::ofProgram(), QStringLiteral("试卷预览"), url);
        previewer->showMaximized();
        QVERIFY(mLog->waitFor(
            QLatin1String(LocalPageProcess::kWebPageLogPrefix) + QStringLiteral("[cert error]"), 30000));
        QTRY_VERIFY_WITH_TIMEOUT(previewer->isLoaded(), 30000);
        QVERIFY2(!server.received.contains("GET"), server.received.constData());
        QVERIFY(evaluate(previewer, QStringLiteral("document.getElementById('session') === null")).toBool());
        previewer->close();
        QTRY_VERIFY(!previewer);
    }

    // The paper list and a preview as the teacher sees them.
    void screenshots()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        setScaleRates(96, screen->availableGeometry().size());
        const QString size = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());

        QPointer<ExamListWindow> list = new ExamListWindow(FeatureServices::ofProgram());
        list->show();
        QTRY_COMPARE_WITH_TIMEOUT(list->pendingRequests(), 0, 15000);
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        // Laid out no larger than the screen, and within it.
        QVERIFY(screen->availableGeometry().contains(list->frameGeometry()));
        QTest::qWait(300);
        QVERIFY(
            screen->grabWindow(0).save(artifactDir() + QStringLiteral("/examlistwindow_%1.png").arg(size)));
        list->close();
        QTRY_VERIFY(!list);

        QPointer<ExamPreviewer> previewer =
            openPreview(TikuPageAddress::previewUrl(pageUrl(QStringLiteral("127.0.0.1"), 8001)));
        // The page's window is the viewer's.
        QVERIFY(previewer->isPageShown());
        QTest::qWait(500);
        QVERIFY(
            screen->grabWindow(0).save(artifactDir() + QStringLiteral("/exampreviewer_%1.png").arg(size)));
        previewer->close();
        QTRY_VERIFY(!previewer);
        setScaleRates(96, 1920);
    }
};

int main(int argc, char **argv)
{
    // Tests run in a container without a GPU. As in the program, no GL context is shared from the
    // start: the web engine comes with the first page. Run as root, the program itself turns the
    // engine's sandbox off (the engine refuses to start otherwise); as anyone else the container
    // may lack what the sandbox needs.
    if (::geteuid() != 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    TestExamPreviewer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exampreviewer_x11.moc"
