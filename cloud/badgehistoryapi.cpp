// Badge history: the term's awards page by page (the teacher's, the parents', one batch's), and
// changing points and remarks, approving and rejecting the parents' awards.
#include "cloud/badgehistoryapi.h"
#include "foundation/logging.h"

#include "cloud/badgedetail.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/qreplytimeout.h"

#include <QDate>
#include <QDebug>
#include <QJsonArray>
#include <QLocale>
#include <QNetworkReply>

struct BadgeHistoryApi::Pages
{
    QList<BadgeDetail> badgeDetails;
    QList<BadgeDetail> parentBadgeDetails;
    QList<BadgeDetail> batchBadgeDetails;
    QDateTime badgeDetailsTime;
};

BadgeHistoryApi::BadgeHistoryApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mPages(std::make_unique<Pages>())
{
}

BadgeHistoryApi::~BadgeHistoryApi() = default;

bool BadgeHistoryApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

QString BadgeHistoryApi::historyBeginDate(const QString &termBegin, const QDate &today)
{
    if (!termBegin.isEmpty())
        return termBegin;
    // Without the platform's term: the half-year that today falls in.
    const QDate february(today.year(), 2, 2);
    const QDate september(today.year(), 9, 1);
    QDate begin;
    if (today > february && today < september)
        begin = february;
    else if (today > september)
        begin = september;
    else
        begin = QDate(today.year() - 1, 9, 1);
    return begin.toString(QStringLiteral("yyyy-MM-dd"));
}

const QList<BadgeDetail> &BadgeHistoryApi::badgeDetails() const
{
    return mPages->badgeDetails;
}

const QList<BadgeDetail> &BadgeHistoryApi::parentBadgeDetails() const
{
    return mPages->parentBadgeDetails;
}

const QList<BadgeDetail> &BadgeHistoryApi::batchBadgeDetails() const
{
    return mPages->batchBadgeDetails;
}

int BadgeHistoryApi::get_badge_detail_list(int agentMode, int flagId)
{
    static int requests = 0;
    const int request = ++requests;
    PlatformParams query{
        {QStringLiteral("page"), QStringLiteral("1")},
        {QStringLiteral("pageSize"), QStringLiteral("10")},
        {QStringLiteral("teacherUserId"), QString::number(mArea->client().teacherUserId())},
        {QStringLiteral("batchMerge"), QStringLiteral("1")},
        {QStringLiteral("status"), QStringLiteral("0,2")},
        {QStringLiteral("beginDate"), historyBeginDate(mArea->client().termBegin(), mArea->clock().date())},
        {QStringLiteral("sort"), QStringLiteral("1")},
        {QStringLiteral("badgeNode"), QStringLiteral("1")},
        {QStringLiteral("badgeResNode"), QStringLiteral("0")},
        {QStringLiteral("sortField"), QStringLiteral("id")}};
    if (flagId > 0)
        query.append({QStringLiteral("flagId"), QString::number(flagId)});
    if (agentMode == 1 || agentMode == 2)
        query.append({QStringLiteral("issueByAgent"), QString::number(agentMode)});
    const QString classId = mArea->client().classContext().classId;
    if (!classId.isEmpty())
        query.append({QStringLiteral("groupId"), classId});
    const QString u =
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/teacherbadge/detaillist.htm"), query);
    qDebug().noquote() << u;
    mArea->sendGet(u,
                   [this, request](QReplyTimeout *guard) { onGetBadgeDetailListFinished(guard, request); });
    return request;
}

void BadgeHistoryApi::get_parent_badge_list(int mode, int flagId)
{
    PlatformParams query{{QStringLiteral("page"), QStringLiteral("1")},
                         {QStringLiteral("pageSize"), QStringLiteral("10")},
                         {QStringLiteral("sort"), QStringLiteral("1")},
                         {QStringLiteral("badgeNode"), QStringLiteral("1")},
                         {QStringLiteral("badgeResNode"), QStringLiteral("0")},
                         {QStringLiteral("sortField"), QStringLiteral("id")}};
    const QString classId = mArea->client().classContext().classId;
    if (!classId.isEmpty())
        query.append({QStringLiteral("classId"), classId});
    if (flagId > 0)
        query.append({QStringLiteral("flagId"), QString::number(flagId)});
    QString status = QStringLiteral("0,3,4");
    if (mode == 0)
        status = QStringLiteral("0,4");
    else if (mode == 3)
        status = QStringLiteral("3");
    query.append({QStringLiteral("status"), status});
    query.append(
        {QStringLiteral("beginDate"), historyBeginDate(mArea->client().termBegin(), mArea->clock().date())});
    const QString u =
        mArea->url(PlatformArea::Base::Platform, QStringLiteral("/badge/parentbadge/detaillist.htm"), query);
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeHistoryApi::onGetParentBadgeListFinished);
}

