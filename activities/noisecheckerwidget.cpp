/*
 * Shows the loudness picked up by an audio input as an animated gauge with a remark. The capture
 * writes samples into the meter, a periodic notification makes the meter check them, and its
 * update signal starts an animation whose steps also choose the remark. Device, format, meter and
 * capture depend on each other in that order, so a change of device stops the capture first and
 * then goes through the later stages again.
 */
#include "activities/noisecheckerwidget.h"

#include "activities/audioinfo.h"
#include "activities/renderarea.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "platform/audiocapture.h"
#include "platform/audioinputbackend.h"
#include "platform/audioinputsource.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

// One arg() call fills both %1 places, so the box and its drop-down list share the same scaled
// font size.
QString noiseComboStyle()
{
    return QStringLiteral(
               "QComboBox { background-color: #00BA7C; border: none; border-radius: 10px; color: white; "
               "font: %1px \"Microsoft YaHei\"; padding-left: 10px; }"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: "
               "30px; "
               "border-left: 1px solid darkgray; border-top-right-radius: 10px; "
               "border-bottom-right-radius: 10px; }"
               "QComboBox::down-arrow { image: url(:/images/arrow_down.png); width: 20px; height: 20px; }"
               "QComboBox QAbstractItemView { font: %1px \"Microsoft YaHei\"; }"
               "QScrollBar:vertical { width: 10px; background: rgb(89, 89, 89); }"
               "QScrollBar::handle:vertical { background: rgb(232, 232, 232); }")
        .arg(scaledFontPixelSize(18));
}

} // namespace

// The order matters: the format is chosen for the device found, the meter is built for that
// format, and the capture needs all three. The window deletes itself on close, so it has to be
// created with new.
NoiseCheckerWidget::NoiseCheckerWidget(QWidget *parent) : ShadowWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    fillDevices();
    chooseFormat();
    makeMeter();
    startCapture();
}

NoiseCheckerWidget::~NoiseCheckerWidget()
{
    // Stops the input while the meter it writes to still exists; the meter is a child object and
    // goes only later, in the base class destructor.
    stopCapture();
}

AudioCaptureFormat NoiseCheckerWidget::preferredFormat()
{
    AudioCaptureFormat format;
    format.sampleRate = 16000;
    format.channelCount = 1;
    format.sampleSize = 16;
    format.sampleType = AudioCaptureFormat::SignedInt;
    format.byteOrder = AudioCaptureFormat::LittleEndian;
    format.codec = QStringLiteral("audio/pcm");
    return format;
}

// Each limit belongs to the louder remark: exactly 0.15 already gets the second one, and 0.65 or
// more the last.
QString NoiseCheckerWidget::remarkFor(double level)
{
    if (level < 0.15)
        return QStringLiteral("真棒，好安静");
    if (level < 0.4)
        return QStringLiteral("嘘，小点声");
    if (level < 0.65)
        return QStringLiteral("小嘴巴停下来");
    return QStringLiteral("请安静，请安静");
}

void NoiseCheckerWidget::buildUi()
{
    mPanel->resize(scaledSize(QSize(650, 430)));
    // The extra 20 pixels around the panel are not scaled with the screen.
    resize(mPanel->size() + QSize(20, 20));

    auto *titleBar = new RoundTitleBar(mPanel);
    titleBar->setObjectName(QStringLiteral("title_bar"));
    titleBar->setGeometry(scaledRect(QRect(0, 0, 650, 50)));
    titleBar->setTitle(QStringLiteral("噪音检测"));
    titleBar->setDraggable(true);
    connect(titleBar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    // Taller than the panel below it: the panel clips the gauge's lower part.
    mGauge = new RenderArea(mPanel);
    mGauge->setObjectName(QStringLiteral("gauge"));
    mGauge->setGeometry(scaledRect(QRect(0, 75, 650, 430)));

    mLevelLabel = new QLabel(mPanel);
    mLevelLabel->setObjectName(QStringLiteral("levelLabel"));
    // Half of 350 on the left, plus the width of 300, leaves 175 on the right as well, so the
    // label is centred in the 650 wide panel.
    mLevelLabel->setGeometry(scaledInt(350) / 2, scaledInt(225), scaledInt(300), scaledInt(50));
    mLevelLabel->setAlignment(Qt::AlignCenter);
    mLevelLabel->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333;}").arg(scaledFontPixelSize(40)));

    mDeviceCombo = new QComboBox(mPanel);
    mDeviceCombo->setObjectName(QStringLiteral("deviceCombo"));
    mDeviceCombo->setGeometry(scaledInt(400) / 2, scaledInt(305), scaledInt(250), scaledInt(50));
    mDeviceCombo->setStyleSheet(noiseComboStyle());
    mDeviceCombo->setFocusPolicy(Qt::TabFocus);
}

