#include "station/r2208comunicator.h"

#include "common/peertext.h"
#include "foundation/logging.h"
#include "foundation/services.h"
#include "platform/bluetoothstack.h"
#include "station/basedevice.h"
#include "station/processor.h"
#include "station/stationconfig.h"
#include "station/transportfactory.h"

#include <QDebug>

namespace {

// The station's state code "答题过程中": a question start while it still runs one.
constexpr int kBusyAnswering = 771;

} // namespace

R2208Comunicator *R2208Comunicator::instance()
{
    return Services::instanceOf<R2208Comunicator>(
        [] { return new R2208Comunicator(&TransportFactory::create); });
}

R2208Comunicator::R2208Comunicator(DeviceFactory factory, QObject *parent)
    : QObject(parent), mFactory(std::move(factory))
{
    mDeviceType = StationConfig::deviceType();
    qInfo().noquote() << QStringLiteral("type: ") + mDeviceType;

    // The processor first, so that nothing a new transport delivers can miss it.
    mProcessor = new Processor(this);
    connect(mProcessor, &Processor::answered_one, this, &R2208Comunicator::answer_one);
    connect(mProcessor, &Processor::preempted_one, this, &R2208Comunicator::preempt_one);
    connect(mProcessor, &Processor::decisioned_one, this, &R2208Comunicator::decision_one);
    connect(mProcessor, &Processor::terminal_id, this, &R2208Comunicator::terminal_Id);
    connect(mProcessor, &Processor::qa_finish, this, &R2208Comunicator::onQuestionFinished);
    connect(mProcessor, &Processor::attence_report, this, &R2208Comunicator::attence_report);
    connect(mProcessor, &Processor::attence_finish, this, &R2208Comunicator::attence_finish);
    connect(mProcessor, &Processor::shake_report, this, &R2208Comunicator::shake_report);
    connect(mProcessor, &Processor::shake_finish, this, &R2208Comunicator::shake_finish);
    connect(mProcessor, &Processor::terminal_info, this, &R2208Comunicator::terminal_info);
    createDevice();

    QVariant stored = StationConfig::storedQid();
    if (!stored.isValid())
        stored = 1;
    bool ok = false;
    const int qid = stored.toInt(&ok);
    // The station only knows the ids 1 to 255; anything else in the file would be sent as it
    // stands, so it restarts the sequence instead.
    mQid = (ok && qid >= 1 && qid <= kMaxQid) ? qid : 1;
    if (mQid != qid)
        qWarning().noquote() << QStringLiteral("invalid qid in answer.ini: ") + stored.toString();
    qInfo().noquote() << QStringLiteral("start qid = ") + QString::number(mQid);
}

void R2208Comunicator::createDevice()
{
    mDevice = mFactory(mDeviceType, this);
    if (!mDevice)
        return;
    connect(mDevice, &BaseDevice::device_scaned, this, &R2208Comunicator::device_scaned);
    connect(mDevice, &BaseDevice::device_scan_error, this, &R2208Comunicator::device_scan_error);
    connect(mDevice, &BaseDevice::device_scan_finished, this, &R2208Comunicator::device_scan_finished);
    connect(mDevice, &BaseDevice::report_error, this, &R2208Comunicator::report_error);
    connect(mDevice, &BaseDevice::connect_state, this, &R2208Comunicator::connect_state_changed);
    connect(mDevice, &BaseDevice::received_data, this, &R2208Comunicator::on_RecvData);
    connect(mDevice, &BaseDevice::connect_state, this, &R2208Comunicator::onLinkState);
}

void R2208Comunicator::onLinkState(int state)
{
    if (state == BaseDevice::Connected && mLinkLostWhileRunning && mRunningType >= 0) {
        mLinkLostWhileRunning = false;
        qInfo().noquote()
            << QStringLiteral("the link is back while question %1 runs: started again").arg(mRunningQid);
        // The answers already taken stay; a card that answers again counts once, as ever.
        mResumed = sendFrame(StationCommandBuilder::questionStart(mRunningQid, mRunningType));
        return;
    }
    if (state != BaseDevice::Disconnected && state != BaseDevice::Failed)
        return;
    if (mRunningType >= 0)
        mLinkLostWhileRunning = true;
    // The station starts afresh on a new link; the head of a frame that the old link cut off
    // would swallow the first report of the new one.
    const int dropped = mFramer.clear();
    if (dropped > 0)
        qWarning().noquote()
            << QStringLiteral("drop %1 bytes of a frame cut off by the lost link").arg(dropped);
}

void R2208Comunicator::setDeviceType(const QString &type)
{
    mDeviceType = type;
    if (mDevice) {
        BaseDevice *old = mDevice;
        mDevice = nullptr;
        old->disconnectDevice();
        // The old link's closing has been told; nothing it does while it waits for deletion
        // (a late reconnect, a queued result) may reach listeners as the new transport's doing.
        old->disconnect(this);
        old->deleteLater();
    }
    createDevice();
}

