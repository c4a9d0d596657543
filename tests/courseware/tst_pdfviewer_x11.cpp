#include "courseware/pdffileoperator.h"
#include "courseware/pdfviewer.h"
#include "platform/childviewer.h"
#include "platform/childviewerloader.h"
#include "samplepdf.h"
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

    void pageFiveOnScreen_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    void pageFiveOnScreen()
    {
        QFETCH(QSize, windowSize);
        PDFFileOperator op(mTwelve);
        op.play();
        PDFViewer *viewer = op.viewer();
        QVERIFY(viewer);
        // The test's X server has no window manager to carry out "maximised": the window takes
        // the size of the screen it stands for itself.
        viewer->setGeometry(QRect(QPoint(0, 0), windowSize));
        QVERIFY(QTest::qWaitForWindowExposed(viewer));

        QLineEdit *box = viewer->getPageNumberBox();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(viewer->pageView()->getCurPageNum(), 4);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        const QString path =
            dir +
            QStringLiteral("/pdfviewer_page5_%1x%2.png").arg(windowSize.width()).arg(windowSize.height());
        // The frames may still be on their way to the server: grab until page 5 is there.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            SamplePdf::pageShownIn(shot = QGuiApplication::primaryScreen()
                                              ->grabWindow(0, 0, 0, windowSize.width(), windowSize.height())
                                              .toImage(),
                                   12) == 5,
            20000);
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot in" << path;
        QCOMPARE(box->text(), QStringLiteral("5"));
        op.close();
    }
};

QTEST_MAIN(TestPdfViewerX11)
#include "tst_pdfviewer_x11.moc"
