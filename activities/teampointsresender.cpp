#include "activities/teampointsresender.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/teaminfo.h"
#include "foundation/autotimeoutmessagebox.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

QSet<QString> &heldFiles()
{
    static QSet<QString> held;
    return held;
}

} // namespace

TeamPointsResender::TeamPointsResender(PlatMgr &platform, QObject *parent)
    : QObject(parent), mPlatform(platform)
{
    connect(
        &mPlatform, &PlatMgr::login_result, this,
        [this](int code) {
            if (code == ReplyCode::Success)
                onLogin();
        },
        Qt::QueuedConnection);
    connect(mPlatform.classes(), &ClassDataApi::upload_team_compete_scores_result, this,
            [this](int code, const QString &msg, int) { onResult(code, msg); });
}

void TeamPointsResender::hold(const QString &path, bool held)
{
    if (path.isEmpty())
        return;
    if (held)
        heldFiles().insert(path);
    else
        heldFiles().remove(path);
}

void TeamPointsResender::onLogin()
{
    if (!mInFlight.isEmpty())
        return;
    mWaiting = TeamPointsKeeper::filesOf(mPlatform.teacherUserId());
    sendNext();
}

void TeamPointsResender::sendNext()
{
    while (!mWaiting.isEmpty()) {
        const QString path = mWaiting.takeFirst();
        if (heldFiles().contains(path))
            continue;
        TeamPointsKeeper::Points points;
        if (!TeamPointsKeeper::read(path, &points)) {
            qWarning().noquote() << QStringLiteral("team points file not readable, left as it is: ") + path;
            continue;
        }
        if (points.sendBegun) {
            qWarning().noquote() << QStringLiteral("team points of class %1 were being sent when the program "
                                                   "ended; not sent again: ")
                                            .arg(points.classId) +
                                        path;
            QFile::remove(path);
            tell(QStringLiteral(
                     "上次程序结束时，班级 %1 的小组积分正在上传，结果未知：平台可能已记下这些积分。"
                     "为免重复计分，这些积分不会自动重新上传，请在平台上核对小组积分。")
                     .arg(points.classId));
            continue;
        }
        // Marked before the request leaves: a program ended during this send never repeats it.
        points.sendBegun = true;
        QString why;
        if (!TeamPointsKeeper::keep(points, &why)) {
            qWarning().noquote() << QStringLiteral("team points file cannot be marked, not sent: ") + path +
                                        why;
            continue;
        }
        mInFlight = path;
        mSending = points;
        qInfo().noquote() << QStringLiteral("sending team points an earlier run kept: ") + path;
        std::vector<std::unique_ptr<TeamInfo>> teams;
        QList<TeamInfo *> records;
        for (const auto &team : points.teams) {
            teams.push_back(std::make_unique<TeamInfo>());
            teams.back()->teamId = team.first;
            teams.back()->competeScore = team.second;
            records << teams.back().get();
        }
        mPlatform.classes()->upload_team_compete_scores(points.classId, points.lesson, points.course,
                                                        points.day, points.totalTime, records);
        return;
    }
    Q_EMIT idle();
}

void TeamPointsResender::onResult(int code, const QString &msg)
{
    if (mInFlight.isEmpty())
        return;
    const QString path = mInFlight;
    mInFlight.clear();
    if (code == ReplyCode::Success) {
        qInfo().noquote() << QStringLiteral("team points an earlier run kept were taken: ") + path;
        QFile::remove(path);
    } else if (mPlatform.outcomeUncertain()) {
        qWarning().noquote() << QStringLiteral("team points upload of unknown outcome, not sent again: ") +
                                    path;
        QFile::remove(path);
        tell(TeamPointsKeeper::uncertainUploadText(msg));
    } else {
        // Not taken: the points go with the next login.
        mSending.sendBegun = false;
        QString why;
        TeamPointsKeeper::keep(mSending, &why);
        qWarning().noquote()
            << QStringLiteral("team points an earlier run kept were not taken (%1), kept: ").arg(msg) + path;
    }
    sendNext();
}

void TeamPointsResender::tell(const QString &text)
{
    Q_EMIT told(text);
    QTimer::singleShot(0, this,
                       [text] { AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), text); });
}
