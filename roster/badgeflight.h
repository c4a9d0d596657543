#pragma once

#include <QDebug>
#include <QList>
#include <QString>

struct Badge;
class QLabel;
class QPoint;
class QRect;
class QWidget;

// A badge's picture flying from where the badge was chosen onto a card that got it, as the
// roster's grids show an award: a 70 px square centred on the start that closes once it lands.
class BadgeFlight
{
public:
    // The cards at the positions, skipping positions without a card; the count goes to the log.
    template <typename Card>
    static QList<Card *> landingCards(const QList<Card *> &cards, const QList<int> &positions)
    {
        QList<Card *> targets;
        for (int p : positions) {
            if (p >= 0 && p < cards.size())
                targets.append(cards.at(p));
        }
        qInfo().noquote() << "playBadgeIssueAnimation count: " + QString::number(targets.size());
        return targets;
    }

    // The badge's own picture file; empty where it has none.
    static QString picturePath(const Badge &badge);
    // Where a flight from `from` starts, in the host's coordinates.
    static QRect startRect(const QPoint &from);
    // Starts a flight ("badgeFlight", a child of host) from `from` to `end` over durationMs. It
    // shows the picture of picturePath, the default badge where that is missing or until it is
    // decoded.
    static QLabel *launch(QWidget *host, const QString &picturePath, const QPoint &from, const QRect &end,
                          int durationMs);
};
