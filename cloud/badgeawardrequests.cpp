/*
 * Sends the requests that award badges and take them back, and turns the replies into BadgeApi's
 * signals. A request method builds its parameters, sends them and returns at once; a lambda later
 * passes the reply to the matching handler. The lambdas capture this object, so it must live until
 * the replies have been handled. Nothing is stored between request and reply, and the signals do
 * not name the request they answer. Awarding and undoing the latest award look at the platform's
 * code themselves, while the other two undo requests leave failures to takeReply.
 */
#include "cloud/badgeawardrequests.h"

#include "cloud/badgeapi.h"
#include "foundation/logging.h"

#include "cloud/badge.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>

// Posts one award for all the students in studentIds, which goes out as a single value. Optional
// fields are left out when unset instead of being sent blank, while bonuspoint, calTeamBonusPoint
// and lesson are sent even when zero.
void BadgeAwardRequests::badge_issue(const QString &studentIds, const Badge &badge, const BadgeRes &res,
                                     int calTeamBonusPoint, int lesson, int count, const QString &teamIds)
{
    PlatformParams form{{QStringLiteral("studentIds"), studentIds},
                        {QStringLiteral("badgeId"), QString::number(badge.id)},
                        {QStringLiteral("count"), QString::number(count)}};
    // Zero counts as a real reason id; a negative id means there is none to name, and the reason
    // is then described by its points, title and remark.
    if (res.id >= 0)
        form.append({QStringLiteral("resId"), QString::number(res.id)});
    form.append({QStringLiteral("bonuspoint"), QString::number(res.bonuspoint)});
    if (!res.title.isEmpty())
        form.append({QStringLiteral("title"), res.title});
    if (!res.remark.isEmpty())
        form.append({QStringLiteral("remark"), res.remark});
    form.append({QStringLiteral("calTeamBonusPoint"), QString::number(calTeamBonusPoint)});
    form.append({QStringLiteral("lesson"), QString::number(lesson)});
    // The award comes from this program.
    form.append({QStringLiteral("way"), QStringLiteral("7")});
    if (!teamIds.isEmpty())
        form.append({QStringLiteral("teamIds"), teamIds});

    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/badge/issue.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    // The body holds student ids and remarks, so it is logged only while wire logging is on; the
    // address is logged regardless.
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onBadgeIssueFinished(guard); });
}

// Can emit badge_issue_result twice for one reply: first with code 100 and the platform's note,
// then with the success. A receiver must not take the first signal for the end of the request.
void BadgeAwardRequests::onBadgeIssueFinished(QReplyTimeout *guard)
{
    if (!guard->isTimeout())
        qDebug().noquote() << QStringLiteral("badge issue result: ") + replyExcerpt(guard->peekAll());
    PlatformArea::ReplyRules rules{QStringLiteral("badge issue")};
    // The code is logged before the session check, which therefore runs here.
    rules.checkSession = false;
    // Lets replies with a failure code through takeReply, so that the code can be logged and
    // judged below.
    rules.anyCode = true;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &BadgeApi::badge_issue_result, &reply))
        return;
    qDebug().noquote().nospace() << "badge issue code: " << reply.code;
    // An invalid session ends here without a badge_issue_result from this handler, so a receiver
    // cannot count on one signal per request.
    if (mArea.checkSessionInvalid(reply.code)) {
        qDebug() << "session invalid";
        return;
    }
    if (reply.code != ReplyCode::Success) {
        qDebug().noquote().nospace() << "code: " << reply.code << " " << reply.msg;
        Q_EMIT mApi.badge_issue_result(reply.code, reply.msg);
        return;
    }
    // The platform's note about the award (a limit reached, say) goes out before the success.
    const QJsonObject datas = reply.object.value(QLatin1String("datas")).toObject();
    // A missing "datas" or "alertInfo" reads as empty, and the note is skipped. Of several alerts,
    // the first one alone is passed on.
    const QJsonArray alerts = datas.value(QLatin1String("alertInfo")).toArray();
    if (!datas.isEmpty() && !alerts.isEmpty())
        Q_EMIT mApi.badge_issue_result(100, alerts.first().toObject().value(QLatin1String("msg")).toString());
    Q_EMIT mApi.badge_issue_result(ReplyCode::Success, reply.msg);
}

// Takes back the latest award of one badge for each student in a comma-separated list. studentIds
// must not be empty, since splitting an empty string still gives one part and so one group with a
// blank studentId.
void BadgeAwardRequests::undo_latest_badge_issue(const QString &studentIds, int badgeId,
                                                 int calTeamBonusPoint, int lesson, const QDate &awarded)
{
    // An invalid date stands for today by the platform area's clock.
    const QDate date = awarded.isValid() ? awarded : mArea.clock().date();
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    PlatformParams form;
    // One group of values per student, the groups one after another.
    for (const QString &sid : studentIds.split(QLatin1Char(','))) {
        // For "3,5" the form holds studentId=3 with its five companion values, then studentId=5
        // with the same five. The keys repeat, so their order is what ties the values to a
        // student; keep the group complete and together.
        form.append({QStringLiteral("studentId"), sid});
        form.append({QStringLiteral("badgeId"), QString::number(badgeId)});
        form.append({QStringLiteral("latest"), QStringLiteral("true")});
        form.append({QStringLiteral("calTeamBonusPoint"), QString::number(calTeamBonusPoint)});
        form.append({QStringLiteral("lesson"), QString::number(lesson)});
        form.append({QStringLiteral("day"), day});
    }
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/badge/undo.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onUndoLatestBadgeIssueFinished(guard); });
}

void BadgeAwardRequests::onUndoLatestBadgeIssueFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("undo badge")};
    // Every code goes back to the roster window, an invalid session included.
    rules.checkSession = false;
    // Failure codes pass through as well, and the signal below carries the code and message
    // unchanged. Receivers must therefore compare the code with Success themselves.
    rules.anyCode = true;
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, rules, &BadgeApi::undo_latest_badge_issue_result, &reply))
        return;
    qDebug().noquote().nospace() << "undo badge issue code: " << reply.code;
    Q_EMIT mApi.undo_latest_badge_issue_result(reply.code, reply.msg);
}

// Takes back the awards named by id, with one issueId per award in a single form.
void BadgeAwardRequests::badge_undo(const QList<int> &issueIds)
{
    PlatformParams form;
    for (const int id : issueIds)
        form.append({QStringLiteral("issueId"), QString::number(id)});
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/badge/undo.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea.sendPost(u, body, [this](QReplyTimeout *guard) { onBadgeUndoFinished(guard); });
}

// Uses the same address as the other undo requests, but as a GET with the batch number in the
// query.
void BadgeAwardRequests::badge_undo_batch(const QString &batchNumber)
{
    const QString u = mArea.url(PlatformArea::Base::Platform, QStringLiteral("/badge/undo.htm"),
                                {{QStringLiteral("batchNumber"), batchNumber}});
    qDebug().noquote() << u;
    mArea.sendGet(u, [this](QReplyTimeout *guard) { onBadgeUndoFinished(guard); });
}

// Serves both badge_undo and badge_undo_batch. The success carries no message and does not tell
// which of the two it answers.
void BadgeAwardRequests::onBadgeUndoFinished(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea.takeReply(guard, {QStringLiteral("badge undo")}, &BadgeApi::badge_undo_result, &reply))
        return;
    Q_EMIT mApi.badge_undo_result(ReplyCode::Success, QString());
}
