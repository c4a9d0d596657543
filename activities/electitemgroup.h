#pragma once

#include <QString>
#include <QStringList>

// One category of common election titles: its caption and its titles in file order (empty titles
// included).
struct ElectItemGroup
{
    QString type;
    QStringList items;
};
