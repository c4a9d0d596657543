// The picture viewer window: its four buttons, the limits of its zoom, and the fit that a zoom
// switches off until the picture is fitted again.
#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"

#include "foundation/scaledimage.h"
#include "largepng.h"
#include "logcapture.h"

#include <QBuffer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A canvas of a fixed size inside the window, so the fit is known: a 3000 x 2000 picture in
// 1500 x 900 is drawn at 0.45.
ImageWidget *fixedCanvas(ImageViewer *viewer, const QSize &size)
{
    ImageWidget *canvas = viewer->imageWidget();
    canvas->setFixedSize(size);
    return canvas;
}

QPixmap picture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::darkCyan);
    return pixmap;
}

// Paints the canvas once: with fit on, the scale is the one of the last paint.
void paint(ImageWidget *canvas)
{
    canvas->grab();
}

QPushButton *button(ImageViewer *viewer, const char *name)
{
    return viewer->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestImageViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
    }

    void buttons_data()
    {
        QTest::addColumn<float>("startScale"); // below 0: the fitted 0.45
        QTest::addColumn<QByteArray>("buttonName");
        QTest::addColumn<QList<float>>("scales"); // after each click
        QTest::addColumn<QList<int>>("rotations");

        const QByteArray in = "zoom_in_button";
        const QByteArray out = "zoom_out_button";
        QTest::newRow("in from the fit") << -1.0f << in << QList<float>{0.495f} << QList<int>{0};
        // The limit test is "above 3.0": 3.0 itself still zooms, once.
        QTest::newRow("in at the limit")
            << 3.0f << in << QList<float>{3.3f, 3.3f, 3.3f} << QList<int>{0, 0, 0};
        QTest::newRow("in below the limit") << 2.8f << in << QList<float>{3.08f, 3.08f} << QList<int>{0, 0};
        // ... and "below 0.2" on the way down.
        QTest::newRow("out at the limit") << 0.2f << out << QList<float>{0.18f, 0.18f} << QList<int>{0, 0};
        QTest::newRow("out from the fit")
            << -1.0f << out << QList<float>{0.405f, 0.3645f} << QList<int>{0, 0};
        QTest::newRow("four turns right")
            << -1.0f << QByteArray("rotate_button") << QList<float>{0.45f, 0.45f, 0.45f, 0.45f}
            << QList<int>{90, 180, 270, 360};
        QTest::newRow("turns left") << -1.0f << QByteArray("anti_rotate_button") << QList<float>{0.45f, 0.45f}
                                    << QList<int>{-90, -180};
    }
    void buttons()
    {
        QFETCH(float, startScale);
        QFETCH(QByteArray, buttonName);
        QFETCH(QList<float>, scales);
        QFETCH(QList<int>, rotations);

        ImageViewer viewer;
        ImageWidget *canvas = fixedCanvas(&viewer, QSize(1500, 900));
        canvas->setPixmap(picture(QSize(3000, 2000)));
        if (startScale < 0)
            paint(canvas);
        else
            canvas->setScale(startScale);
        QCOMPARE(canvas->scale(), startScale < 0 ? 0.45f : startScale);

        QPushButton *target = button(&viewer, buttonName.constData());
        QVERIFY(target);
        for (int i = 0; i < scales.size(); ++i) {
            QTest::mouseClick(target, Qt::LeftButton);
            paint(canvas);
            QCOMPARE(canvas->scale(), scales.at(i));
            QCOMPARE(canvas->rotation(), rotations.at(i));
        }
    }

    void controlRow()
    {
        ImageViewer viewer;
        const QList<QPair<QByteArray, QString>> controls{
            {"zoom_in_button", QStringLiteral(":/images/control_larger")},
            {"zoom_out_button", QStringLiteral(":/images/control_smaller")},
            {"anti_rotate_button", QStringLiteral(":/images/control_anticlock_rotate")},
            {"rotate_button", QStringLiteral(":/images/control_clock_rotate")}};
        for (const auto &control : controls) {
            QPushButton *b = button(&viewer, control.first.constData());
            QVERIFY2(b, control.first.constData());
            QVERIFY2(!QPixmap(control.second).isNull(), qPrintable(control.second));
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->iconSize(), QSize(60, 60));
            QVERIFY(b->text().isEmpty());
        }
        QVERIFY(viewer.testAttribute(Qt::WA_DeleteOnClose));
    }

    // A full turn draws the picture as it was.
    void fullTurnDrawsAsUnturned()
    {
        ImageViewer viewer;
        ImageWidget *canvas = fixedCanvas(&viewer, QSize(400, 300));
        QImage arrow(QSize(120, 60), QImage::Format_ARGB32);
        arrow.fill(Qt::white);
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 60; ++y)
                arrow.setPixelColor(x, y, Qt::red);
        canvas->setPixmap(QPixmap::fromImage(arrow));
        const QImage unturned = canvas->grab().toImage();
        QPushButton *rotate = button(&viewer, "rotate_button");
        QTest::mouseClick(rotate, Qt::LeftButton);
        QVERIFY(canvas->grab().toImage() != unturned);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(rotate, Qt::LeftButton);
        QCOMPARE(canvas->rotation(), 360);
        QCOMPARE(canvas->grab().toImage(), unturned);
    }

    // A zoom fixes the scale: a resized canvas keeps the picture's size until AutoFit.
    void zoomKeepsSizeUntilAutoFit()
    {
        ImageViewer viewer;
        ImageWidget *canvas = fixedCanvas(&viewer, QSize(1500, 900));
        canvas->setPixmap(picture(QSize(3000, 2000)));
        paint(canvas);
        viewer.ZoomIn();
        QVERIFY(!canvas->autoFit());
        canvas->setFixedSize(1000, 600);
        paint(canvas);
        QCOMPARE(canvas->scale(), 0.495f);
        viewer.AutoFit();
        QVERIFY(canvas->autoFit());
        paint(canvas);
        QCOMPARE(canvas->scale(), 0.3f);
    }

    void loadImage_data()
    {
        QTest::addColumn<QByteArray>("format"); // empty: not a picture
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QSize>("shownSize");
        QTest::addColumn<QString>("message");

        const QString cannotOpen = QStringLiteral("文件无法打开");
        QTest::newRow("png") << QByteArray("PNG") << QStringLiteral("a.png") << QSize(30, 20) << QString();
        // The content decides, not the suffix.
        QTest::newRow("png named jpg")
            << QByteArray("PNG") << QStringLiteral("b.jpg") << QSize(30, 20) << QString();
        QTest::newRow("bmp named png")
            << QByteArray("BMP") << QStringLiteral("c.png") << QSize(30, 20) << QString();
        QTest::newRow("not a picture") << QByteArray() << QStringLiteral("d.png") << QSize() << cannotOpen;
        QTest::newRow("missing") << QByteArray("none") << QStringLiteral("e.png") << QSize() << cannotOpen;
        QTest::newRow("png cut short")
            << QByteArray("cut") << QStringLiteral("f.png") << QSize() << cannotOpen;
        // Decoded for the screen (the offscreen one is 800 x 600), a row at a time.
        QTest::newRow("12000 x 12000 png")
            << QByteArray("large") << QStringLiteral("g.png") << QSize(600, 600) << QString();
        // Refused by its header alone: nothing is allocated for it.
        QTest::newRow("png claiming 100000 x 100000") << QByteArray("claims") << QStringLiteral("h.png")
                                                      << QSize() << QStringLiteral("图片太大，无法显示");
    }
    void loadImage()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, fileName);
        QFETCH(QSize, shownSize);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QByteArray smallPng;
        {
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QBuffer buffer(&smallPng);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
        }
        QFile file(path);
        if (format.isEmpty()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no picture");
        } else if (format == "cut") {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(smallPng.left(smallPng.size() / 2));
        } else if (format == "claims") {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(LargePng::claimingSize(smallPng, 100000, 100000));
        } else if (format == "large") {
            QVERIFY(LargePng::write(path, 12000, 12000));
        } else if (format != "none") {
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(path, format.constData()));
        }
        file.close();
        ImageViewer viewer;
        ImageWidget *canvas = viewer.imageWidget();
        canvas->setPixmap(picture(QSize(5, 5)));
        viewer.loadImage(path);
        // A large picture arrives from the pool thread; the canvas is empty meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->pixmap().isNull() || !canvas->message().isEmpty(), 30000);
        QCOMPARE(canvas->pixmap().isNull(), !shownSize.isValid());
        if (shownSize.isValid())
            QCOMPARE(canvas->pixmap().size(), shownSize);
        QCOMPARE(canvas->message(), message);
        // An empty canvas paints its message, or nothing, and survives it.
        paint(canvas);
    }

    // Closing the viewer stops the decode of its picture rather than letting it run on.
    void closingCancelsDecode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.png"));
        QVERIFY(LargePng::write(path, 12000, 12000));
        LogCapture log;
        QPointer<ImageViewer> viewer = new ImageViewer;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
        viewer->loadImage(path);
        viewer->close();
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isNull(), 30000);
        QVERIFY(ScaledImage::waitForIdle(60000));
        QCOMPARE(log.count(QStringLiteral("picture decode cancelled: ") + path), 1);
        QCOMPARE(log.count(QStringLiteral("picture ") + path), 0);
    }

    void zoomLimits_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<bool>("zoomsIn");
        QTest::addColumn<bool>("zoomsOut");

        QTest::newRow("middle") << 1.0f << true << true;
        QTest::newRow("3.0") << 3.0f << true << true;
        QTest::newRow("above 3.0") << 3.0001f << false << true;
        QTest::newRow("0.2") << 0.2f << true << true;
        QTest::newRow("below 0.2") << 0.1999f << true << false;
    }
    void zoomLimits()
    {
        QFETCH(float, scale);
        QFETCH(bool, zoomsIn);
        QFETCH(bool, zoomsOut);
        QCOMPARE(ImageViewer::zoomedIn(scale).has_value(), zoomsIn);
        QCOMPARE(ImageViewer::zoomedOut(scale).has_value(), zoomsOut);
        if (zoomsIn)
            QCOMPARE(*ImageViewer::zoomedIn(scale), scale * 1.1f);
        if (zoomsOut)
            QCOMPARE(*ImageViewer::zoomedOut(scale), scale * 0.9f);
    }
};

QTEST_MAIN(TestImageViewer)
#include "tst_imageviewer.moc"
