// Needs a real X server (run under xvfb-run): the noise meter at half scale and the tools menu
// with all seven buttons, kept as build artefacts named after the screen width, each drawn over
// a mid-grey desktop (Xvfb has no compositor for the translucent parts).
#include "activities/noisecheckerwidget.h"
#include "activities/renderarea.h"
#include "activities/toolswindow.h"
#include "fakeaudio.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "platform/audioinputsource.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

namespace {

// The returned picture is 40 pixels wider and higher than the widget, which sits at (20, 20) in
// it, so a caller that samples a pixel must add that offset to widget coordinates.
QImage composedShot(QWidget *w, const QString &name)
{
    QTest::qWait(300);
    QImage shot(w->size() + QSize(40, 40), QImage::Format_ARGB32);
    shot.fill(QColor(150, 160, 170));
    QPainter painter(&shot);
    painter.drawPixmap(20, 20, w->grab());
    // The painter has to let go of the image before it is saved and returned.
    painter.end();
    const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    const QString path =
        dir +
        QStringLiteral("/%1_%2.png").arg(name).arg(QGuiApplication::primaryScreen()->geometry().width());
    // A failed save does not fail the test; only the log line is missing.
    if (shot.save(path))
        qInfo().noquote() << "screenshot:" << path;
    return shot;
}

// Measures the ink of the text, not its line height, against the full widget size without taking
// off margins. An exact fit passes.
bool textFits(const QWidget *w, const QString &text)
{
    const QRect needed = w->fontMetrics().tightBoundingRect(text);
    return needed.width() <= w->width() && needed.height() <= w->height();
}

} // namespace

// The cases share mAudio, installed once for the whole run; a case that swaps in a backend of its
// own must put mAudio back before it ends.
class TestToolsNoiseX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    FakeAudioBackend mAudio;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // A failure here stops the run before the first case, so no pictures are made on another
        // platform plugin.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        Screenshots::writeScreenSize(mEnv->dataFile(QStringLiteral("settings.ini")));
        initScaleRates();
        mAudio.defaultDevice = fakeMicrophone(QStringLiteral("内置麦克风"));
        // The default microphone is second in the list, so picking the first device and picking
        // the default give different results.
        mAudio.devices = {fakeMicrophone(QStringLiteral("USB 麦克风")), mAudio.defaultDevice};
        AudioInputSource::setBackend(&mAudio);
    }

    void cleanupTestCase() { AudioInputSource::setBackend(nullptr); }

    void noiseMeterAtHalf()
    {
        QPointer<NoiseCheckerWidget> meter = new NoiseCheckerWidget(nullptr);
        meter->show();
        QVERIFY(QTest::qWaitForWindowExposed(meter, kWindowWaitMs));
        // All 160 samples are 0.5, so peak and average level agree at half scale.
        mAudio.current()->hear(audioSamples(NoiseCheckerWidget::preferredFormat(), repeatedSample(160, 0.5)));
        // The gauge moves through QPropertyAnimation children; once none is left the arc stands
        // still and can be photographed.
        QTRY_VERIFY_WITH_TIMEOUT(meter->gauge()->findChildren<QPropertyAnimation *>().isEmpty(), 10000);
        QCOMPARE(meter->levelLabel()->text(), QStringLiteral("小嘴巴停下来"));
        QVERIFY(textFits(meter->levelLabel(), meter->levelLabel()->text()));
        QVERIFY(meter->deviceCombo()->isVisible());
        const QImage shot = composedShot(meter, QStringLiteral("noise_meter_half"));
        // The coloured arc reaches the top of the gauge at half scale: the top centre of the
        // track is not grey.
        RenderArea *gauge = meter->gauge();
        // For a 200 x 200 gauge r is 100, and the sampled point lies at (100, 15), 15 pixels
        // inside the top of the circle.
        const int r = qMin(gauge->width(), gauge->height()) / 2;
        const QPoint gaugeTop =
            gauge->mapTo(meter, QPoint(gauge->width() / 2, gauge->height() / 2 - (r - 15)));
        const QColor top = shot.pixelColor(gaugeTop + QPoint(20, 20));
        QVERIFY2(top != QColor(Qt::gray) && top.alpha() == 255, qPrintable(top.name()));
        delete meter;
    }

    // As on a PC without a microphone: the list says so and the gauge rests at its stub.
    void noiseMeterWithoutDevice()
    {
        FakeAudioBackend none;
        AudioInputSource::setBackend(&none);
        QPointer<NoiseCheckerWidget> meter = new NoiseCheckerWidget(nullptr);
        meter->show();
        QVERIFY(QTest::qWaitForWindowExposed(meter, kWindowWaitMs));
        QCOMPARE(meter->deviceCombo()->currentText(), QStringLiteral("无声音输入设备"));
        QVERIFY(textFits(meter->deviceCombo(), meter->deviceCombo()->currentText()));
        composedShot(meter, QStringLiteral("noise_meter_no_device"));
        // The meter goes while its backend still exists, and the pointer to the local backend is
        // replaced before that goes out of scope.
        delete meter;
        AudioInputSource::setBackend(&mAudio);
    }

    void menuWithSevenButtons()
    {
        // Must be set before the menu is built, as the buttons are chosen then.
        StudentData::instance()->r4412School = true;
        ToolsWindow menu(FeatureServices::ofProgram(), nullptr);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu, kWindowWaitMs));
        const QList<QPushButton *> buttons = menu.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 7);
        for (QPushButton *b : buttons)
            QVERIFY2(textFits(b, b->text()), qPrintable(b->text()));
        composedShot(&menu, QStringLiteral("tools_menu_seven"));
    }
};

QTEST_MAIN(TestToolsNoiseX11)
#include "tst_toolsnoise_x11.moc"
