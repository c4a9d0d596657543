/*
 * Decides in two steps whether card work can go on: usable() checks the configuration without
 * starting the link, then connect() reads the link's state and starts it if needed. On Connecting
 * the busy dialog stays up when connect() returns, so the caller has to hide it once the link's
 * state changes.
 */
#include "shell/stationgate.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QDebug>

bool StationGate::usable(R2208Comunicator &station)
{
    // A wired station passes without an address check here; connect() refuses it when
    // connectDevice() cannot start.
    if (!station.isBluetooth())
        return true;
    if (StationConfig::deviceAddress().isEmpty()) {
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("当前未配置数据基站，请先在设置里配置数据基站"));
        return false;
    }
    if (!station.hasBluetoothRadio()) {
        AutoTimeoutMessageBox::critical(nullptr, QStringLiteral("错误"),
                                        QStringLiteral("本机无蓝牙设备或蓝牙适配器"));
        return false;
    }
    return true;
}

StationGate::Outcome StationGate::connect(R2208Comunicator &station, QWidget *owner,
                                          QPointer<ProgressDialog> &dialog)
{
    // The guarded pointer turns null when the dialog is destroyed, with its owner for instance,
    // and the next call makes a new one.
    if (!dialog) {
        dialog = new ProgressDialog(owner, Qt::FramelessWindowHint);
        dialog->setModal(true);
        dialog->setText(QStringLiteral("正在连接数据基站"));
    }
    switch (station.connectState()) {
    case BaseDevice::Connected:
        return Ready;
    case BaseDevice::Connecting:
        dialog->show();
        return Connecting;
    default:
        dialog->show();
        // A link that cannot even start (a wired station without its address) reports no state
        // change: the busy dialog would wait for ever. The link has logged why.
        if (!station.connectDevice(StationConfig::deviceAddress())) {
            qInfo() << "station: the link did not start";
            // Hidden before the box opens, or it would still say "connecting" while the box
            // reports the failure.
            dialog->hide();
            AutoTimeoutMessageBox::critical(owner, QStringLiteral("错误"),
                                            QStringLiteral("数据基站连接失败"));
            return Refused;
        }
        return Connecting;
    }
}
