#include "courseware/pdffileoperator.h"
#include "courseware/pdfviewer.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "samplepdf.h"
#include "screenshots.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// Under a real X server: the viewer on page 5 as the screen shows it, kept as build artefacts
// for a full-HD classroom screen and for a small one.
class TestPdfViewerX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mTwelve;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ChildViewerLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        mTwelve = mDir.filePath(QStringLiteral("第三单元 练习.pdf"));
        QString error;
        QVERIFY2(SamplePdf::write(mTwelve, 12, &error), qPrintable(error));
    }

    void pageFiveOnScreen_data() { Screenshots::addWindowSizeRows(); }

    void pageFiveOnScreen()
    {
        QFETCH(QSize, windowSize);
        PDFFileOperator op(mTwelve);
        op.play();
        PDFViewer *viewer = op.viewer();
        QVERIFY(viewer);
        // The window takes the size of the screen it stands for itself.
        QVERIFY(Screenshots::placeAsMaximised(viewer, windowSize));

        // The document is opened away from the window: its pages are counted a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pageView()->getPageCount(), 12, 20000);
        QLineEdit *box = viewer->getPageNumberBox();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(viewer->pageView()->getCurPageNum(), 4);

        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("pdfviewer_page5"), windowSize);
        // The frames may still be on their way to the server: grab until page 5 is there.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(SamplePdf::pageShownIn(shot = Screenshots::grabTopLeft(windowSize), 12) == 5,
                                 20000);
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot in" << path;
        QCOMPARE(box->text(), QStringLiteral("5"));
        op.close();
    }

    // A page the renderer cannot draw in time says so in the window.
    void slowPageSaysSo()
    {
        const QSize windowSize(1920, 1080);
        const QString slow = mDir.filePath(QStringLiteral("扫描件.pdf"));
        QVERIFY(SamplePdf::writeSlowPage(slow));
        PDFFileOperator op(slow);
        op.play();
        PDFViewer *viewer = op.viewer();
        QVERIFY(viewer);
        QVERIFY(Screenshots::placeAsMaximised(viewer, windowSize));
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer->findChild<QLabel *>(QStringLiteral("pdf_page_message")) &&
                viewer->findChild<QLabel *>(QStringLiteral("pdf_page_message"))->isVisible(),
            60000);
        QCOMPARE(viewer->getPageNumberBox()->text(), QStringLiteral("1"));
        QTest::qWait(300);
        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("pdfviewer_slowpage"), windowSize);
        QVERIFY(Screenshots::grabTopLeft(windowSize).save(path));
        qInfo().noquote() << "screenshot in" << path;
        op.close();
    }

    // A damaged file: the window says it cannot be opened instead of an empty page and "0 / 0".
    void damagedFileSaysSo_data() { Screenshots::addWindowSizeRows(); }
    void damagedFileSaysSo()
    {
        QFETCH(QSize, windowSize);
        const QString damaged = mDir.filePath(QStringLiteral("损坏的课件.pdf"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer garbage\n");
        file.close();
        PDFFileOperator op(damaged);
        op.play();
        PDFViewer *viewer = op.viewer();
        QVERIFY(viewer);
        QVERIFY(Screenshots::placeAsMaximised(viewer, windowSize));
        QTRY_VERIFY_WITH_TIMEOUT(viewer->findChild<QLabel *>(QStringLiteral("pdf_error_label")), 20000);
        auto *message = viewer->findChild<QLabel *>(QStringLiteral("pdf_error_label"));
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), PDFViewer::cannotOpenText());
        QTRY_VERIFY(!viewer->pageView());
        QTest::qWait(300);
        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("pdfviewer_damaged"), windowSize);
        QVERIFY(Screenshots::grabTopLeft(windowSize).save(path));
        qInfo().noquote() << "screenshot in" << path;
        op.close();
    }
};

QTEST_MAIN(TestPdfViewerX11)
#include "tst_pdfviewer_x11.moc"
