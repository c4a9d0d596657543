// The web viewer without its web engine (the offscreen platform cannot run it): the address a
// path loads as, the question script, and the window that says the page viewer is missing instead
// of failing; a local page that no viewer without network can show. The page itself is tested under
// a real X server (tst_htmlviewer_x11).
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "courseware/localpagewindow.h"
#include "courseware/webpagewindow.h"
#include "logcapture.h"
#include "platform/webpageviewloader.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <unistd.h>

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
        // A scheme is the same in any case; without a host it is no address.
        QTest::newRow("scheme in capitals")
            << QStringLiteral("HTTPS://x") << QUrl(QStringLiteral("https://x"));
        QTest::newRow("mixed case") << QStringLiteral("Http://x/y") << QUrl(QStringLiteral("http://x/y"));
        QTest::newRow("no host") << QStringLiteral("http:paper.html")
                                 << QUrl::fromLocalFile(QStringLiteral("http:paper.html"));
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

    // The window is of the page's kind, and each kind refuses a page of the other: a local page
    // never reaches the engine that has the network, an address never the viewer without it.
    void pageKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("local");
        QTest::newRow("local file") << QStringLiteral("/srv/exam/paper.html") << true;
        QTest::newRow("file named like an address") << QStringLiteral("http:paper.html") << true;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/page.html") << false;
        QTest::newRow("https in capitals") << QStringLiteral("HTTPS://127.0.0.1:9/page.html") << false;
    }
    void pageKinds()
    {
        QFETCH(QString, path);
        QFETCH(bool, local);
        std::unique_ptr<HtmlViewer> viewer(HtmlViewer::forPage(path, nullptr));
        QCOMPARE(qobject_cast<LocalPageWindow *>(viewer.get()) != nullptr, local);
        QCOMPARE(qobject_cast<WebPageWindow *>(viewer.get()) != nullptr, !local);
        QVERIFY(viewer->pageProcess());

        LogCapture log;
        const QString other =
            local ? QStringLiteral("https://127.0.0.1:9/other.html") : QStringLiteral("/srv/exam/other.html");
        viewer->loadUrl(other);
        QCOMPARE(log.count(local ? QStringLiteral("address not shown in a viewer of local pages: ")
                                 : QStringLiteral("local page not shown in a viewer of addresses: ")),
                 1);
        // Nothing will load: a question asked for does not wait, and nothing was started.
        QVERIFY(viewer->isLoaded());
        QVERIFY(!viewer->findChild<QLabel *>(QStringLiteral("engine_missing")));
        QVERIFY(!viewer->pageProcess()->isRunning());
    }

    // No page viewer where the program looks (an address is shown in a viewer with the network):
    // the window shows itself and says the page cannot be shown, a question asked for does not
    // wait for a page that never comes, and closing still reports. The program maps no web engine
    // of its own meanwhile.
    void missingEngine()
    {
        QTemporaryDir empty;
        LocalPageProcess::setProgram(empty.filePath(QStringLiteral("LocalPageViewer")));
        const auto restore = qScopeGuard([] { LocalPageProcess::setProgram(QString()); });
        LogCapture log;
        const QString path = QStringLiteral("http://127.0.0.1:9/page.html");
        HtmlFileOperator op(path, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        QVERIFY(op.play());
        QPointer<HtmlViewer> viewer = op.viewer();
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->findChild<QLabel *>(QStringLiteral("engine_missing")));
        auto *missing = viewer->findChild<QLabel *>(QStringLiteral("engine_missing"));
        QVERIFY(missing->text().contains(QStringLiteral("无法显示网页")));
        QVERIFY(viewer->isLoaded());
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->isPageShown());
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

    // A local page is shown only by a viewer without network. When none can be had (the program
    // is missing, it says it cannot take itself off the network, or it is not allowed to), the
    // teacher reads that the page cannot be shown safely; a viewer that stops answering is killed
    // and one that ends unasked is reported. Each time the operator reports the page closed, and
    // the page is never shown in the program's own engine.
    void localPageViewerEnds_data()
    {
        QTest::addColumn<QString>("viewer"); // the program's text; empty for none at all
        QTest::addColumn<LocalPageProcess::End>("end");
        QTest::addColumn<QString>("told");
        const QString unsafe = QStringLiteral("无法安全显示此网页");
        QTest::newRow("viewer missing") << QString() << LocalPageProcess::End::FailedToStart << unsafe;
        QTest::newRow("viewer refuses")
            << QStringLiteral("#!/bin/sh\necho 'refused unshare%3A%20Operation%20not%20permitted'\nexit 3\n")
            << LocalPageProcess::End::Refused << unsafe;
        // The real viewer, as root without the right to make namespaces.
        if (::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QTest::newRow("real viewer without the right to unshare")
                << QStringLiteral(
                       "#!/bin/sh\nexec setpriv --bounding-set -sys_admin --inh-caps -sys_admin %1 \"$@\"\n")
                       .arg(QStringLiteral(PAGE_VIEWER))
                << LocalPageProcess::End::Refused << unsafe;
        QTest::newRow("viewer stops answering")
            << QStringLiteral("#!/bin/sh\necho confined\necho window 1\nexec sleep 600\n")
            << LocalPageProcess::End::Unresponsive << QStringLiteral("网页无响应，已关闭");
        QTest::newRow("the page's renderer ends")
            << QStringLiteral(
                   "#!/bin/sh\necho confined\necho window 1\nsleep 1\necho 'gone killed%20(9)'\nexit 4\n")
            << LocalPageProcess::End::RendererGone << QStringLiteral("网页已停止运行，已关闭");
        QTest::newRow("viewer ends unasked")
            << QStringLiteral("#!/bin/sh\necho confined\necho window 1\nsleep 1\nkill -SEGV $$\n")
            << LocalPageProcess::End::Crashed << QStringLiteral("网页意外关闭");
    }
    void localPageViewerEnds()
    {
        QFETCH(QString, viewer);
        QFETCH(LocalPageProcess::End, end);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("LocalPageViewer"));
        if (!viewer.isEmpty()) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(viewer.toUtf8());
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        LocalPageProcess::setProgram(program);
        LocalPageProcess::setAnswerTimeoutMs(1500);
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><p>page</p>");
        page.close();
        // Only this row's note counts.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("localPageEndedToast"))
                delete widget;

        LogCapture log;
        HtmlFileOperator op(path, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        QVERIFY(op.play());
        QPointer<HtmlViewer> shown = op.viewer();
        QVERIFY(shown->pageProcess());
        const qint64 pid = shown->pageProcess()->processId();
        QSignalSpy ended(shown->pageProcess(), &LocalPageProcess::ended);
        QVERIFY(closed.wait(20000));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<LocalPageProcess::End>(), end);
        if (end == LocalPageProcess::End::Refused)
            QVERIFY(log.count(QStringLiteral("local page viewer refused to show the page: unshare")) == 1);
        if (pid > 0)
            QVERIFY(::kill(pid_t(pid), 0) != 0);
        QTRY_VERIFY(shown.isNull());
        QStringList toasts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("localPageEndedToast") && widget->isVisible())
                for (const QLabel *label : widget->findChildren<QLabel *>())
                    toasts << label->text();
        }
        QCOMPARE(toasts, QStringList{told});
        QVERIFY(!WebPageViewLoader::isLoaded());
        LocalPageProcess::setProgram(QString());
        LocalPageProcess::setAnswerTimeoutMs(15000);
    }

    // What the viewer writes to its error output is the page's: every line reaches the log
    // marked so, with its control characters escaped, on one line; the rest of a line past its
    // bound is dropped, never a line of its own.
    void pageLinesAreMarkedAsThePages()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("LocalPageViewer"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho confined\necho window 1\n"
                   "printf 'local page viewer ended: 0 FORGED-1\\n' >&2\n"
                   "printf 'clears the screen FORGED-2\\033[2J\\r\\n' >&2\n"
                   "head -c 3000 /dev/zero | tr '\\0' 'x' >&2\n"
                   "printf 'upload quota: removed the oldest upload FORGED-3 101.txt\\n' >&2\n"
                   "printf 'DONE-MARK\\n' >&2\n"
                   "exec sleep 600\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        LocalPageProcess::setProgram(program);
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><p>page</p>");
        page.close();

        LogCapture log;
        const QString mark = QLatin1String(LocalPageProcess::kPageLogPrefix);
        {
            HtmlFileOperator op(path, nullptr);
            QVERIFY(op.play());
            QVERIFY(log.waitFor(mark + QStringLiteral("DONE-MARK"), 20000));
            op.close();
        }
        LocalPageProcess::setProgram(QString());
        const QStringList lines = log.lines();
        // Nothing of the page passes for a line of the program.
        QCOMPARE(log.count(mark + QStringLiteral("local page viewer ended: 0 FORGED-1")), 1);
        QCOMPARE(log.count(QStringLiteral("local page viewer ended: 0 FORGED-1")), 0);
        QCOMPARE(lines.filter(QStringLiteral("FORGED-2")).size(), 1);
        const QString escaped = lines.filter(QStringLiteral("FORGED-2")).first();
        QVERIFY2(escaped.startsWith(mark), qPrintable(escaped));
        QVERIFY2(!escaped.contains(QChar(0x1b)) && !escaped.contains(QLatin1Char('\r')), qPrintable(escaped));
        QVERIFY2(escaped.contains(QLatin1String("\\x1b")), qPrintable(escaped));
        // The line past 1 KiB: its first KiB only, and nothing of its tail.
        const QStringList overlong = lines.filter(QStringLiteral("xxxx"));
        QCOMPARE(overlong.size(), 1);
        QVERIFY(overlong.first().startsWith(mark));
        QCOMPARE(overlong.first().count(QLatin1Char('x')), 1024);
        QCOMPARE(lines.filter(QStringLiteral("FORGED-3")).size(), 0);
    }
};

QTEST_MAIN(TestHtmlViewer)
#include "tst_htmlviewer.moc"
