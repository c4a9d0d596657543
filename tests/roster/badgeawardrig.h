#pragma once

// The award windows' tests' common ground, as a base of the test object: the sample teacher
// logged in on the fake platform, message boxes that time out quickly, and the windows a test
// opened, deleted after it. Call setUpAwardRig() in initTestCase, resetAwardRig() in init and
// deleteWindows() in cleanup.

#include "cloud/badgeapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/shadowwindow.h"
#include "messageboxwatcher.h"
#include "rewards/badgeselector.h"
#include "rostercloud.h"

#include <QPointer>
#include <QtTest>

#include <memory>

class BadgeAwardRig
{
protected:
    std::unique_ptr<RosterCloud> mCloud;
    QList<QPointer<QWidget>> mWindows;

    void setUpAwardRig()
    {
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        AutoTimeoutMessageBox::setTickInterval(50);
    }

    void resetAwardRig()
    {
        Settings::instance()->setPlayBadgeAudio(true);
        mCloud->platform().clearFaults();
        mCloud->platform().clearRequests();
    }

    void deleteWindows()
    {
        for (const QPointer<QWidget> &w : qAsConst(mWindows)) {
            if (w)
                delete w.data();
        }
        mWindows.clear();
    }

    // The window shown and kept for deleting.
    template <typename Window> Window *showKept(Window *window)
    {
        mWindows << window;
        window->show();
        return window;
    }

public:
    // The praise badge and its reason, also for tests that need no window.
    static Badge praiseBadge()
    {
        Badge badge;
        badge.id = 11;
        badge.name = QStringLiteral("积极发言");
        return badge;
    }

    // The reason with id 21 from the school's list, worth `points`.
    static BadgeRes praiseReason(int points)
    {
        BadgeRes res;
        res.id = 21;
        res.title = QStringLiteral("课堂表现");
        res.remark = QStringLiteral("声音洪亮");
        res.bonuspoint = points;
        return res;
    }

protected:
    // The badge picker in the window (kept for deleting) makes the choice: the praise badge for
    // the reason, `count` of it.
    BadgeSelector *pickIn(ShadowWindow *window, const BadgeRes &reason, int count)
    {
        if (!window)
            return nullptr;
        mWindows << window;
        auto *picker = window->panel()->findChild<BadgeSelector *>();
        if (picker)
            Q_EMIT picker->badge_selected(praiseBadge(), reason, QPoint(960, 900), count);
        return picker;
    }

    // The platform's replies to an award: a refusal with its reason, and a success that carries
    // a notice for the teacher.
    static QByteArray refusalReply() { return R"({"code":5,"msg":"本周额度已用完"})"; }
    static QByteArray noticeReply()
    {
        return R"({"code":0,"msg":"颁发成功","datas":{"alertInfo":[{"msg":"本周额度已用去九成"}]}})";
    }

    // While the award waits for the platform, the window shows its modal busy dialog, which the
    // teacher cannot cancel.
    static void verifyIssueBusy(QWidget *window)
    {
        auto *busy = window->findChild<ProgressDialog *>(QStringLiteral("issueProgress"));
        QVERIFY(busy && busy->isVisible());
        QVERIFY(busy->isModal());
        QCOMPARE(busy->text(), QStringLiteral("正在颁发"));
        QVERIFY(!busy->cancelButton()->isVisible());
    }

    // The award request's form: the praise badge for the reason with id 21, to the students
    // alone, in the current lesson.
    static void verifyIssueForm(const FakePlatform::Request &r, const QString &studentIds, int count,
                                int points)
    {
        QCOMPARE(r.form.value("studentIds"), studentIds);
        QCOMPARE(r.form.value("badgeId"), QStringLiteral("11"));
        QCOMPARE(r.form.value("resId"), QStringLiteral("21"));
        QCOMPARE(r.form.value("count"), QString::number(count));
        QCOMPARE(r.form.value("bonuspoint"), QString::number(points));
        QCOMPARE(r.form.value("calTeamBonusPoint"), QStringLiteral("0"));
        QCOMPARE(r.form.value("lesson"), QString::number(PlatMgr::instance()->timetable()->current_lesson()));
        QVERIFY(!r.form.contains("teamIds"));
    }

    // The boxes the teacher saw ("title|message", an empty message matching any; a failure's
    // message always gives the reason) and the one sentence spoken, if `spoken` is not empty.
    static void verifyBoxesAndSpeech(const MessageBoxWatcher &watcher, const QStringList &boxes,
                                     const QSignalSpy &speech, const QString &spoken)
    {
        QCOMPARE(watcher.count(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            const QStringList expected = boxes.at(i).split(QLatin1Char('|'));
            QCOMPARE(watcher.boxes().at(i).title, expected.first());
            if (expected.first() == QLatin1String("颁发失败"))
                QVERIFY2(watcher.boxes().at(i).message.startsWith(QStringLiteral("原因：")),
                         qPrintable(watcher.boxes().at(i).message));
            if (!expected.last().isEmpty())
                QCOMPARE(watcher.boxes().at(i).message, expected.last());
        }
        QCOMPARE(speech.count(), spoken.isEmpty() ? 0 : 1);
        if (!spoken.isEmpty())
            QCOMPARE(speech.first().first().toString(), spoken);
    }

    // Another window's awards, each answered by the platform: a success, then a refusal.
    void answerOthersAwards(const BadgeRes &reason, QSignalSpy &result)
    {
        PlatMgr::instance()->badges()->badge_issue(QStringLiteral("101009"), praiseBadge(), reason, 1, -1, 1,
                                          QString());
        QVERIFY(result.wait(15000));
        mCloud->platform().setCode(FakePlatform::Platform, QStringLiteral("/badge/issue.htm"), 5,
                                   QStringLiteral("本周额度已用完"));
        PlatMgr::instance()->badges()->badge_issue(QStringLiteral("101009"), praiseBadge(), reason, 1, -1, 1,
                                          QString());
        QVERIFY(result.wait(15000));
    }
};