void BadgeHistoryApi::get_badge_batch_list(const QString &batchNumber)
{
    const QString u = mArea->url(
        PlatformArea::Base::Platform, QStringLiteral("/teacherbadge/batch/list.htm"),
        {{QStringLiteral("batchNumber"), batchNumber}, {QStringLiteral("status"), QStringLiteral("0,2,3")}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeHistoryApi::onGetBadgeBatchListFinished);
}

void BadgeHistoryApi::takeHistoryReply(QReplyTimeout *guard, const QString &name, QList<BadgeDetail> *rows,
                                       BadgeDetail (*parse)(const QJsonObject &),
                                       void (BadgeHistoryApi::*result)(int, QString))
{
    // A late reply keeps the rows the window has; any other outcome starts from none.
    if (!guard->isTimeout())
        rows->clear();
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {name}, result, &reply))
        return;
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray())
        rows->append(parse(value.toObject()));
    Q_EMIT(this->*result)(ReplyCode::Success, QString());
}

QDateTime BadgeHistoryApi::httpDate(const QByteArray &header)
{
    QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(header.trimmed()),
                                           QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return QDateTime();
    at.setTimeSpec(Qt::UTC);
    return at;
}

QDateTime BadgeHistoryApi::badgeDetailsTime() const
{
    return mPages->badgeDetailsTime;
}

void BadgeHistoryApi::onGetBadgeDetailListFinished(QReplyTimeout *guard, int request)
{
    // A late reply keeps the rows the window has; any other outcome starts from none.
    if (!guard->isTimeout()) {
        mPages->badgeDetails.clear();
        mPages->badgeDetailsTime = httpDate(guard->reply()->rawHeader("Date")).toLocalTime();
    }
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge detail")},
                          &BadgeHistoryApi::get_badge_detail_list_result, &reply, request))
        return;
    for (const QJsonValue &value : reply.object.value(QLatin1String("datas")).toArray())
        mPages->badgeDetails.append(BadgeDetail::fromTeacherList(value.toObject()));
    Q_EMIT get_badge_detail_list_result(ReplyCode::Success, QString(), request);
}

void BadgeHistoryApi::onGetParentBadgeListFinished(QReplyTimeout *guard)
{
    takeHistoryReply(guard, QStringLiteral("badge detail"), &mPages->parentBadgeDetails,
                     &BadgeDetail::fromParentList, &BadgeHistoryApi::get_parent_badge_list_result);
}

void BadgeHistoryApi::onGetBadgeBatchListFinished(QReplyTimeout *guard)
{
    takeHistoryReply(guard, QStringLiteral("badge batch"), &mPages->batchBadgeDetails,
                     &BadgeDetail::fromBatchList, &BadgeHistoryApi::get_badge_batch_list_result);
}

// ---- Points, remarks and approval ---------------------------------------------------------------

void BadgeHistoryApi::sendAudit(const QByteArray &body)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/badge/issueaudit.htm"));
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea->sendPost(u, body, &BadgeHistoryApi::onBadgeIssueAuditFinished);
}

void BadgeHistoryApi::badge_issue_audit(const QList<int> &issueIds, int bonuspoint, const QString &remark)
{
    PlatformParams form{{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
                        {QStringLiteral("remark"), remark}};
    for (const int id : issueIds)
        form.append({QStringLiteral("issueId"), QString::number(id)});
    form.append({QStringLiteral("batchEdit"), QStringLiteral("1")});
    sendAudit(encodeParams(form));
}

void BadgeHistoryApi::badge_issue_audit_batch(const QString &batchNumber, int bonuspoint,
                                              const QString &remark)
{
    sendAudit(encodeParams({{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
                            {QStringLiteral("remark"), remark},
                            {QStringLiteral("batchNumber"), batchNumber},
                            {QStringLiteral("batchEdit"), QStringLiteral("1")}}));
}

void BadgeHistoryApi::badge_issue_audit_one(int issueId, int bonuspoint, const QString &remark)
{
    sendAudit(encodeParams({{QStringLiteral("bonuspoint"), QString::number(bonuspoint)},
                            {QStringLiteral("remark"), remark},
                            {QStringLiteral("issueId"), QString::number(issueId)},
                            {QStringLiteral("batchEdit"), QStringLiteral("0")}}));
}

void BadgeHistoryApi::onBadgeIssueAuditFinished(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge issue audit")},
                          &BadgeHistoryApi::badge_issue_audit_result, &reply))
        return;
    Q_EMIT badge_issue_audit_result(ReplyCode::Success, QString());
}

void BadgeHistoryApi::parent_badge_issue_audit(int issueId, int status)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/badge/parentissue/audit.htm"),
                                 {{QStringLiteral("issueId"), QString::number(issueId)},
                                  {QStringLiteral("status"), QString::number(status)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &BadgeHistoryApi::onParentBadgeIssueAuditFinished);
}

void BadgeHistoryApi::onParentBadgeIssueAuditFinished(QReplyTimeout *guard)
{
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, {QStringLiteral("badge issue audit")},
                          &BadgeHistoryApi::parent_badge_issue_audit_result, &reply))
        return;
    Q_EMIT parent_badge_issue_audit_result(ReplyCode::Success, QString());
}
