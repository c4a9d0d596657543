// A file the phone uploads and plays over loopback, shown and closed by the executor with the
// real operators: the command server on its own threads, the executor in the GUI thread.
#include "courseware/fileoperator.h"
#include "courseware/imagefileoperator.h"
#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"
#include "courseware/pdffileoperator.h"
#include "courseware/pdfviewer.h"
#include "foundation/datadir.h"
#include "loopback.h"
#include "platform/childviewerloader.h"
#include "rawhttpclient.h"
#include "remote/msgprocessor.h"
#include "remote/msgserver.h"
#include "shell/featureservices.h"
#include "samplepdf.h"
#include "testenv.h"
#include "urlopenrecorder.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// Sends hand-built HTTP requests over loopback to one server kept for the whole test case, and
// checks the reply as well as what an executor does with the signals that follow. A test makes its
// own executor and connects the signals it needs. A reply does not mean that the queued slot has
// run in the GUI thread, so later effects are waited for with a time limit. Uploads stay in the
// common data folder from one test to the next.
const QByteArray kBoundary = "----PhoneUpload5Tq9ZkW";

using PhoneRequest::get;

// Builds an upload with a single file part; folder becomes the request's path. The file name is
// put between quotes unescaped, so it must hold no quote or line break, and the content must not
// contain the boundary line.
QByteArray upload(const QByteArray &folder, const QByteArray &fileName, const QByteArray &content)
{
    // In the body the boundary has two dashes in front, and the last one two more behind. The line
    // break before the last boundary belongs to the boundary and not to the file: "plan\n" is
    // stored as 5 bytes, as the /fileSize test expects.
    const QByteArray body =
        "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
        "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + kBoundary + "--\r\n";
    // Content-Length counts the body with its part headers and boundaries, not just the file's
    // content, so the body is put together first.
    return "POST " + folder +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Makes a one-coloured PNG in memory. The colour is the same for all, so a test tells its pictures
// apart by their size.
QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Executors are local to the test functions and the server is not: when an executor is destroyed
// Qt drops its connections, so the next test's requests no longer reach it.
class TestPhoneFilePlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    // Declared after mEnv, so that it is also destroyed before it if cleanupTestCase does not run.
    std::unique_ptr<MsgServer> mServer;
    // Stays 0 until the server listens; initTestCase treats 0 after the start as a failure.
    quint16 mPort = 0;

    QByteArray exchange(const QByteArray &request) { return RawHttpClient::exchange(mPort, request); }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>();
        // The renderer plugin lies beside the program, not beside the test.
        ChildViewerLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        // Checked before the server starts: uploads must land in the test's own data folder, from
        // which the tests build their paths.
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
        mServer = std::make_unique<MsgServer>(FeatureServices::ofProgram().gate);
        mPort = startOnLoopback(*mServer);
        QVERIFY(mPort != 0);
    }
    void cleanupTestCase()
    {
        // The server goes before the environment whose folders it works in.
        mServer.reset();
        mEnv.reset();
    }

    void uploadedPdfPlaysAndCloses()
    {
        MsgProcessor executor;
        // The server's handler threads reach the executor as queued calls, as in the program.
        connect(mServer.get(), &MsgServer::play, &executor, &MsgProcessor::play);
        connect(mServer.get(), &MsgServer::close, &executor, &MsgProcessor::close);
        connect(mServer.get(), &MsgServer::scroll, &executor, &MsgProcessor::scroll);
        QSignalSpy states(&executor, &MsgProcessor::connect_state);

        const QString sample = mEnv->dataFile(QStringLiteral("sample.pdf"));
        QString error;
        // Three pages, so that a pagedown from the first has somewhere to go.
        QVERIFY2(SamplePdf::write(sample, 3, &error), qPrintable(error));
        QFile file(sample);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The name has a space on purpose: it stands plain in the upload's header and as %20 in
        // the later queries, and both must lead to the same file.
        QVERIFY(exchange(upload("/files/pdf", "lesson 1.pdf", file.readAll())).startsWith("HTTP/1.1 200"));
        const QString path = mEnv->dataFile(QStringLiteral("files/pdf/lesson 1.pdf"));
        QVERIFY(QFile::exists(path));

        QVERIFY(
            exchange(get("/play?type=play&filename=/files/pdf/lesson%201.pdf")).startsWith("HTTP/1.1 200"));
        // The 200 tells that the request was taken; the operator exists only once the queued play
        // has run in this thread.
        QTRY_VERIFY_WITH_TIMEOUT(executor.operatorFor(path), 15000);
        // The executor's key is the full local path, although the phone named the file from /files
        // on.
        QCOMPARE(executor.openPaths(), QStringList{path});
        QCOMPARE(states.size(), 1);
        auto *op = qobject_cast<PDFFileOperator *>(executor.operatorFor(path));
        QVERIFY(op);
        // Guarded pointers, since the viewer and the operator are deleted during the test and
        // their end is checked below.
        QPointer<PDFViewer> viewer = op->viewer();
        QVERIFY(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible(), 15000);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("lesson 1.pdf"));
        // The page box is found by its object name; its text is how the test sees that a scroll
        // arrived.
        auto *pageBox = viewer->findChild<QLineEdit *>(QStringLiteral("page_number_box"));
        QVERIFY(pageBox);
        // The document is opened away from the window: its first page is known a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(pageBox->text(), QStringLiteral("1"), 15000);
        // Sent after the box has shown 1, so the scroll meets an opened document and the 2 can
        // come from nothing else.
        QVERIFY(exchange(get("/scroll?type=pagedown&filename=/files/pdf/lesson%201.pdf"))
                    .startsWith("HTTP/1.1 200"));
        QTRY_COMPARE_WITH_TIMEOUT(pageBox->text(), QStringLiteral("2"), 15000);

        QVERIFY(exchange(get("/close?filename=/files/pdf/lesson%201.pdf")).startsWith("HTTP/1.1 200"));
        QPointer<FileOperator> closing(op);
        // The entry, the window and the operator are waited for one by one, because the deletions
        // may come after the path has left the list.
        QTRY_VERIFY_WITH_TIMEOUT(executor.openPaths().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isNull(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 15000);
    }

    // A document shown through the desktop is shown from one private copy while it is
    // unchanged, however often it is played; the copy goes when it is closed, and a new one is
    // made when the file is replaced. Copies count in the uploads' budget: a play that has no
    // room for its copy is answered as a failure, and nothing is opened.
    void aPushedFileKeepsOneCopyWithinTheBudget()
    {
        UrlOpenRecorder desktop;
        desktop.recordFileOpens();
        // A failing check returns from the function at once, so the handler is released by a
        // guard. Declared after desktop, the guard runs before the recorder is destroyed.
        const auto unsetHandler = qScopeGuard([] { UrlOpenRecorder::releaseFileOpens(); });
        MsgProcessor executor;
        connect(mServer.get(), &MsgServer::play, &executor, &MsgProcessor::play);
        connect(mServer.get(), &MsgServer::close, &executor, &MsgProcessor::close);
        // Counts files in all subfolders, so an empty folder left behind does not count as a copy,
        // and a missing one gives an empty list.
        const auto copies = [] {
            QStringList found;
            QDirIterator it(FileOperator::copiesFolder(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        // 102400 bytes; the budget further down is worked out from this size.
        const QByteArray notes(100 * 1024, 'n');
        QVERIFY(exchange(upload("/files/txt", "notes.txt", notes)).startsWith("HTTP/1.1 200"));
        const QString path = mEnv->dataFile(QStringLiteral("files/txt/notes.txt"));
        for (int i = 0; i < 8; ++i) {
            QVERIFY(
                exchange(get("/play?type=play&filename=/files/txt/notes.txt")).startsWith("HTTP/1.1 200"));
            // Waiting for the open before the next request keeps the plays apart: after round i
            // the desktop has seen i + 1 of them.
            QTRY_COMPARE_WITH_TIMEOUT(desktop.urls.size(), i + 1, 15000);
            QCOMPARE(copies().size(), 1);
        }
        // Eight opens but one distinct URL: the same copy was handed out again, not a new one
        // under another name that replaced the last.
        QCOMPARE(QSet<QUrl>(desktop.urls.begin(), desktop.urls.end()).size(), 1);
        exchange(get("/close?filename=/files/txt/notes.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(copies().size(), 0, 15000);

        // Replaced by a new upload: the next play shows the new contents, from one copy.
        QVERIFY(exchange(upload("/files/txt", "notes.txt", "new notes\n")).startsWith("HTTP/1.1 200"));
        exchange(get("/play?type=play&filename=/files/txt/notes.txt"));
        // Eight opens from the loop and this one.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.urls.size(), 9, 15000);
        QCOMPARE(copies().size(), 1);
        // Reads the file the desktop was given, not the upload, since a stale copy would show
        // there.
        QFile shown(desktop.urls.last().toLocalFile());
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(shown.readAll(), QByteArray("new notes\n"));
        exchange(get("/close?filename=/files/txt/notes.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(copies().size(), 0, 15000);

        // The upload itself fills the budget: no room for its copy.
        QVERIFY(exchange(upload("/files/txt", "notes.txt", notes)).startsWith("HTTP/1.1 200"));
        // Set after the upload, which has to be accepted first. The budget is 102400 + 1000 =
        // 103400 bytes; the upload and a copy would need 204800, so at most 1000 bytes are left
        // for a copy of 102400.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("phone/folder_quota_bytes"),
                        notes.size() + 1000);
        // Without this the small budget would stay in force for the uploads of the tests that
        // follow.
        const auto restore =
            qScopeGuard([this] { QFile::remove(mEnv->appFile(QStringLiteral("server.ini"))); });
        const QByteArray refused = exchange(get("/play?type=play&filename=/files/txt/notes.txt"));
        QVERIFY2(refused.startsWith("HTTP/1.1 507 "), refused.constData());
        QVERIFY(refused.contains("no room for a copy of the file"));
        // The executor tries, and tells the teacher instead of opening anything.
        const auto told = [] {
            // The toast is a top-level widget that the test holds no pointer to, so it is looked
            // up by object name.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("shellOpenFailedToast"))
                    return true;
            }
            return false;
        };
        // Waited for first: once the toast is there the executor has dealt with the play, and the
        // unchanged counts below mean something. Checked earlier, they would hold simply because
        // nothing had run yet.
        QTRY_VERIFY_WITH_TIMEOUT(told(), 15000);
        QCOMPARE(desktop.urls.size(), 9);
        QCOMPARE(copies().size(), 0);
        // The failed play still leaves an entry, which close_all removes.
        QVERIFY(executor.operatorFor(path));
        executor.close_all();
    }

    // A peer reaches only what peers put there: every route that names a file answers 404 for the
    // program's own data (settings, class, station configuration, answers, the upload ledger, the
    // day's log), and nothing of it is opened or shown.
    void routesRefuseTheProgramsOwnFiles_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QString>("file");
        // Each route ends with "filename=", so the test only has to append the path. Seven routes
        // and six files give 42 rows.
        const QList<QByteArray> routes{"/play?type=play&filename=", "/play?type=pause&filename=",
                                       "/close?filename=",          "/scroll?type=pagedown&filename=",
                                       "/zoom?type=in&filename=",   "/fileSize?filename=",
                                       "/examination?question_id=1&filename="};
        // The log's name carries the current date, so it is built when the rows are made.
        const QStringList files{QStringLiteral("settings.ini"),
                                QStringLiteral("install_info.conf"),
                                QStringLiteral("r2208.conf"),
                                QStringLiteral("answer.ini"),
                                QStringLiteral("phone_uploads.ledger"),
                                QStringLiteral("log/log_%1.txt")
                                    .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))};
        // A row is named after the route, ten characters of its query and the file. Ten are enough
        // to keep the two /play routes apart: "type=play&" and "type=pause" differ, where the bare
        // route would give the same name twice.
        for (const QByteArray &route : routes) {
            for (const QString &file : files)
                QTest::newRow(qPrintable(QString::fromLatin1(route.left(route.indexOf('?'))) + QLatin1Char(' ') +
                                         QString::fromLatin1(route.mid(route.indexOf('?') + 1, 10)) +
                                         QLatin1Char(' ') + file))
                    << route << file;
        }
    }
    void routesRefuseTheProgramsOwnFiles()
    {
        QFETCH(QByteArray, route);
        QFETCH(QString, file);
        UrlOpenRecorder desktop;
        desktop.recordFileOpens();
        const auto unsetHandler = qScopeGuard([] { UrlOpenRecorder::releaseFileOpens(); });
        MsgProcessor executor;
        connect(mServer.get(), &MsgServer::play, &executor, &MsgProcessor::play);
        connect(mServer.get(), &MsgServer::close, &executor, &MsgProcessor::close);
        connect(mServer.get(), &MsgServer::scroll, &executor, &MsgProcessor::scroll);
        connect(mServer.get(), &MsgServer::zoom, &executor, &MsgProcessor::zoom);
        // The spies listen to the server itself, so a signal counts even if the executor's queued
        // slot has not run. The examination signal is connected to no slot here and is seen by its
        // spy alone.
        QSignalSpy plays(mServer.get(), &MsgServer::play);
        QSignalSpy closes(mServer.get(), &MsgServer::close);
        QSignalSpy scrolls(mServer.get(), &MsgServer::scroll);
        QSignalSpy zooms(mServer.get(), &MsgServer::zoom);
        QSignalSpy papers(mServer.get(), &MsgServer::examination);
        const QString path = mEnv->dataFile(file);
        // The file must exist, or the 404 could simply mean that it is missing. One that the
        // program has already written is left as it is; otherwise a small file with the marker
        // "[own]" is put there.
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).path());
            QFile own(path);
            QVERIFY(own.open(QIODevice::WriteOnly) && own.write("[own]\nkey=value\n") > 0);
        }
        // Gives for example "/play?type=play&filename=/settings.ini", a path below the data folder
        // but outside the upload folders.
        const QByteArray reply = exchange(get(route + "/" + file.toUtf8()));
        QVERIFY2(reply.startsWith("HTTP/1.1 404 "), reply.constData());
        // A 404 whose body still carried the content would pass the status check; the marker shows
        // that it does not, for the files written above.
        QVERIFY(!reply.contains("[own]"));
        // Handlers emit before they reply: nothing was handed on, so nothing opens.
        QCOMPARE(plays.size() + closes.size() + scrolls.size() + zooms.size() + papers.size(), 0);
        // Gives a queued call the chance to run, so that the two empty lists are not just a matter
        // of timing.
        QCoreApplication::processEvents();
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(executor.openPaths().isEmpty());
    }

    // The upload folders' files still open, by every route that names one.
    void routesStillTakeTheUploadFoldersFiles()
    {
        UrlOpenRecorder desktop;
        desktop.recordFileOpens();
        const auto unsetHandler = qScopeGuard([] { UrlOpenRecorder::releaseFileOpens(); });
        MsgProcessor executor;
        connect(mServer.get(), &MsgServer::play, &executor, &MsgProcessor::play);
        connect(mServer.get(), &MsgServer::close, &executor, &MsgProcessor::close);
        QVERIFY(exchange(upload("/files/txt", "plan.txt", "plan\n")).startsWith("HTTP/1.1 200"));
        // "plan\n" is five bytes, and the end of the reply is compared to the letter, spaces
        // included.
        QVERIFY(exchange(get("/fileSize?filename=/files/txt/plan.txt")).endsWith("{ \"size\":5 }"));
        QVERIFY(exchange(get("/play?type=play&filename=/files/txt/plan.txt")).startsWith("HTTP/1.1 200"));
        QTRY_COMPARE_WITH_TIMEOUT(desktop.urls.size(), 1, 15000);
        const QString path = mEnv->dataFile(QStringLiteral("files/txt/plan.txt"));
        // Waits for the executor's entry, so that the scroll, zoom and close requests name a file
        // that is being shown.
        QTRY_VERIFY_WITH_TIMEOUT(executor.operatorFor(path), 15000);
        // Scroll and zoom are not connected to the executor in this test; it is the server's
        // answer that counts.
        for (const QByteArray &route : {QByteArray("/scroll?type=pagedown&"), QByteArray("/zoom?type=in&")})
            QVERIFY(exchange(get(route + "filename=/files/txt/plan.txt")).startsWith("HTTP/1.1 200"));
        QVERIFY(exchange(get("/close?filename=/files/txt/plan.txt")).startsWith("HTTP/1.1 200"));
        // The queued close may not have run yet, so whatever is still open is closed directly.
        executor.close_all();
    }

    // Two pictures uploaded; the first is shown, paged away from and closed from the phone. The
    // close reaches the executor's entry for the first picture, so playing it again opens a new
    // viewer instead of resuming an operator whose window is gone.
    void uploadedPictureShowsPagesAndCloses()
    {
        MsgProcessor executor;
        connect(mServer.get(), &MsgServer::play, &executor, &MsgProcessor::play);
        connect(mServer.get(), &MsgServer::close, &executor, &MsgProcessor::close);
        connect(mServer.get(), &MsgServer::scroll, &executor, &MsgProcessor::scroll);

        // The two pictures differ in size, 64 x 48 and 32 x 24, so the size of the shown pixmap
        // tells which one is on the screen.
        QVERIFY(
            exchange(upload("/files/pic", "board 1.png", pngOf(QSize(64, 48)))).startsWith("HTTP/1.1 200"));
        QVERIFY(
            exchange(upload("/files/pic", "board 2.png", pngOf(QSize(32, 24)))).startsWith("HTTP/1.1 200"));
        const QString first = mEnv->dataFile(QStringLiteral("files/pic/board 1.png"));
        const QString second = mEnv->dataFile(QStringLiteral("files/pic/board 2.png"));
        // The first is the newer: paging down from it shows the second.
        {
            // Setting the time needs an open file, and ReadWrite opens it without emptying it as
            // WriteOnly would.
            QFile newer(first);
            QVERIFY(newer.open(QIODevice::ReadWrite));
            QVERIFY(newer.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
            QFile older(second);
            QVERIFY(older.open(QIODevice::ReadWrite));
            // Ten minutes apart, so the order does not hang on how quickly the uploads followed
            // each other or how finely the file system keeps times.
            QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                      QFileDevice::FileModificationTime));
        }

        QVERIFY(
            exchange(get("/play?type=play&filename=/files/pic/board%201.png")).startsWith("HTTP/1.1 200"));
        QTRY_VERIFY_WITH_TIMEOUT(executor.operatorFor(first), 15000);
        auto *op = qobject_cast<ImageFileOperator *>(executor.operatorFor(first));
        QVERIFY(op);
        QPointer<ImageViewer> viewer = op->viewer();
        QVERIFY(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible(), 15000);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("board 1.png"));
        // Waited for apart from the title, as the picture may be there later than the window.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->imageWidget()->pixmap().size(), QSize(64, 48), 15000);

        QVERIFY(exchange(get("/scroll?type=pagedown&filename=/files/pic/board%201.png"))
                    .startsWith("HTTP/1.1 200"));
        QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), QStringLiteral("board 2.png"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->imageWidget()->pixmap().size(), QSize(32, 24), 15000);
        // The operator's path has moved to the second picture, while the phone goes on naming the
        // first, under which the executor holds the entry.
        QCOMPARE(op->path(), second);

        QVERIFY(exchange(get("/close?filename=/files/pic/board%201.png")).startsWith("HTTP/1.1 200"));
        QPointer<FileOperator> closing(op);
        // The list has to be empty before the next play, or operatorFor(first) below could still
        // return the old operator.
        QTRY_VERIFY_WITH_TIMEOUT(executor.openPaths().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isNull(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 15000);

        QVERIFY(
            exchange(get("/play?type=play&filename=/files/pic/board%201.png")).startsWith("HTTP/1.1 200"));
        QTRY_VERIFY_WITH_TIMEOUT(executor.operatorFor(first), 15000);
        // Fetched anew, because op is gone by now. The title must be that of the first picture
        // again, not of the one the closed viewer had paged to.
        auto *again = qobject_cast<ImageFileOperator *>(executor.operatorFor(first));
        QVERIFY(again && again->viewer());
        QTRY_VERIFY_WITH_TIMEOUT(again->viewer()->isVisible(), 15000);
        QCOMPARE(again->viewer()->windowTitle(), QStringLiteral("board 1.png"));
        executor.close_all();
    }
};

// The viewers are widgets and the executor's calls are queued, so the test needs the application
// object that this macro sets up.
QTEST_MAIN(TestPhoneFilePlay)
#include "tst_phonefileplay.moc"
