// The noise meter: measuring a second of captured audio in every format a device may give, the
// gauge's arcs and remarks, the device list, and the window over a test backend that plays the
// PC's microphones. The first test uses the real capture plugin: Qt Multimedia stays out of the
// process until the meter opens.
#include "activities/audioinfo.h"
#include "activities/noisecheckerwidget.h"
#include "activities/renderarea.h"
#include "fakeaudio.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "platform/audioinputsource.h"
#include "testenv.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QtTest>

#include <limits>
#include <memory>

Q_DECLARE_METATYPE(AudioCaptureFormat)

namespace {

bool noiseMultimediaMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Multimedia");
}

const AudioCaptureFormat kS16 = audioFormat(16, AudioCaptureFormat::SignedInt);

// A second at a constant level in the preferred format.
QByteArray steadySecond(double level)
{
    return audioSamples(kS16, repeatedSample(160, level));
}

} // namespace

class TestNoiseChecker : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeAudioBackend> mBackend;
    QPointer<NoiseCheckerWidget> mWindow;

    NoiseCheckerWidget *open()
    {
        mWindow = new NoiseCheckerWidget(nullptr);
        mWindow->show();
        return mWindow;
    }

    // Hears a second at `level` and waits for the gauge to settle there.
    bool hearAndSettle(double level)
    {
        FakeAudioCapture *capture = mBackend->current();
        if (!capture)
            return false;
        capture->hear(steadySecond(level));
        return QTest::qWaitFor(
            [&] {
                return mWindow->gauge()->findChildren<QPropertyAnimation *>().isEmpty() &&
                       qAbs(mWindow->gauge()->getProgress() - mWindow->meter()->level()) < 1e-9;
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    // Before any test backend: the real plugin, loaded only when the meter opens. Whatever this
    // machine has (no input at all on CI), the window shows and goes on.
    void loadsCaptureOnFirstUse()
    {
        AudioInputSource::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        QVERIFY(!noiseMultimediaMapped());
        open();
        QVERIFY(noiseMultimediaMapped());
        QVERIFY(mWindow->deviceCombo()->count() >= 1);
        if (mWindow->inputDevice().isNull()) {
            QCOMPARE(mWindow->deviceCombo()->itemText(0), QStringLiteral("无声音输入设备"));
            QVERIFY(!mWindow->isCapturing());
        }
        QTest::qWait(200);
        mWindow->close();
        QTRY_VERIFY(!mWindow);
    }

    void init()
    {
        if (QTest::currentTestFunction() == QByteArray("loadsCaptureOnFirstUse"))
            return;
        mBackend = std::make_unique<FakeAudioBackend>();
        mBackend->defaultDevice = fakeMicrophone(QStringLiteral("内置麦克风"));
        mBackend->devices = {mBackend->defaultDevice};
        AudioInputSource::setBackend(mBackend.get());
    }

    void cleanup()
    {
        delete mWindow;
        AudioInputSource::setBackend(nullptr);
        mBackend.reset();
    }

    void fullScale_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("fullScale");
        QTest::newRow("8-bit signed") << 8 << int(AudioCaptureFormat::SignedInt) << 127u;
        QTest::newRow("8-bit unsigned, from the midpoint")
            << 8 << int(AudioCaptureFormat::UnSignedInt) << 127u;
        QTest::newRow("16-bit signed") << 16 << int(AudioCaptureFormat::SignedInt) << 32767u;
        QTest::newRow("16-bit unsigned, from the midpoint")
            << 16 << int(AudioCaptureFormat::UnSignedInt) << 32767u;
        QTest::newRow("32-bit signed") << 32 << int(AudioCaptureFormat::SignedInt) << 2147483647u;
        QTest::newRow("32-bit unsigned, from the midpoint")
            << 32 << int(AudioCaptureFormat::UnSignedInt) << 2147483647u;
        QTest::newRow("32-bit float") << 32 << int(AudioCaptureFormat::Float) << 2147483647u;
        QTest::newRow("8-bit float") << 8 << int(AudioCaptureFormat::Float) << 0u;
        QTest::newRow("16-bit float") << 16 << int(AudioCaptureFormat::Float) << 0u;
        QTest::newRow("24-bit signed") << 24 << int(AudioCaptureFormat::SignedInt) << 0u;
        QTest::newRow("unknown type") << 16 << int(AudioCaptureFormat::Unknown) << 0u;
    }
    void fullScale()
    {
        QFETCH(int, size);
        QFETCH(int, type);
        QFETCH(quint32, fullScale);
        QCOMPARE(AudioInfo::fullScaleOf(audioFormat(size, AudioCaptureFormat::SampleType(type))), fullScale);
    }

    // One second of samples in a format, and what it measures.
    void measure_data()
    {
        QTest::addColumn<AudioCaptureFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("level");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<bool>("hasDb");

        const auto s16 = kS16;
        const auto u8 = audioFormat(8, AudioCaptureFormat::UnSignedInt);
        const auto f32 = audioFormat(32, AudioCaptureFormat::Float);
        const auto f32be = audioFormat(32, AudioCaptureFormat::Float, 1, AudioCaptureFormat::BigEndian);
        const auto s16be = audioFormat(16, AudioCaptureFormat::SignedInt, 1, AudioCaptureFormat::BigEndian);
        const auto s16stereo = audioFormat(16, AudioCaptureFormat::SignedInt, 2);
        const auto s32 = audioFormat(32, AudioCaptureFormat::SignedInt);
        const auto u16 = audioFormat(16, AudioCaptureFormat::UnSignedInt);
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();

        QTest::newRow("s16 silence") << s16 << audioSamples(s16, {0, 0, 0, 0}) << 0.0 << qint64(4) << false;
        QTest::newRow("s16 half") << s16 << audioSamples(s16, {0.1, -0.5, 0.25}) << 0.5 << qint64(3) << true;
        QTest::newRow("s16 clipping, most negative sample")
            << s16 << audioSamples(s16, {0.2, -1.0, 0.9}) << 1.0 << qint64(3) << true;
        QTest::newRow("s16 big-endian half")
            << s16be << audioSamples(s16be, {-0.5, 0.3}) << 0.5 << qint64(2) << true;
        QTest::newRow("u8 silence at the midpoint")
            << u8 << audioSamples(u8, {0, 0, 0}) << 0.0 << qint64(3) << false;
        QTest::newRow("u8 half, both sides")
            << u8 << audioSamples(u8, {0.5, -0.5, 0.1}) << 0.5 << qint64(3) << true;
        QTest::newRow("u8 clipping low") << u8 << QByteArray("\x00\x80", 2) << 1.0 << qint64(2) << true;
        QTest::newRow("u8 clipping high") << u8 << QByteArray("\xff\x80", 2) << 1.0 << qint64(2) << true;
        QTest::newRow("u16 silence") << u16 << audioSamples(u16, {0, 0}) << 0.0 << qint64(2) << false;
        QTest::newRow("s32 half") << s32 << audioSamples(s32, {0.5, -0.1}) << 0.5 << qint64(2) << true;
        QTest::newRow("f32 silence") << f32 << audioSamples(f32, {0, 0, 0}) << 0.0 << qint64(3) << false;
        QTest::newRow("f32 half") << f32 << audioSamples(f32, {-0.5, 0.2}) << 0.5 << qint64(2) << true;
        QTest::newRow("f32 big-endian half")
            << f32be << audioSamples(f32be, {0.5, 0.2}) << 0.5 << qint64(2) << true;
        QTest::newRow("f32 clipping past 1")
            << f32 << audioSamples(f32, {1.7, -0.2}) << 1.0 << qint64(2) << true;
        QTest::newRow("f32 infinity clips, NaN is silence")
            << f32 << audioSamples(f32, {nan, -inf}) << 1.0 << qint64(2) << true;
        QTest::newRow("f32 NaN only") << f32 << audioSamples(f32, {nan, nan}) << 0.0 << qint64(2) << false;
        // A loud sample in the partial frame at the end is not heard.
        QTest::newRow("stereo, partial frame ignored")
            << s16stereo << audioSamples(s16stereo, {0.1, 0.5, -0.25, 0.0}) + audioSamples(s16, {1.0}) << 0.5
            << qint64(2) << true;
        QTest::newRow("empty second") << s16 << QByteArray() << 0.0 << qint64(0) << false;
        QTest::newRow("half a sample only") << s16 << QByteArray("\x7f", 1) << 0.0 << qint64(0) << false;
        QTest::newRow("format without full scale") << audioFormat(16, AudioCaptureFormat::Float)
                                                   << QByteArray(8, '\x7f') << 0.0 << qint64(0) << false;
    }
    void measure()
    {
        QFETCH(AudioCaptureFormat, format);
        QFETCH(QByteArray, bytes);
        QFETCH(double, level);
        QFETCH(qint64, frames);
        QFETCH(bool, hasDb);

        const AudioInfo::Measurement m = AudioInfo::measure(format, bytes);
        QVERIFY2(qAbs(m.level - level) < 0.01, qPrintable(QString::number(m.level)));
        QCOMPARE(m.frames, frames);
        QCOMPARE(m.hasDb, hasDb);

        // Through the device as the capture writes it: the same level, a "db: " line only with a
        // figure, and an empty buffer for the next second.
        LogCapture log;
        AudioInfo meter(format, nullptr);
        QVERIFY(meter.open(QIODevice::WriteOnly));
        QCOMPARE(meter.write(bytes), qint64(bytes.size()));
        QSignalSpy update(&meter, &AudioInfo::update);
        meter.onCheck();
        QCOMPARE(update.count(), 1);
        QCOMPARE(meter.level(), m.level);
        QCOMPARE(log.count(QStringLiteral("db: ")), hasDb ? 1 : 0);
        if (hasDb)
            QVERIFY(log.contains(QStringLiteral("db: ") + QString::number(m.db)));
        QCOMPARE(meter.pendingBytes(), qint64(0));
        char c;
        QCOMPARE(meter.read(&c, 1), qint64(-1)); // write-only: nothing to read
    }

    // The decibel figure of a steady tone: 20 log10 of its mean magnitude.
    void decibels()
    {
        const AudioInfo::Measurement m = AudioInfo::measure(kS16, audioSamples(kS16, {0.5, -0.5, 0.5, -0.5}));
        QCOMPARE(m.peak, 16384u);
        QCOMPARE(m.sum, 4u * 16384u);
        QCOMPARE(m.db, 84);
    }

    // A level the meter reached, measured over a second and then a silent one: the level drops.
    void levelFollowsEachSecond()
    {
        AudioInfo meter(kS16, nullptr);
        meter.open(QIODevice::WriteOnly);
        meter.write(steadySecond(0.5));
        meter.onCheck();
        QVERIFY(qAbs(meter.level() - 0.5) < 0.01);
        meter.write(steadySecond(0.0));
        meter.onCheck();
        QCOMPARE(meter.level(), 0.0);
    }

    void remarksAndArcs_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("arcSpan");
        QTest::addColumn<int>("trackStart");
        QTest::addColumn<int>("trackSpan");
        const QString quiet = QStringLiteral("真棒，好安静");
        const QString hush = QStringLiteral("嘘，小点声");
        const QString stop = QStringLiteral("小嘴巴停下来");
        const QString loud = QStringLiteral("请安静，请安静");
        // Sixteenths of a degree: the stub is 2.2 degrees, a full gauge 220.
        QTest::newRow("0: the stub") << 0.0 << quiet << -35 << 3164 << -3484;
        QTest::newRow("0.149") << 0.149 << quiet << -524 << 2675 << -2995;
        QTest::newRow("0.15") << 0.15 << hush << -528 << 2672 << -2992;
        QTest::newRow("0.4") << 0.4 << stop << -1408 << 1792 << -2112;
        QTest::newRow("0.5: 110 degrees") << 0.5 << stop << -1760 << 1440 << -1760;
        QTest::newRow("0.65") << 0.65 << loud << -2288 << 912 << -1232;
        QTest::newRow("1: 220 degrees") << 1.0 << loud << -3520 << -320 << 0;
    }
    void remarksAndArcs()
    {
        QFETCH(double, level);
        QFETCH(QString, remark);
        QFETCH(int, arcSpan);
        QFETCH(int, trackStart);
        QFETCH(int, trackSpan);
        QCOMPARE(NoiseCheckerWidget::remarkFor(level), remark);
        const RenderArea::Arcs arcs = RenderArea::arcsFor(level);
        QCOMPARE(arcs.arcStart, 200 * 16);
        QCOMPARE(arcs.arcSpan, arcSpan);
        QCOMPARE(arcs.trackStart, trackStart);
        QCOMPARE(arcs.trackSpan, trackSpan);
        // Track and arc together always make the whole 220 degrees.
        QVERIFY(qAbs(arcs.arcSpan + arcs.trackSpan + 3520) <= 1);
    }

    // The window and its form before anything was heard.
    void form()
    {
        open();
        QVERIFY(mWindow->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(mWindow->size(), scaledSize(QSize(650, 430)) + QSize(20, 20));
        QCOMPARE(mWindow->gauge()->geometry(), scaledRect(QRect(0, 75, 650, 430)));
        QCOMPARE(mWindow->levelLabel()->text(), QString());
        QCOMPARE(mWindow->gauge()->getProgress(), 0.0);
        QCOMPARE(mWindow->captureFormat(), NoiseCheckerWidget::preferredFormat());
        FakeAudioCapture *capture = mBackend->current();
        QVERIFY(capture && capture->running);
        QCOMPARE(capture->device, mBackend->defaultDevice);
        QCOMPARE(capture->volume, 1.0);
        QCOMPARE(capture->notifyInterval, 1000);
        QCOMPARE(capture->sink.data(), static_cast<QIODevice *>(mWindow->meter()));
        QCOMPARE(mWindow->meter()->openMode(), QIODevice::WriteOnly);
    }

    void deviceList_data()
    {
        QTest::addColumn<QStringList>("system");  // the system's order
        QTest::addColumn<QString>("defaultName"); // empty: none
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<bool>("capturing");
        QTest::newRow("none") << QStringList() << QString() << QStringList{QStringLiteral("无声音输入设备")}
                              << true << false;
        QTest::newRow("one") << QStringList{QStringLiteral("麦克风")} << QStringLiteral("麦克风")
                             << QStringList{QStringLiteral("麦克风")} << false << true;
        QTest::newRow("two, the default first")
            << QStringList{QStringLiteral("USB 麦克风"), QStringLiteral("内置麦克风")}
            << QStringLiteral("内置麦克风")
            << QStringList{QStringLiteral("内置麦克风"), QStringLiteral("USB 麦克风")} << true << true;
        QTest::newRow("three in the system's order")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
            << QStringLiteral("B")
            << QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")} << true << true;
    }
    void deviceList()
    {
        QFETCH(QStringList, system);
        QFETCH(QString, defaultName);
        QFETCH(QStringList, items);
        QFETCH(bool, listShown);
        QFETCH(bool, capturing);
        mBackend->devices.clear();
        for (const QString &name : system)
            mBackend->devices << fakeMicrophone(name);
        mBackend->defaultDevice = defaultName.isEmpty() ? AudioInputDevice() : fakeMicrophone(defaultName);
        open();
        QComboBox *combo = mWindow->deviceCombo();
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown << combo->itemText(i);
            QCOMPARE(combo->itemData(i).isValid(), !system.isEmpty());
        }
        QCOMPARE(shown, items);
        QCOMPARE(combo->isVisible(), listShown);
        QCOMPARE(mWindow->isCapturing(), capturing);
        QCOMPARE(mBackend->captures.size(), capturing ? 1 : 0);
        if (!capturing) {
            // Nothing reacts to the list, and the gauge rests.
            QTest::qWait(50);
            QCOMPARE(mWindow->levelLabel()->text(), QString());
            QCOMPARE(mWindow->gauge()->getProgress(), 0.0);
        }
    }

    // What the room sounds like, as the gauge and the remark show it once the gauge has moved.
    void showsLevel_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("arcSpan");
        QTest::newRow("silence") << 0.0 << QStringLiteral("真棒，好安静") << -35;
        QTest::newRow("half") << 0.5 << QStringLiteral("小嘴巴停下来") << -1760;
        QTest::newRow("clipping") << 1.0 << QStringLiteral("请安静，请安静") << -3520;
    }
    void showsLevel()
    {
        QFETCH(double, level);
        QFETCH(QString, remark);
        QFETCH(int, arcSpan);
        open();
        QVERIFY(hearAndSettle(level));
        QCOMPARE(mWindow->levelLabel()->text(), remark);
        QVERIFY(qAbs(RenderArea::arcsFor(mWindow->gauge()->getProgress()).arcSpan - arcSpan) <= 1);
    }

    // From 0.1 to 0.7 the gauge moves over half a second and the remark follows the moving
    // value through every band it passes.
    void jumpPassesEveryRemark()
    {
        open();
        QVERIFY(hearAndSettle(0.1));
        QCOMPARE(mWindow->levelLabel()->text(), QStringLiteral("真棒，好安静"));
        mBackend->current()->hear(steadySecond(0.7));
        auto *animation = mWindow->gauge()->findChild<QPropertyAnimation *>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 500);
        animation->pause();
        QStringList seen;
        for (int t = 0; t <= 500; t += 20) {
            animation->setCurrentTime(t);
            const QString text = mWindow->levelLabel()->text();
            if (seen.isEmpty() || seen.last() != text)
                seen << text;
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("真棒，好安静"), QStringLiteral("嘘，小点声"),
                                    QStringLiteral("小嘴巴停下来"), QStringLiteral("请安静，请安静")}));
        QVERIFY(qAbs(mWindow->gauge()->getProgress() - 0.7) < 0.01);
    }

    // A default device that cannot capture 16 kHz mono 16-bit gets its nearest format, and a
    // silent room in 8-bit unsigned reads silent.
    void nearestFormat()
    {
        mBackend->picky << mBackend->defaultDevice.id;
        mBackend->nearest = audioFormat(8, AudioCaptureFormat::UnSignedInt);
        mBackend->nearest.sampleRate = 8000;
        LogCapture log;
        open();
        QVERIFY(log.contains(QStringLiteral("Default format not supported - trying to use nearest")));
        QCOMPARE(mWindow->captureFormat(), mBackend->nearest);
        QCOMPARE(mBackend->current()->format, mBackend->nearest);
        QCOMPARE(mWindow->meter()->fullScale(), 127u);
        mBackend->current()->hear(audioSamples(mBackend->nearest, repeatedSample(80, 0.0)));
        QTRY_COMPARE(mWindow->levelLabel()->text(), QStringLiteral("真棒，好安静"));
        QCOMPARE(mWindow->meter()->level(), 0.0);
    }

    // Choosing another device restarts the capture on it; one that takes only another format is
    // measured in that format; one that does not start leaves the gauge at rest and silent.
    void changeDevice_data()
    {
        QTest::addColumn<bool>("picky");
        QTest::addColumn<bool>("broken");
        QTest::newRow("takes the format") << false << false;
        QTest::newRow("nearest format") << true << false;
        QTest::newRow("does not start") << false << true;
        QTest::newRow("nearest format, does not start") << true << true;
    }
    void changeDevice()
    {
        QFETCH(bool, picky);
        QFETCH(bool, broken);
        const AudioInputDevice usb = fakeMicrophone(QStringLiteral("USB 麦克风"));
        mBackend->devices << usb;
        if (picky)
            mBackend->picky << usb.id;
        if (broken)
            mBackend->broken << usb.id;
        mBackend->nearest = audioFormat(32, AudioCaptureFormat::Float, 2);
        open();
        QVERIFY(hearAndSettle(0.5));

        LogCapture log;
        QComboBox *combo = mWindow->deviceCombo();
        QCOMPARE(combo->itemText(1), usb.name);
        Q_EMIT combo->activated(1);

        // The first capture went and a second one was made (by count: the second may well be
        // made where the first one was).
        QVERIFY(mBackend->captureDeleted.front());
        QCOMPARE(mBackend->captures.size(), 2);
        QCOMPARE(mWindow->inputDevice(), usb);
        const AudioCaptureFormat expected = picky ? mBackend->nearest : NoiseCheckerWidget::preferredFormat();
        QCOMPARE(mWindow->captureFormat(), expected);
        // A capture that did not start is deleted by now: its format is read from the backend's list.
        QCOMPARE(mBackend->captureFormats.last(), expected);
        QCOMPARE(mWindow->meter()->captureFormat(), expected);
        QCOMPARE(mWindow->isCapturing(), !broken);
        if (broken) {
            QVERIFY(log.count(QStringLiteral("noise check: cannot capture from")) == 1);
            QCOMPARE(mWindow->gauge()->getProgress(), 0.0);
            QCOMPARE(mWindow->levelLabel()->text(), QString());
            QTest::qWait(100);
            QCOMPARE(mWindow->gauge()->getProgress(), 0.0);
            return;
        }
        FakeAudioCapture *second = mBackend->current();
        QVERIFY(second->running);
        QCOMPARE(second->sink.data(), static_cast<QIODevice *>(mWindow->meter()));
        second->hear(audioSamples(expected, repeatedSample(expected.channelCount * 10, 1.0)));
        QTRY_COMPARE(mWindow->levelLabel()->text(), QStringLiteral("请安静，请安静"));
    }

    // Closing stops listening: the window, its meter and its capture go.
    void closeStopsListening()
    {
        open();
        QPointer<AudioInfo> meter = mWindow->meter();
        mWindow->close();
        QTRY_VERIFY(!mWindow);
        QVERIFY(!meter);
        QVERIFY(mBackend->captureDeleted.back());
    }
};

QTEST_MAIN(TestNoiseChecker)
#include "tst_noisechecker.moc"
