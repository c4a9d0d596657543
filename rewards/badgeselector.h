#pragma once

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/team.h"
#include "cloud/usedbadge.h"
#include "foundation/maskwidget.h"
#include "foundation/mymenu.h"
#include "shell/featureservices.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class BadgeDetailSelector;
class BadgeItem;
class QGridLayout;
class QPushButton;
class TouchScrollArea;
class UsedBadgeItem;

// The overlay in which the teacher chooses the badge to award to students or teams already
// chosen: the recipients in the title, then three pages of the school's badges (the frequently
// used pairs, the praise badges and the needs-improvement badges). A badge opens a menu of its
// reasons; a reason, or a frequently used pair, opens the detail step below the panel. When the
// detail step confirms, the picker passes the choice on as badge_selected and closes. It sends
// nothing to the platform: whoever receives badge_selected issues the award.
//
// The pages keep their own copies of the badge list and of the frequently used list, taken when
// they are built: a tile always stands for the badge it shows, whatever the cloud client loads
// meanwhile.
class BadgeSelector : public MaskWidget
{
    Q_OBJECT
public:
    BadgeSelector(const FeatureServices &services, const QList<int> &studentIds, QWidget *parent);
    BadgeSelector(const FeatureServices &services, const QList<Team> &teams, QWidget *parent);
    ~BadgeSelector() override;

    // "颁发给 " and the first three names joined by "、", "..." after them when there are more.
    static QString recipientTitle(const QStringList &names);
    // Design font size of a tab's word: 15 for a word longer than 8 characters, else 18.
    static int tabFontSize(const QString &word);

    // Logs the pair; true when the frequently used list holds this badge and reason with the
    // reason's own points and exactly its remark.
    bool checkAndUpdateUsedBadgeData(int badgeId, const BadgeRes &res);

    QString title() const { return mTitle; }
    Badge currentBadge() const { return mCurrentBadge; }
    QList<Badge> badges() const { return mBadges; }
    QList<UsedBadgeItem *> usedItems() const { return mUsedItems; }
    UsedBadgeItem *checkedUsedItem() const { return mCheckedUsedItem; }
    // The reason menu last opened, while it is open.
    MyMenu *reasonMenu() const { return mReasonMenu; }

Q_SIGNALS:
    void badge_selected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);
    // Every detail step opened from this picker closes.
    void close_badge_detail();

public Q_SLOTS:
    void onUsedClicked();
    void onPositiveClicked();
    void onNegativeClicked();
    void onUsedBadgeIssueClicked(int index);
    void onBadgeIssueClicked(int index);
    void onBadgeIssueResMapped(int index);
    // Rebuilds the frequently used page from the cloud client's current list.
    void updateUsedBadge();

private:
    FeatureServices mServices;
    void init(const QString &title);
    void buildPages();
    QPushButton *addTab(const QString &name, const QString &text, int x, int fontSize,
                        const QString &corners);
    TouchScrollArea *addPage(const QString &areaName, const QString &contentName);
    void fillBadgePage(TouchScrollArea *page, bool positive);
    // Checks the tab and shows the page of that position (0 used, 1 praise, 2 needs improvement).
    void showPage(int page);
    void openDetail(const Badge &badge, const BadgeRes &res, bool inUsedList, bool closeOthers);

    QString mTitle;
    QList<Badge> mBadges;
    QList<UsedBadge> mUsedBadges;
    Badge mCurrentBadge;
    UsedBadgeItem *mCheckedUsedItem = nullptr;
    QList<UsedBadgeItem *> mUsedItems;
    // Tiles of the two badge pages by their badge's index in mBadges.
    QHash<int, BadgeItem *> mBadgeItems;
    QGridLayout *mUsedGrid = nullptr;
    QPointer<MyMenu> mReasonMenu;

    QPushButton *mUsedTab = nullptr;
    QPushButton *mPositiveTab = nullptr;
    QPushButton *mNegativeTab = nullptr;
    TouchScrollArea *mUsedPage = nullptr;
    TouchScrollArea *mPositivePage = nullptr;
    TouchScrollArea *mNegativePage = nullptr;
};
