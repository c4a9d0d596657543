#pragma once

#include "station/activeruns.h"
#include "station/reportframer.h"
#include "station/stationcommandbuilder.h"

#include <QObject>
#include <QString>
#include <functional>

class BaseDevice;
class Processor;

// The program's one way to the data base station: owns the transport named in r2208.conf,
// sends the station's commands, keeps the rolling question id in answer.ini and turns the
// received bytes into report signals.
class R2208Comunicator : public QObject
{
    Q_OBJECT
public:
    using DeviceFactory = std::function<BaseDevice *(const QString &type, QObject *parent)>;

    static constexpr int kMaxQid = 255;

    static R2208Comunicator *instance();

    explicit R2208Comunicator(DeviceFactory factory, QObject *parent = nullptr);

    void setDeviceType(const QString &type);
    QString deviceType() const { return mDeviceType; }

    bool connectDevice(const QString &address);
    void disconnectDevice();
    int connectState() const;
    void startScan();
    void stopScan();
    bool isBluetooth() const;
    // Whether the PC has a Bluetooth radio at all.
    bool hasBluetoothRadio() const;

    // Each sender returns whether the frame went out. A question is armed, and its id used up,
    // only when its start frame went out: the station never saw a question that failed.
    bool startSingleChoice();
    bool startPreempt();
    bool startJudge();
    bool startMultipleChoice();
    bool endQuestion();
    bool startAttence();
    bool lockCard(int autoUnlockDelay);
    bool unlockCard();
    bool startShake();
    bool endShake();
    bool requestTerminalInfo();

    // The id that the next question start will carry (1 to 255). A feature that started a
    // question can tell from it whether another question has started since.
    int currentQid() const { return mQid; }

    // The station's Bluetooth name from its last terminal information, "" until one named it.
    QString stationBtName() const { return mStationBtName; }
    // The card runs going out through this link.
    ActiveRuns &runs() { return mRuns; }
    void setStationBtName(const QString &name) { mStationBtName = name; }

public Q_SLOTS:
    void on_RecvData(const QByteArray &data);

Q_SIGNALS:
    void connect_state_changed(int state);
    void answer_one(const QString &sid, const QString &answer, int time);
    void preempt_one(const QString &sid, int time);
    void decision_one(const QString &sid, const QString &vote, int time);
    void terminal_Id(const QString &terminalId);
    void qa_finish(int code, const QString &error);
    void attence_report(const QString &mac);
    void attence_finish(int code, const QString &error);
    void shake_report(const QString &mac, const QString &result);
    void shake_finish(int code, const QString &error);
    void terminal_info(const QString &info);
    void device_scaned(const QString &device);
    void device_scan_error(const QString &error);
    void device_scan_finished();
    void report_error(const QString &error);

private:
    void onLinkState(int state);
    void onQuestionFinished(int code, const QString &error);
    void createDevice();
    bool startQuestion(int type);
    bool sendFrame(const QByteArray &frame);
    void saveQid();

    DeviceFactory mFactory;
    BaseDevice *mDevice = nullptr;
    StationCommandBuilder mBuilder;
    Processor *mProcessor = nullptr;
    int mQid = 1;
    // The question last started on the station and not ended since (type -1: none). A station
    // that was switched off and on while the link was down has forgotten it, and the cards that
    // had not answered yet would never be heard: it is started again, with the same id, when the
    // link comes back.
    int mRunningType = -1;
    int mRunningQid = 0;
    bool mLinkLostWhileRunning = false;
    // Started again on a new link: a station that still ran it answers "busy answering".
    bool mResumed = false;
    ReportFramer mFramer;
    QString mDeviceType;
    QString mStationBtName;
    ActiveRuns mRuns;
};
