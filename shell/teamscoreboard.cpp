#include "shell/teamscoreboard.h"

#include "shell/featureregistry.h"

#include <QDebug>

namespace {

// Stands in while no side panel is provided: each call is logged and does nothing.
class NoTeamScoreBoard : public TeamScoreBoard
{
public:
    void setData(const QList<TeamInfo *> &) override { missing(); }
    void updateData(const QList<TeamInfo *> &, const QString &) override { missing(); }
    void expand() override { missing(); }
    void contract() override { missing(); }
    void reset() override { missing(); }
    void clearCurrentScores() override { missing(); }
    void addScore(int, int) override { missing(); }
    void commitScores(const QString &) override { missing(); }

private:
    static void missing() { qInfo().noquote() << QStringLiteral("team scores not available"); }
};

} // namespace

TeamScoreBoard &TeamScoreBoard::provided()
{
    if (TeamScoreBoard *board = featureInterface<TeamScoreBoard>())
        return *board;
    static NoTeamScoreBoard none;
    return none;
}
