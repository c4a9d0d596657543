// App menu: the school's display words for some features, kept as alias.txt in the data
// directory for the menu alias map.
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QSaveFile>

void PlatMgr::get_app_menu(int classId)
{
    sendGet(url(Base::CmdClient, QStringLiteral("/app/menu.htm"),
                {{QStringLiteral("groupId"), QString::number(classId)}}),
            &PlatMgr::onGetAppMenuFinished);
}

void PlatMgr::onGetAppMenuFinished(QReplyTimeout *guard)
{
    ReplyRules rules{QStringLiteral("get app menu")};
    rules.checkSession = false;
    rules.unreadableIsDataError = true;
    Reply reply;
    if (!takeReply(guard, rules, &PlatMgr::get_app_menu_result, &reply))
        return;
    const QString path = DataDir::instance()->path + QStringLiteral("/alias.txt");
    // Written whole through a temporary file, so a failed write keeps the previous menu.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
        qWarning().noquote() << QStringLiteral("write alias file failed: ") + path;
    Q_EMIT get_app_menu_result(ReplyCode::Success, path);
}
