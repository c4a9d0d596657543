#include "courseware/pdffileoperator.h"
#include "courseware/pdfviewer.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "samplepdf.h"
#include "screenshots.h"
#include "testenv.h"

#include <QDir>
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
};

QTEST_MAIN(TestPdfViewerX11)
#include "tst_pdfviewer_x11.moc"
