// The web viewer without its web engine (the offscreen platform cannot run it): the address a
// path loads as, the question script, and the window that says the engine is missing instead of
// failing. The page itself is tested under a real X server (tst_htmlviewer_x11).
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "logcapture.h"
#include "platform/webpageviewloader.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestHtmlViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void urlFor_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("url");

        QTest::newRow("local page") << QStringLiteral("/srv/exam/paper 1.html")
                                    << QUrl(QStringLiteral("file:///srv/exam/paper%201.html"));
        QTest::newRow("local page with # and ?")
            << QStringLiteral("/srv/a#b?c.htm") << QUrl::fromLocalFile(QStringLiteral("/srv/a#b?c.htm"));
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8080/exam?id=3")
                              << QUrl(QStringLiteral("http://127.0.0.1:8080/exam?id=3"));
        QTest::newRow("https") << QStringLiteral("https://example.invalid/p.html")
                               << QUrl(QStringLiteral("https://example.invalid/p.html"));
        // The scheme test is case-sensitive: anything else is a file path.
        QTest::newRow("scheme in capitals")
            << QStringLiteral("HTTPS://x") << QUrl::fromLocalFile(QStringLiteral("HTTPS://x"));
        QTest::newRow("mixed case") << QStringLiteral("Http://x/y")
                                    << QUrl::fromLocalFile(QStringLiteral("Http://x/y"));
    }
    void urlFor()
    {
        QFETCH(QString, path);
        QFETCH(QUrl, url);
        const QUrl made = HtmlViewer::urlFor(path);
        QCOMPARE(made, url);
        if (made.isLocalFile())
            QCOMPARE(made.toLocalFile(), path);
    }

    void pageScript()
    {
        QCOMPARE(HtmlViewer::pageScript(3), QStringLiteral("showQuestion(3)"));
        QCOMPARE(HtmlViewer::pageScript(12), QStringLiteral("showQuestion(12)"));
    }

    // No engine plugin where the loader looks: the window says so, a question asked for does not
    // wait for a page that never comes, and closing still reports.
    void missingEngine()
    {
        QTemporaryDir empty;
        WebPageViewLoader::setPluginDirectory(empty.path());
        LogCapture log;
        const QString path = empty.filePath(QStringLiteral("page.html"));
        HtmlFileOperator op(path, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        QVERIFY(op.play());
        QPointer<HtmlViewer> viewer = op.viewer();
        QVERIFY(viewer);
        QVERIFY(!viewer->view());
        auto *missing = viewer->findChild<QLabel *>(QStringLiteral("engine_missing"));
        QVERIFY(missing);
        QVERIFY(missing->text().contains(QStringLiteral("无法显示网页")));
        QVERIFY(viewer->isLoaded());
        QVERIFY(viewer->findChild<QProgressBar *>(QStringLiteral("load_progress"))->isHidden());
        QVERIFY(log.contains(QStringLiteral("loadUrl: ") + path));
        QCOMPARE(viewer->windowTitle(), path);
        QVERIFY(viewer->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(viewer->windowState() & Qt::WindowMaximized);

        op.goto_page(2);
        QVERIFY(log.contains(QStringLiteral("gotopage: 2")));
        QVERIFY(log.contains(QStringLiteral("showQuestion(2)")));
        QCOMPARE(viewer->pendingPage(), -1);

        op.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), path);
        QVERIFY(!op.viewer());
        QTRY_VERIFY(viewer.isNull());
        op.goto_page(3);
        QVERIFY(!log.contains(QStringLiteral("gotopage: 3")));

        QVERIFY(!WebPageViewLoader::isLoaded());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt5WebEngine"));
    }
};

QTEST_MAIN(TestHtmlViewer)
#include "tst_htmlviewer.moc"
