// Student list: one class's roster kept as the platform's reply, byte for byte, in
// "<data>/Info/students/<class id>.txt", which the roster store reads.
#include "cloud/classdataapi.h"
#include "foundation/logging.h"

#include "cloud/classdatastore.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/qreplytimeout.h"
#include "foundation/storedfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

QString ClassDataApi::studentListPath(const QString &classId)
{
    // The class id is read as a number, so the name can only ever be digits.
    return DataDir::instance()->path + QStringLiteral("/Info/students/%1.txt").arg(classId.toInt());
}

QByteArray ClassDataApi::unstoredRoster(const QString &classId) const
{
    return mClassData->unstoredRosters.value(classId);
}

void ClassDataApi::get_student_list(const QString &classId, int source, int classOrSocietyId)
{
    // Only classes the teacher is linked with are fetched; for any other the stored list stands.
    const TeacherInfo &t = *mArea->client().mTeacherInfo;
    const bool linked = t.groupIds.contains(classId) || t.headTeacherClasses.contains(classId) ||
                        t.schoolMedalGroups.contains(classId) || t.teacherclasses.contains(classId) ||
                        mClassData->groupIds.contains(classId);
    if (!linked) {
        qDebug().noquote() << QStringLiteral("非该班老师，不从平台下载学生列表 groupId: ") + classId;
        Q_EMIT get_student_list_result(ReplyCode::Success, studentListPath(classId), false, classId);
        return;
    }

    PlatformParams form{{QStringLiteral("page"), QStringLiteral("1")},
                        {QStringLiteral("pageSize"), QStringLiteral("999")}};
    if (!classId.isEmpty()) {
        form.append({QStringLiteral("groupIds"), classId});
    } else {
        form.append({QStringLiteral("source"), QString::number(source)});
        form.append({QStringLiteral("commonclassorsocietyId"), QString::number(classOrSocietyId)});
    }
    for (const char *name : {"queryStudentTeam", "queryBadge", "queryAppraise", "queryCardTrade", "queryTag"})
        form.append({QLatin1String(name), QStringLiteral("0")});

    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/student/list.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea->sendPost(
        u, body, [this, classId](QReplyTimeout *guard) { onGetStudentListRequestFinished(guard, classId); });
}

void ClassDataApi::onGetStudentListRequestFinished(QReplyTimeout *guard, const QString &classId)
{
    if (guard->isTimeout()) {
        Q_EMIT get_student_list_result(ReplyCode::Timeout, QStringLiteral("网络超时"), false, classId);
        return;
    }
    const QByteArray body = guard->readAll();
    // Any answer but a whole 2xx one is a network failure here: a roster cut off on its way
    // would otherwise replace the class's list.
    if (mArea->checkTransfer(guard, QStringLiteral("get student list")) != PlatformArea::Transfer::Whole) {
        qWarning().nospace() << "get student list network error: " << int(guard->error());
        Q_EMIT get_student_list_result(ReplyCode::Failed, QStringLiteral("取数据失败"), false, classId);
        return;
    }

    // The body is stored as it came, but only when it is a student list: a failure reply must
    // neither replace the class's roster nor pass for one.
    QJsonParseError error;
    const QJsonObject object = JsonText::parse(body, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("get student list parse json error: ") + error.errorString();
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(body);
        Q_EMIT get_student_list_result(
            1, body.isEmpty() ? QStringLiteral("网络连接失败") : QStringLiteral("数据格式错误"), false,
            classId);
        return;
    }
    const int code = readReplyCode(object.value(QLatin1String("code")));
    if (code != ReplyCode::Success) {
        const QString msg = object.value(QLatin1String("msg")).toString();
        qWarning().noquote().nospace() << "get student list failed, code: " << code << " " << msg;
        Q_EMIT get_student_list_result(code, msg, false, classId);
        return;
    }

    QDir().mkpath(DataDir::instance()->path + QStringLiteral("/Info/students/"));
    const QString path = studentListPath(classId);
    qDebug().noquote() << path;

    const QByteArray newDigest = QCryptographicHash::hash(body, QCryptographicHash::Md5);
    QByteArray oldDigest;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly))
        oldDigest = QCryptographicHash::hash(old.readAll(), QCryptographicHash::Md5);
    old.close();

    bool changed = false;
    mClassData->unstoredRosters.remove(classId);
    if (newDigest != oldDigest) {
        // Written whole and checked on disk, so a failed write leaves the previous roster as it was.
        // The list received still serves this session: it is the class's roster now.
        QString why;
        if (!StoredFile::replace(path, body, &why)) {
            qWarning().noquote() << QStringLiteral("write student list failed, kept for this session: ") +
                                        path;
            mClassData->unstoredRosters.insert(classId, body);
            StoredFile::tellNotWritten(path, why,
                                       QStringLiteral("本次上课仍使用平台的学生列表，但未能保存到本机"));
        }
        changed = true;
    }
    qInfo().nospace() << "file changed: " << changed;
    Q_EMIT get_student_list_result(ReplyCode::Success, path, changed, classId);
}
