// The picture viewer on a real X server: the operator brings its window to the front over
// another one, and the window as the teacher sees it.
#include "courseware/imagefileoperator.h"
#include "courseware/imageviewer.h"
#include "courseware/imagewidget.h"
#include "largepng.h"
#include "platform/windowcontrol.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A landscape larger than the smaller screen, so the fit shows.
void writeLandscape(const QString &path)
{
    QImage image(2400, 1500, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 1500);
    sky.setColorAt(0, QColor(0x87, 0xCE, 0xEB));
    sky.setColorAt(1, QColor(0xF5, 0xDE, 0xB3));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x2E, 0x8B, 0x57));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(600, 1500), 1000, 600);
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawEllipse(QPoint(1900, 350), 180, 180);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(QRect(0, 80, 2400, 200), Qt::AlignHCenter, QStringLiteral("春天的田野"));
    painter.end();
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

class TestImageViewerX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mPicture;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(WindowControl::isLive());
        mPicture = mDir.filePath(QStringLiteral("spring field.jpg"));
        writeLandscape(mPicture);
    }

    // Another window in front: playing the picture again brings its viewer back to the front
    // with the keyboard.
    void resumeBringsTheViewerToTheFront()
    {
        ImageFileOperator op(mPicture);
        op.play();
        ImageViewer *viewer = op.viewer();
        QVERIFY(QTest::qWaitForWindowExposed(viewer, kWindowWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(WindowControl::activeWindow(), quint32(viewer->winId()), 10000);

        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.setGeometry(100, 100, 400, 300);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other, kWindowWaitMs));
        WindowControl::switchToWindow(quint32(other.winId()));
        QTRY_COMPARE_WITH_TIMEOUT(WindowControl::activeWindow(), quint32(other.winId()), 10000);

        op.resume();
        QTRY_COMPARE_WITH_TIMEOUT(WindowControl::activeWindow(), quint32(viewer->winId()), 10000);
        op.close();
    }

    void screenshot_data() { Screenshots::addWindowSizeRows(); }
    void screenshot()
    {
        QFETCH(QSize, windowSize);
        ImageFileOperator op(mPicture);
        op.play();
        ImageViewer *viewer = op.viewer();
        QVERIFY(Screenshots::placeAsMaximised(viewer, windowSize));
        QTest::qWait(300);
        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("imageviewer"), windowSize);
        const QImage shot = Screenshots::grabTopLeft(windowSize);
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot in" << path;
        // The picture is fitted: smaller than drawn at full size, inside the canvas.
        QVERIFY(viewer->imageWidget()->scale() < 1.0f);
        op.close();
    }

    // A 12000 x 12000 PNG from a phone: decoded for the screen off the GUI thread, fitted.
    void largePicture_data() { Screenshots::addWindowSizeRows(); }
    void largePicture()
    {
        QFETCH(QSize, windowSize);
        const QString large = mDir.filePath(QStringLiteral("large.png"));
        if (!QFile::exists(large))
            QVERIFY(LargePng::write(large, 12000, 12000));
        ImageFileOperator op(large);
        op.play();
        ImageViewer *viewer = op.viewer();
        QVERIFY(Screenshots::placeAsMaximised(viewer, windowSize));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->imageWidget()->pixmap().isNull(), 30000);
        const QSize decoded = viewer->imageWidget()->pixmap().size();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QVERIFY2(decoded.width() <= screen.width() && decoded.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(decoded.width()).arg(decoded.height())));
        QTest::qWait(300);
        const QString path = Screenshots::sizedArtefactPath(QStringLiteral("imageviewer_large"), windowSize);
        QVERIFY(Screenshots::grabTopLeft(windowSize).save(path));
        qInfo().noquote() << "screenshot in" << path;
        op.close();
    }
};

QTEST_MAIN(TestImageViewerX11)
#include "tst_imageviewer_x11.moc"
