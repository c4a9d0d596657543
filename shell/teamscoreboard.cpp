#include "shell/teamscoreboard.h"

#include "shell/featureregistry.h"

#include <QDebug>

namespace {

// Stands in while no side panel is provided: each call is logged and does nothing.
class NoTeamScoreBoard : public TeamScoreBoard
{
public:
    void setData(const QList<TeamInfo *> &) override { missing("setData"); }
    void updateData(const QList<TeamInfo *> &, const QString &) override { missing("updateData"); }
    void expand() override { missing("expand"); }
    void contract() override { missing("contract"); }
    void reset() override { missing("reset"); }
    void clearCurrentScores() override { missing("clearCurrentScores"); }
    void addScore(int, int) override { missing("addScore"); }
    void commitScores(const QString &) override { missing("commitScores"); }

private:
    static void missing(const char *call)
    {
        qInfo().noquote() << QStringLiteral("team scores not available");
        qDebug().noquote() << QStringLiteral("team scores: %1 not done").arg(QLatin1String(call));
    }
};

} // namespace

TeamScoreBoard &TeamScoreBoard::provided()
{
    if (TeamScoreBoard *board = featureInterface<TeamScoreBoard>())
        return *board;
    static NoTeamScoreBoard none;
    return none;
}
