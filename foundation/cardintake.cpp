#include "foundation/cardintake.h"

#include "foundation/studentdata.h"

QString CardIntake::address(const QString &reported)
{
    return reported.toUpper();
}

CardIntake::Card CardIntake::take(const QString &reported) const
{
    Card card;
    card.address = address(reported);
    card.sid = mRoster.sidByMac(card.address);
    return card;
}
