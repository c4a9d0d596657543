#pragma once

#include "shell/teamscoreboard.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

struct TeamInfo;
class TGroupResultWindow2;

// The one way to the team-score side panel. The quick question fills it with the class's teams
// (setData, Expand), then for each question runs clearCurrentScores, addScore(team, 1) per right
// answerer and commitScores("manual"); the group competition sends whole lists (updateData with
// "manual"); the roster's team view loads the lesson's totals. Team lists are passed as pointers:
// the panel copies the records, and the caller keeps and frees its own.
class TGroupWindowMgr : public QObject, public TeamScoreBoard
{
    Q_OBJECT
public:
    // The panel itself is made when it is first needed, hidden at the right screen edge, and
    // freed with the manager.
    TGroupWindowMgr() = default;
    ~TGroupWindowMgr() override;

    // Logout: the panel forgets its teams and parks beyond the right screen edge, still shown.
    void reset() override;
    void setData(const QList<TeamInfo *> &teams) override;
    void updateData(const QList<TeamInfo *> &teams, const QString &mode) override;
    void clearCurrentScores() override;
    void commitScores(const QString &mode) override;
    void addScore(int teamId, int delta) override;
    void expand() override { Expand(); }
    void contract() override { Contract(); }

    // The panel, made again at the right edge should it have been closed.
    TGroupResultWindow2 *panel();

public Q_SLOTS:
    // Shows a hidden panel at the right edge, or slides a shown one open.
    void Expand();
    // Draws a shown panel in to its arrow strip; a hidden one stays hidden.
    void Contract();

private:
    int panelY() const;

    QPointer<TGroupResultWindow2> mPanel;
};
