#pragma once

// What the badge picker's widget tests share besides the fixture: finding tiles, menus and
// steps again by their names, recording what badge_selected carried, and a base class that
// opens pickers over a window.

#include "badgefixture.h"

#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "rewards/badgedetailselector.h"
#include "rewards/badgeitem.h"
#include "rewards/badgeselector.h"
#include "testwaits.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace pickerkit {

inline QList<BadgeItem *> pageTiles(const BadgeSelector *picker, const QString &content)
{
    return picker->findChild<QWidget *>(content)->findChildren<BadgeItem *>();
}

inline QString tileName(const QWidget *tile)
{
    return tile->findChild<QLabel *>(QStringLiteral("badgeName"))->text();
}

inline BadgeItem *tileNamed(const BadgeSelector *picker, const QString &name)
{
    for (const QString &content :
         {QStringLiteral("positiveBadgeContent"), QStringLiteral("negativeBadgeContent")}) {
        for (BadgeItem *tile : pageTiles(picker, content)) {
            if (tileName(tile) == name)
                return tile;
        }
    }
    return nullptr;
}

inline QStringList names(const QList<BadgeItem *> &tiles)
{
    QStringList out;
    for (const BadgeItem *tile : tiles)
        out << tileName(tile);
    return out;
}

// The detail steps on show over the window.
inline QList<BadgeDetailSelector *> openSteps(const QWidget &host)
{
    QList<BadgeDetailSelector *> out;
    for (BadgeDetailSelector *step : host.findChildren<BadgeDetailSelector *>()) {
        if (step->isVisible())
            out << step;
    }
    return out;
}

inline QString stepTitle(const BadgeDetailSelector *step)
{
    return step->findChild<QLabel *>(QStringLiteral("labelTitle"))->text();
}

inline QList<QPushButton *> reasonButtons(const MyMenu *menu)
{
    return menu->findChildren<QPushButton *>(QStringLiteral("reasonButton"));
}

inline QString fontSize(int design)
{
    return QStringLiteral("font-size: %1px").arg(scaledFontPixelSize(design));
}

// What badge_selected carried.
struct Chosen
{
    Badge badge;
    BadgeRes res;
    QPoint ptSrc;
    int count = 0;
};

inline QList<Chosen> *recordChoices(BadgeSelector *picker)
{
    auto *out = new QList<Chosen>;
    QObject::connect(picker, &BadgeSelector::badge_selected, picker,
                     [out](const Badge &b, const BadgeRes &r, QPoint p, int c) {
                         out->append({b, r, p, c});
                     });
    return out;
}

} // namespace pickerkit

// Test classes derive from it and call its steps from their own slots.
class PickerTest : public QObject
{
protected:
    // Once per test case: the fake platform, the logged-in client, the badge list, a roster.
    bool startCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mFix = std::make_unique<BadgeFixture>();
        if (!mFix->login() || !mFix->loadStandardBadges())
            return false;
        StudentData::instance()->setStudents(
            {pupil(9001, QStringLiteral("周欣怡")), pupil(9002, QStringLiteral("刘佳怡")),
             pupil(9003, QStringLiteral("黄可馨")), pupil(9004, QStringLiteral("马一诺"))});
        return true;
    }
    void finishCase()
    {
        mHost.reset();
        mFix.reset();
    }
    // Before each test: the frequent pairs of every width of points, a full-height screen and
    // a shown window to lay pickers over.
    bool startTest()
    {
        mFix->platform.clearFaults();
        BadgeFixture::setScreenHeight(1080);
        if (!mFix->loadUsed(badgefixture::pointsStored()))
            return false;
        mFix->platform.clearRequests();
        mHost = std::make_unique<QWidget>();
        mHost->setGeometry(0, 0, 1920, 1040);
        mHost->show();
        return QTest::qWaitForWindowExposed(mHost.get(), kWindowWaitMs);
    }
    void finishTest()
    {
        mHost.reset();
        QTest::qWait(20);
    }

    // A picker for the students over the window, shown as its callers show it.
    BadgeSelector *openPicker(const QList<int> &ids = {9001})
    {
        auto *picker = new BadgeSelector(FeatureServices::ofProgram(), ids, mHost.get());
        picker->setGeometry(mHost->rect());
        picker->showAnimation();
        return picker;
    }

    // Taps a badge tile and then the reason with that title in the menu it opens; the new step.
    BadgeDetailSelector *pickReason(BadgeSelector *picker, const QString &badge, const QString &reason)
    {
        BadgeItem *tile = pickerkit::tileNamed(picker, badge);
        if (!tile)
            return nullptr;
        const int before = pickerkit::openSteps(*mHost).size();
        QTest::mouseClick(tile, Qt::LeftButton);
        MyMenu *menu = picker->reasonMenu();
        if (!menu)
            return nullptr;
        for (QPushButton *button : pickerkit::reasonButtons(menu)) {
            if (button->text().remove(QLatin1Char('\n')) == reason) {
                button->click();
                const QList<BadgeDetailSelector *> steps = pickerkit::openSteps(*mHost);
                return steps.size() == before + 1 ? steps.last() : nullptr;
            }
        }
        return nullptr;
    }

    static Student pupil(int sid, const QString &name)
    {
        Student s;
        s.sid = sid;
        s.empName = name;
        return s;
    }

    std::unique_ptr<BadgeFixture> mFix;
    std::unique_ptr<QWidget> mHost;
};
