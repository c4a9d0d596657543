#include "shell/stationassignment.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/settings.h"
#include "shell/pcclass.h"
#include "station/basedevice.h"
#include "station/keyvaluepairs.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QLabel>
#include <QMap>
#include <QMessageBox>

#include <algorithm>

StationAssignment::StationAssignment(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    R2208Comunicator *station = &mServices.station;
    connect(station, &R2208Comunicator::terminal_info, this, &StationAssignment::onTerminalInfo);
    connect(station, &R2208Comunicator::connect_state_changed, this,
            &StationAssignment::onConnectStateChanged);
    ClassDataApi *classes = mServices.platform.classes();
    connect(classes, &ClassDataApi::get_terminal_groupid_result, this,
            &StationAssignment::onGetTerminalGroupId);
    connect(classes, &ClassDataApi::group_assign_result, this, &StationAssignment::onGroupAssignResult);
}

int StationAssignment::groupNumber(const QString &groupId)
{
    bool ok = false;
    const int id = groupId.toInt(&ok);
    return ok ? id : 0;
}

QMessageBox *StationAssignment::question(const QString &text, int screenWidth)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), text,
                                QMessageBox::Yes | QMessageBox::No, nullptr,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for each of the text's lines (up to most of the screen): the box's own narrower
    // wrap left the last word or two of a line alone on a line of their own ("内，").
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label->ensurePolished();
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        const int room = screenWidth * 3 / 4;
        label->setMinimumWidth(std::min(widest + label->margin() * 2 + 2, room));
    }
    return box;
}

void StationAssignment::onConnectStateChanged(int state)
{
    // Which station this is (and so which class it serves) is asked on every connection.
    if (state == BaseDevice::Connected)
        mServices.station.requestTerminalInfo();
}

void StationAssignment::onTerminalInfo(QString info)
{
    qInfo().noquote() << QStringLiteral("onTerminalInfo: ") + info;
    QMap<QString, QString> pairs;
    parseKeyValuePairs(info, pairs);
    mTerminalId = pairs.value(QStringLiteral("id"));
    if (!mTerminalId.isEmpty())
        mServices.platform.classes()->get_terminal_groupid(mTerminalId);
    mServices.station.setStationBtName(pairs.value(QStringLiteral("bt_name")));
}

void StationAssignment::onGetTerminalGroupId(int code, QString msg, int groupId)
{
    qInfo().nospace() << "onGetTerminalGroupId: " << code << ' ' << groupId;
    // A failed query keeps the class known before.
    if (code != 0 || groupId == 0)
        return;
    mClassName = msg;
    mGroupId = groupId;
}

void StationAssignment::offerAfterLogin(int classId, const QString &className)
{
    if (mGroupId == 0 || classId == 0 || classId == mGroupId)
        return;
    QMessageBox *box = question(
        QStringLiteral("当前班级(%1)和数据基站配置的班级(%2)不一致，这将影响学生卡答题等功能的使用，\n"
                       "是否现在数据基站切换到(%3)？")
            .arg(className, mClassName, className),
        mServices.settings.screenWidth());
    ask(box);
}

void StationAssignment::ask(QMessageBox *box)
{
    // One question at a time: a newer class makes the earlier question moot.
    if (mBox)
        mBox->close();
    mBox = box;
    connect(box, &QMessageBox::finished, this, &StationAssignment::onBoxFinished);
    // The login or the class choice goes on while the question waits (a message box is modal
    // unless told).
    box->setModal(false);
    box->show();
}

void StationAssignment::onBoxFinished(int result)
{
    qInfo().nospace() << "onBoxFinished: " << result;
    if (result != QMessageBox::Yes)
        return;
    qInfo() << "Yes";
    // The class configured now, which the teacher may have changed while the question waited.
    mServices.platform.classes()->group_assign(groupNumber(mServices.pcClass.groupId()), {mTerminalId});
}

void StationAssignment::offerAfterClassChoice(int classId, const QString &name)
{
    if (mGroupId == 0 || classId == 0 || classId == mGroupId)
        return;
    // The class is stored before this is asked: a program ended while the question is up keeps
    // the teacher's choice, and Yes moves the station to the class configured when answered.
    ask(question(QStringLiteral("班级已切换成功！\n数据基站配置的班级为：%"
                                "1，与您设置的班级不一致，这将影响学生卡答题等功能的使用，\n"
                                "是否现在将数据基站也切换到(%2)？")
                     .arg(mClassName, name),
                 mServices.settings.screenWidth()));
}

void StationAssignment::onGroupAssignResult(int code, QString msg)
{
    qInfo().nospace() << "onGroupAssignResult: " << code;
    if (code == 0)
        AutoTimeoutMessageBox::information(
            nullptr, QStringLiteral("提示"),
            QStringLiteral("数据基站分组切换成功，需要几分钟生效，请稍后使用数据基站"));
    else
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"),
                                       QStringLiteral("数据基站分组切换失败(%1)").arg(msg));
}
