#pragma once

#include <QWidget>

struct ProgressRank;
struct StudentBadgeCount;

// One row of the leaderboard: the rank (a medal for the first three), the name and the figures
// of one student or team. It copies what it shows and keeps nothing else.
class TopListItem : public QWidget
{
    Q_OBJECT
public:
    // A badge row of the student or team board. `typeIndex` 0 is the "全部" filter, which shows
    // praise and needs-improvement figures apart; `noMedal` is set for upside-down rankings.
    TopListItem(int rank, const StudentBadgeCount &row, int typeIndex, bool noMedal,
                QWidget *parent = nullptr);
    // A row of the progress board.
    TopListItem(int rank, const ProgressRank &row, QWidget *parent = nullptr);
    ~TopListItem() override;

private:
    void addRank(int rank, bool medal);
    void addName(const QString &name);
    void addBottomLine();
};