void NoiseCheckerWidget::fillDevices()
{
    AudioInputBackend *backend = AudioInputSource::backend();
    const QList<AudioInputDevice> devices = backend ? backend->inputDevices() : QList<AudioInputDevice>();
    mInputDevice = backend ? backend->defaultInputDevice() : AudioInputDevice();
    // A system that lists inputs but names none its default: the first one listens.
    if (mInputDevice.isNull() && !devices.isEmpty())
        mInputDevice = devices.first();
    // Without a device the box stays visible to say so, and it is not connected because its one
    // entry has nothing to select.
    if (mInputDevice.isNull()) {
        mDeviceCombo->addItem(QStringLiteral("无声音输入设备"));
        return;
    }
    // The listening device goes first, so the preselected entry matches it; the loop then skips it
    // to avoid listing it twice.
    mDeviceCombo->addItem(mInputDevice.name, QVariant::fromValue(mInputDevice));
    for (const AudioInputDevice &device : devices) {
        if (device != mInputDevice)
            mDeviceCombo->addItem(device.name, QVariant::fromValue(device));
    }
    // activated comes only from the user's choice, not from changes made in code.
    connect(mDeviceCombo, qOverload<int>(&QComboBox::activated), this, &NoiseCheckerWidget::deviceChanged);
    if (mDeviceCombo->count() == 1)
        mDeviceCombo->hide();
}

// The preferred format, or the device's nearest one when it cannot capture that.
void NoiseCheckerWidget::chooseFormat()
{
    mCaptureFormat = preferredFormat();
    AudioInputBackend *backend = AudioInputSource::backend();
    if (!backend || mInputDevice.isNull())
        return;
    if (!backend->isFormatSupported(mInputDevice, mCaptureFormat)) {
        qWarning() << "Default format not supported - trying to use nearest";
        mCaptureFormat = backend->nearestFormat(mInputDevice, mCaptureFormat);
    }
}

// Call this only while no capture runs: the capture writes into the meter and its notify handler
// holds a plain pointer to it. On the first call mMeter is null, which delete accepts.
void NoiseCheckerWidget::makeMeter()
{
    delete mMeter;
    mMeter = new AudioInfo(mCaptureFormat, this);
    connect(mMeter, &AudioInfo::update, this, &NoiseCheckerWidget::refreshDisplay);
}

void NoiseCheckerWidget::startCapture()
{
    AudioInputBackend *backend = AudioInputSource::backend();
    if (!backend || mInputDevice.isNull())
        return;
    mInput.reset(backend->createCapture(mInputDevice, mCaptureFormat));
    if (mInput) {
        mInput->setVolume(1.0);
        mInput->setNotifyInterval(1000);
        AudioInfo *meter = mMeter;
        mInput->setNotifyHandler([meter] { meter->onCheck(); });
        // The meter has to be open for writing before the capture starts to deliver into it.
        mMeter->open(QIODevice::WriteOnly);
        if (mInput->start(mMeter))
            return;
    }
    // Nothing to listen to: the gauge rests and says nothing rather than show a stale level.
    qWarning().noquote() << "noise check: cannot capture from" << mInputDevice.name;
    stopCapture();
    // A running animation would go on setting the gauge and the remark after the reset below, so
    // each is stopped first. They are found here because refreshDisplay makes them children of the
    // gauge.
    const QList<QPropertyAnimation *> moving = mGauge->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : moving)
        animation->stop();
    mGauge->setProgress(0.0);
    mLevelLabel->clear();
}

// May be called with nothing running, or twice in a row, as after a failed start and then on
// destruction. Dropping the capture is also what makes isCapturing() false.
void NoiseCheckerWidget::stopCapture()
{
    if (mMeter)
        mMeter->close();
    if (mInput)
        mInput->stop();
    mInput.reset();
}

void NoiseCheckerWidget::refreshDisplay()
{
    auto *animation = new QPropertyAnimation(mGauge, QByteArrayLiteral("progress"), mGauge);
    // Half the 1000 ms notify interval, so a movement normally ends before the next one begins. It
    // starts from the gauge's present position, which avoids a jump.
    animation->setDuration(500);
    animation->setStartValue(mGauge->getProgress());
    animation->setEndValue(mMeter->level());
    connect(animation, &QVariantAnimation::valueChanged, this, &NoiseCheckerWidget::onProgressChanged);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // An animation that does not move reports no value: the remark still has to show.
    if (mGauge->getProgress() == mMeter->level())
        onProgressChanged(mMeter->level());
}

void NoiseCheckerWidget::deviceChanged(int index)
{
    // Must come first, since the meter may be replaced below while the old capture would still be
    // writing into it.
    stopCapture();
    const QVariant data = mDeviceCombo->itemData(index);
    mInputDevice = data.canConvert<AudioInputDevice>() ? data.value<AudioInputDevice>() : AudioInputDevice();
    // Devices differ in what they can capture: ask this one again, and measure in what it gives.
    const AudioCaptureFormat before = mCaptureFormat;
    chooseFormat();
    // The meter is built for one format, so it is kept when the new device gives the same one.
    if (mCaptureFormat != before)
        makeMeter();
    startCapture();
}

// Runs at each animation step, so the remark follows the moving gauge: a rise from 0.1 to 0.7 can
// pass through all four texts.
void NoiseCheckerWidget::onProgressChanged(QVariant variant)
{
    mLevelLabel->setText(remarkFor(variant.toDouble()));
}
