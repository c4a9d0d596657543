#include "rewards/pethistoryflow.h"

#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "foundation/studentdata.h"
#include "rewards/petmgr.h"

#include <QDebug>

PetHistoryFlow::PetHistoryFlow(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    connect(mServices.platform.pets(), &PetApi::get_pet_history_result, this, &PetHistoryFlow::onHistory);
}

void PetHistoryFlow::ask(int sid)
{
    mSid = sid;
    mWaiting = true;
    mServices.platform.pets()->get_pet_history(sid);
}

void PetHistoryFlow::onHistory(int code, const QString &msg, int sid, const QStringList &petIds)
{
    // Another window may ask for another student's history meanwhile; and one request makes one
    // page: a later answer for the same student builds nothing more.
    if (!mWaiting || sid != mSid)
        return;
    mWaiting = false;
    if (code != 0) {
        qDebug().noquote().nospace() << "get pet history failed: " << code << " " << msg;
        Q_EMIT failed(code, msg);
        return;
    }
    const PetMgr catalogue(*mServices.platform.pets());
    QList<PetData *> pets;
    for (const QString &id : petIds)
        pets << catalogue.petData(id.toInt());
    Q_EMIT arrived(mServices.studentData.nameBySid(sid), pets);
}
