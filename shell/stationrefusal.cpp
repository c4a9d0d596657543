#include "shell/stationrefusal.h"

#include "foundation/autotimeoutmessagebox.h"

bool StationRefusal::shown(QWidget *parent, StationRound::Start start)
{
    switch (start) {
    case StationRound::Start::Started:
        return false;
    case StationRound::Start::Connecting:
        AutoTimeoutMessageBox::information(parent, QStringLiteral("提示"),
                                           QStringLiteral("数据基站连接中，请稍候"));
        return true;
    case StationRound::Start::Disconnected:
        break;
    }
    AutoTimeoutMessageBox::information(parent, QStringLiteral("提示"),
                                       QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
    return true;
}
