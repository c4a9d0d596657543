#pragma once

// The award windows' tests' common ground, as a base of the test object: the sample teacher
// logged in on the fake platform, message boxes that time out quickly, and the windows a test
// opened, deleted after it. Call setUpAwardRig() in initTestCase, resetAwardRig() in init and
// deleteWindows() in cleanup.

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/shadowwindow.h"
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

    static Badge praiseBadge()
    {
        Badge badge;
        badge.id = 11;
        badge.name = QStringLiteral("积极发言");
        return badge;
    }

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
};
