#pragma once

#include "foundation/shadowwindow.h"
#include "platform/audiocaptureformat.h"
#include "platform/audioinputdevice.h"

#include <QVariant>

#include <memory>

class AudioCapture;
class AudioInfo;
class QComboBox;
class QLabel;
class RenderArea;

// The noise meter: listens to the classroom through an input device and, once a second, moves
// the gauge to how loud the last second was, with a short remark for the children under it.
// Nothing is recorded or kept. Deleted on close, which stops listening.
class NoiseCheckerWidget : public ShadowWindow
{
    Q_OBJECT
public:
    explicit NoiseCheckerWidget(QWidget *parent = nullptr);
    ~NoiseCheckerWidget() override;

    // The format asked of every device: 16 kHz mono 16-bit signed little-endian PCM.
    static AudioCaptureFormat preferredFormat();
    // The remark for a gauge position.
    static QString remarkFor(double level);

    RenderArea *gauge() const { return mGauge; }
    QLabel *levelLabel() const { return mLevelLabel; }
    QComboBox *deviceCombo() const { return mDeviceCombo; }
    AudioInfo *meter() const { return mMeter; }
    AudioInputDevice inputDevice() const { return mInputDevice; }
    AudioCaptureFormat captureFormat() const { return mCaptureFormat; }
    bool isCapturing() const { return mInput != nullptr; }

public Q_SLOTS:
    void refreshDisplay();
    void deviceChanged(int index);
    void onProgressChanged(QVariant variant);

private:
    void buildUi();
    void fillDevices();
    void chooseFormat();
    void makeMeter();
    void startCapture();
    void stopCapture();

    RenderArea *mGauge = nullptr;
    QLabel *mLevelLabel = nullptr;
    QComboBox *mDeviceCombo = nullptr;
    AudioInputDevice mInputDevice;
    AudioInfo *mMeter = nullptr;
    AudioCaptureFormat mCaptureFormat;
    std::unique_ptr<AudioCapture> mInput;
};
