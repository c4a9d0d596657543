#pragma once

#include "cloud/team.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <QWidget>

struct SeatDesk;
struct SeatGroup;
struct TeamCompeteResult;

// The roster's seat-chart view: the class's stored seat chart with every student's photo and
// name at their desk, each block's team name and lesson points in its strip, and the podium
// below. It is a picker for badges: alone, a tap on a desk picks that student and a tap on a
// name strip picks the whole team; in multiple selection taps tick students and whole blocks,
// and the roster asks for the ticked students when the award starts.
//
// The view draws the chart centred and, only when the widget is smaller, shrinks it uniformly
// about the widget centre; pointer positions go through the exact inverse. It keeps framed
// copies of the blocks it is given and frees them itself.
class TeamSelector : public QWidget
{
    Q_OBJECT
public:
    TeamSelector(const FeatureServices &services, QWidget *parent = nullptr);
    ~TeamSelector() override;

    // Shows copies of the chart's blocks (bare form); the caller keeps its list.
    void setTeamSeatList(const QList<SeatGroup *> &groups);
    // Drawn in place of the chart when it has no blocks.
    void setEmptyText(const QString &text);
    // Switches multiple selection on or off; every tick goes, silently.
    void setMultiSelectMode(bool on);
    // Ticks or unticks every block and every seated student; reports the count.
    void selectAll(bool on);
    // students_selected with the ticked students, in ticking order.
    void emitSelectedStudents();

    // The blocks shown (framed form), for reading; the view owns them.
    const QList<SeatGroup *> &groups() const { return mGroups; }
    QList<int> selectedSids() const { return mSelectedSids; }
    bool multiSelectMode() const { return mMultiSelect; }
    QString emptyText() const { return mEmptyText; }
    int contentWidth() const { return mContentWidth; }
    int contentHeight() const { return mContentHeight; }
    // The scale of the drawing at the current size (1 when the chart fits).
    double scale() const;
    // The content point under a widget point, and back, at the current size.
    QPoint mapToContent(const QPoint &p) const;
    QPoint mapFromContent(const QPoint &p) const;

    // A team's points in the first lesson result; false when that result does not list it.
    static bool teamPoints(const QList<TeamCompeteResult> &results, int teamId, int *points);
    // The teams' points from the lesson's results; an empty list changes nothing.
    void showTeamPoints(const QList<TeamCompeteResult> &results);

Q_SIGNALS:
    void select_count_changed(int count);
    void all_selected(bool is_all_selected);
    void students_selected(QList<int> student_list);
    // Declared alike with the team view's, so the roster can treat both views the same way;
    // this view never emits it.
    void students_selected(Team team, QList<int> student_list, bool is_all_selected);
    void teams_selected(QList<Team> team_list);

public Q_SLOTS:
    void onWillBadgeToTeams(QList<Team> teams);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FeatureServices mServices;
    void freeGroups();
    // Puts a photo decoded after the chart was shown in place of the default.
    void onPictureReady(const QString &path);
    // The content-to-widget transform of the current size; records its scale.
    QTransform contentTransform() const;
    SeatDesk *deskAt(const QPoint &p) const;
    SeatGroup *stripAt(const QPoint &p) const;
    void tapDesk(SeatDesk *desk);
    void tapGroup(SeatGroup *group);
    bool everyGroupChecked() const;

    QString mEmptyText;
    QList<SeatGroup *> mGroups;
    SeatDesk *mPressedDesk = nullptr;
    SeatGroup *mPressedGroup = nullptr;
    int mContentWidth = 0;
    int mContentHeight = 0;
    bool mMultiSelect = false;
    QList<int> mSelectedSids;
    mutable double mScale = 1.0;
};