bool R2208Comunicator::connectDevice(const QString &address)
{
    qInfo().noquote() << QStringLiteral("connectDevice: ") + address;
    qInfo().noquote() << QStringLiteral("try to connect to : %1").arg(address);
    if (!mDevice) {
        qWarning().noquote() << QStringLiteral("no transport for device type: ") + mDeviceType;
        return false;
    }
    return mDevice->connectDevice(address);
}

void R2208Comunicator::disconnectDevice()
{
    if (mDevice)
        mDevice->disconnectDevice();
}

int R2208Comunicator::connectState() const
{
    return mDevice ? mDevice->state() : BaseDevice::Disconnected;
}

void R2208Comunicator::startScan()
{
    if (mDevice)
        mDevice->startScan();
}

void R2208Comunicator::stopScan()
{
    if (mDevice)
        mDevice->stopScan();
}

bool R2208Comunicator::isBluetooth() const
{
    return mDeviceType != QLatin1String("USB") && mDeviceType != QLatin1String("NET") &&
           mDeviceType != QLatin1String("DYNAMIC_NET");
}

bool R2208Comunicator::hasBluetoothRadio() const
{
    const bool found = BluetoothStack::system()->hasRadio();
    qInfo().noquote() << QStringLiteral("brfind: ") + QLatin1String(found ? "true" : "false");
    return found;
}

bool R2208Comunicator::startSingleChoice()
{
    return startQuestion(StationCommandBuilder::SingleChoice);
}

bool R2208Comunicator::startPreempt()
{
    return startQuestion(StationCommandBuilder::Preempt);
}

bool R2208Comunicator::startJudge()
{
    return startQuestion(StationCommandBuilder::Judge);
}

bool R2208Comunicator::startMultipleChoice()
{
    return startQuestion(StationCommandBuilder::MultipleChoice);
}

bool R2208Comunicator::startQuestion(int type)
{
    const int qid = mQid;
    if (!sendFrame(StationCommandBuilder::questionStart(qid, type)))
        return false;
    mQid = qid >= kMaxQid ? 1 : qid + 1;
    saveQid();
    mProcessor->arm(type, qid);
    mRunningType = type;
    mRunningQid = qid;
    mLinkLostWhileRunning = false;
    mResumed = false;
    return true;
}

void R2208Comunicator::onQuestionFinished(int code, const QString &error)
{
    // The signal carries 1 and the code's message for any error code.
    if (mResumed && code != 0 && error == mProcessor->stateMessage(QString::number(kBusyAnswering))) {
        // The station kept the question over the lost link: it goes on.
        qInfo().noquote() << QStringLiteral("the station still runs question %1").arg(mRunningQid);
        mResumed = false;
        return;
    }
    mRunningType = -1;
    mResumed = false;
    Q_EMIT qa_finish(code, error);
}

void R2208Comunicator::saveQid()
{
    if (!StationConfig::saveQid(mQid))
        qWarning().noquote() << QStringLiteral("cannot write answer.ini, next qid: ") + QString::number(mQid);
}

bool R2208Comunicator::endQuestion()
{
    const bool sent = sendFrame(mBuilder.qaEnd());
    mRunningType = -1;
    mLinkLostWhileRunning = false;
    mResumed = false;
    // The question is over on this side whatever the station heard: late reports must not
    // count for it.
    mProcessor->reset();
    return sent;
}

bool R2208Comunicator::startAttence()
{
    // Another round takes the station: no question is started again over it.
    mRunningType = -1;
    return sendFrame(mBuilder.attenceStart());
}

bool R2208Comunicator::lockCard(int autoUnlockDelay)
{
    return sendFrame(mBuilder.lockCard(autoUnlockDelay));
}

bool R2208Comunicator::unlockCard()
{
    return sendFrame(mBuilder.unlockCard());
}

bool R2208Comunicator::startShake()
{
    // Another round takes the station: no question is started again over it.
    mRunningType = -1;
    return sendFrame(mBuilder.shakeStart());
}

bool R2208Comunicator::endShake()
{
    return sendFrame(mBuilder.shakeEnd());
}

bool R2208Comunicator::requestTerminalInfo()
{
    return sendFrame(mBuilder.terminalInfoReq());
}

bool R2208Comunicator::sendFrame(const QByteArray &frame)
{
    if (mDevice && mDevice->send(frame))
        return true;
    qWarning().noquote() << QStringLiteral("station command not sent: ") + peerText(frame.mid(1));
    return false;
}

void R2208Comunicator::on_RecvData(const QByteArray &data)
{
    if (Logging::wireOn())
        qDebug().noquote() << QStringLiteral("onRecv: ") + peerText(data);
    mFramer.append(data);
    QByteArray frame;
    while (mFramer.takeFrame(&frame))
        mProcessor->process(QString::fromUtf8(frame));
}
