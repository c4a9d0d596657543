// The picture operator: its viewer window, paging through the pictures of the folder newest
// first, the phone's zoom words, and the report it gives when its window closes.
#include "courseware/imagefileoperator.h"
#include "courseware/imagefolderpager.h"
#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"

#include <QDateTime>
#include <QDir>
#include <QImageWriter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes a small picture of the format its suffix names (as PNG where Qt cannot write that
// format: the viewer goes by content) and sets its modification time.
void writePicture(const QString &path, const QSize &size, const QDateTime &modified)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    const QByteArray format =
        QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray("PNG");
    QVERIFY2(image.save(path, format.constData()), qPrintable(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// a.png newest, b.jpg, c.gif oldest: the times are set, not left to the writing order.
void writeAbc(const QString &dir)
{
    const QDateTime now = QDateTime::currentDateTime();
    writePicture(dir + QStringLiteral("/a.png"), QSize(30, 20), now.addSecs(-60));
    writePicture(dir + QStringLiteral("/b.jpg"), QSize(40, 20), now.addSecs(-120));
    writePicture(dir + QStringLiteral("/c.gif"), QSize(50, 20), now.addSecs(-180));
}

} // namespace

class TestImageFileOperator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void playShowsTheViewer()
    {
        QTemporaryDir dir;
        writeAbc(dir.path());
        const QString path = dir.filePath(QStringLiteral("b.jpg"));
        ImageFileOperator op(path);
        QVERIFY(!op.viewer());
        QVERIFY(op.play());
        QPointer<ImageViewer> viewer = op.viewer();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->windowState() & Qt::WindowMaximized);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("b.jpg"));
        // Decoded off the GUI thread: it comes a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->imageWidget()->pixmap().size(), QSize(40, 20), 10000);
        QVERIFY(!viewer->parent());

        // Played again (and resumed) it is the same window, brought back from the task bar.
        viewer->showMinimized();
        op.resume();
        QCOMPARE(op.viewer(), viewer.data());
        QVERIFY(!viewer->isMinimized());
        op.play();
        QCOMPARE(op.viewer(), viewer.data());
        op.close();
        QTRY_VERIFY(viewer.isNull());
    }

    void paging_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown"); // after each step

        QTest::newRow("down from b wraps to the newest")
            << QStringLiteral("b.jpg") << QStringList{"down", "down"} << QStringList{"c.gif", "a.png"};
        QTest::newRow("up from a wraps to the oldest")
            << QStringLiteral("a.png") << QStringList{"up"} << QStringList{"c.gif"};
        QTest::newRow("up and down undo each other")
            << QStringLiteral("b.jpg") << QStringList{"up", "down"} << QStringList{"a.png", "b.jpg"};
        // The phone sent b.jpg in capitals: no entry matches exactly, so down starts at the newest
        // and up at the oldest.
        QTest::newRow("name in other case, down")
            << QStringLiteral("B.JPG") << QStringList{"down"} << QStringList{"a.png"};
        QTest::newRow("name in other case, up")
            << QStringLiteral("B.JPG") << QStringList{"up"} << QStringList{"c.gif"};
    }
    void paging()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);

        QTemporaryDir dir;
        writeAbc(dir.path());
        ImageFileOperator op(dir.filePath(start));
        op.play();
        ImageViewer *viewer = op.viewer();
        viewer->imageWidget()->setFixedSize(400, 300);
        viewer->Rotate();
        for (int i = 0; i < steps.size(); ++i) {
            viewer->ZoomIn();
            QVERIFY(!viewer->imageWidget()->autoFit());
            if (steps.at(i) == QLatin1String("down"))
                op.page_down();
            else
                op.page_up();
            const QString expected = QDir(dir.path()).absoluteFilePath(shown.at(i));
            QCOMPARE(op.path(), expected);
            QCOMPARE(viewer->windowTitle(), shown.at(i));
            QTRY_COMPARE_WITH_TIMEOUT(viewer->imageWidget()->pixmap().size(), QImage(expected).size(), 10000);
            // Each picture starts fitted; the turn stays.
            QVERIFY(viewer->imageWidget()->autoFit());
            QCOMPARE(viewer->imageWidget()->rotation(), 90);
        }
        QCOMPARE(op.openedPath(), dir.filePath(start));
        op.close();
    }

    // A lone picture (other files do not count) has nothing to page to.
    void lonePictureStays()
    {
        QTemporaryDir dir;
        writePicture(dir.filePath(QStringLiteral("only.png")), QSize(30, 20), QDateTime::currentDateTime());
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        ImageFileOperator op(dir.filePath(QStringLiteral("only.png")));
        op.play();
        op.page_down();
        op.page_up();
        QCOMPARE(op.path(), dir.filePath(QStringLiteral("only.png")));
        QCOMPARE(op.viewer()->windowTitle(), QStringLiteral("only.png"));
        op.close();
    }

    // What counts as a picture of the folder, and the order: hidden files, folders and other
    // files are left out; suffixes match in any case.
    void folderPictures()
    {
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTime();
        writePicture(dir.filePath(QStringLiteral("old.BMP")), QSize(8, 8), now.addSecs(-300));
        writePicture(dir.filePath(QStringLiteral("new.jpeg")), QSize(8, 8), now.addSecs(-10));
        writePicture(dir.filePath(QStringLiteral("mid.Png")), QSize(8, 8), now.addSecs(-100));
        writePicture(dir.filePath(QStringLiteral(".hidden.png")), QSize(8, 8), now);
        writePicture(dir.filePath(QStringLiteral("picture.txt")), QSize(8, 8), now);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
        QCOMPARE(ImageFolderPager::picturesNewestFirst(dir.path()),
                 (QStringList{"new.jpeg", "mid.Png", "old.BMP"}));
    }

    void pagingIndices_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");

        const QStringList abc{"a.png", "b.jpg", "c.gif"};
        QTest::newRow("middle") << abc << QStringLiteral("b.jpg") << 2 << 0;
        QTest::newRow("newest") << abc << QStringLiteral("a.png") << 1 << 2;
        QTest::newRow("oldest") << abc << QStringLiteral("c.gif") << 0 << 1;
        QTest::newRow("not there") << abc << QStringLiteral("B.JPG") << 0 << 2;
        QTest::newRow("two") << QStringList{"x.png", "y.png"} << QStringLiteral("x.png") << 1 << 1;
        QTest::newRow("one") << QStringList{"x.png"} << QStringLiteral("x.png") << -1 << -1;
        QTest::newRow("none") << QStringList{} << QStringLiteral("x.png") << -1 << -1;
    }
    void pagingIndices()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, name);
        QFETCH(int, next);
        QFETCH(int, previous);
        QCOMPARE(ImageFolderPager::nextIndex(list, name), next);
        QCOMPARE(ImageFolderPager::previousIndex(list, name), previous);
    }

    // However far the teacher paged, the report names the picture the operator was opened with:
    // the executor knows the operator by it.
    void closeReportsTheOpenedPath_data()
    {
        QTest::addColumn<bool>("byTeacher");
        QTest::newRow("teacher closes the window") << true;
        QTest::newRow("phone closes") << false;
    }
    void closeReportsTheOpenedPath()
    {
        QFETCH(bool, byTeacher);
        QTemporaryDir dir;
        writeAbc(dir.path());
        const QString first = dir.filePath(QStringLiteral("b.jpg"));
        ImageFileOperator op(first);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        op.play();
        op.page_down();
        op.page_down();
        QCOMPARE(op.path(), QDir(dir.path()).absoluteFilePath(QStringLiteral("a.png")));
        QPointer<ImageViewer> viewer = op.viewer();
        if (byTeacher)
            viewer->close();
        else
            op.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), first);
        QVERIFY(!op.viewer());
        QTRY_VERIFY(viewer.isNull());

        // With the window gone, the phone's words do nothing.
        op.page_down();
        op.page_up();
        op.zoom_in();
        op.zoom_out();
        op.resume();
        QVERIFY(op.close());
        QCOMPARE(closed.size(), 1);
    }

    void phoneZoomWords()
    {
        QTemporaryDir dir;
        writePicture(dir.filePath(QStringLiteral("big.png")), QSize(3000, 2000),
                     QDateTime::currentDateTime());
        ImageFileOperator op(dir.filePath(QStringLiteral("big.png")));
        op.play();
        ImageWidget *canvas = op.viewer()->imageWidget();
        canvas->setFixedSize(1500, 900);
        canvas->grab();
        // The picture is decoded for the screen: the steps count from the scale that fits it.
        const float fit = canvas->scale();
        op.zoom_in();
        QCOMPARE(canvas->scale(), float(fit * 1.1f));
        op.zoom_out();
        op.zoom_out();
        QCOMPARE(canvas->scale(), float(float(float(fit * 1.1f) * 0.9) * 0.9));
        op.close();
    }
};

QTEST_MAIN(TestImageFileOperator)
#include "tst_imagefileoperator.moc"
