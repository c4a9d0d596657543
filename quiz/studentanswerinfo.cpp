#include "quiz/studentanswerinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray StudentAnswerInfo::toJson(const QDateTime &startTime, const QList<AnswerEntry> &answers,
                                     const QString &rightAnswer)
{
    QJsonArray list;
    for (const AnswerEntry &entry : answers) {
        // QJsonObject writes its keys sorted, which is the order the platform reads.
        list.append(QJsonObject{
            {QStringLiteral("answerTime"),
             startTime.addMSecs(entry.answerTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
            {QStringLiteral("sid"), entry.sid},
            {QStringLiteral("status"), entry.answer == rightAnswer},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}
