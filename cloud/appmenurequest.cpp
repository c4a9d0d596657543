#include "cloud/appmenurequest.h"

#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"
#include "foundation/storedfile.h"

#include <QDebug>

void AppMenuRequest::get(int classId)
{
    mArea.sendGet(mArea.url(PlatformArea::Base::CmdClient, QStringLiteral("/app/menu.htm"),
                            {{QStringLiteral("groupId"), QString::number(classId)}}),
                  [this](QReplyTimeout *guard) { onFinished(guard); });
}

void AppMenuRequest::onFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("get app menu")};
    rules.checkSession = false;
    rules.unreadableIsDataError = true;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &PlatMgr::get_app_menu_result, &reply))
        return;
    const QString path = DataDir::instance()->path + QStringLiteral("/alias.txt");
    // Written whole and checked on disk, so a failed write keeps the previous menu.
    QString why;
    if (!StoredFile::replace(path, reply.body, &why)) {
        qWarning().noquote() << QStringLiteral("write alias file failed: ") + path;
        StoredFile::tellNotWritten(path, why);
    }
    Q_EMIT mClient.get_app_menu_result(ReplyCode::Success, path);
}
