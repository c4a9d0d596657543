#pragma once

#include "shell/featureservices.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QComboBox;
class QVBoxLayout;
class TouchScrollArea;

// The class's badge leaderboard, a floating window beside the roster with three boards chosen at
// its foot: students by badge points, students by week-on-week progress, and teams by the summed
// points of their members. Every board switch resets the filters to that board's defaults and
// asks the platform again, as does every filter choice; each reply rebuilds the rows from the
// cloud client's list. Children are found by object name; the window keeps only the board shown
// and its drag state.
class TopListWindow : public QWidget
{
    Q_OBJECT
public:
    // `board`: 0 students, 1 progress, 2 teams. `height` is the panel's height in screen pixels
    // (the roster passes its own height less 20); the window adds its shadow margin around it.
    TopListWindow(const FeatureServices &services, int board, int height, QWidget *parent = nullptr);
    ~TopListWindow() override;

    // The roster's leaderboard: parentless, deleted on close; `closed` runs when the teacher
    // closes it with its own button. The roster places and shows it.
    static TopListWindow *openForRoster(const FeatureServices &services, int board, int height,
                                        std::function<void()> closed);

    int board() const { return mBoard; }

Q_SIGNALS:
    // The close button was pressed; the window closes itself right after.
    void top_list_closed();

public Q_SLOTS:
    void onUserComboxSelected(int index);
    void onDateComboxSelected(int index);
    void onTypeComboxSelected(int index);
    void onStudentClicked();
    void onUpClicked();
    void onTeamClicked();
    void onGetBadgeCountResult(int code, QString msg);
    void onGetProgressRankResult(int code, QString msg);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildPanel(int height);
    void buildTabs(QWidget *content, int height);
    void showStudentBoard();
    void showProgressBoard();
    void showTeamBoard();
    // Steps shared by the three board switches: the board's list, its tab, its filters.
    void switchBoard();
    void refreshBoard();
    // Stops the busy indicator; on a failure says so and keeps the rows. True when the rows may be
    // redrawn.
    bool takeResult(int code);
    // Empties the board's list and scrolls it to the top.
    QVBoxLayout *clearBoard(const char *area, const char *layout);

    QComboBox *combo(const char *name) const;

    FeatureServices mServices;
    int mBoard = 0;
    bool mDragging = false;
    QPoint mPressPos;
};
