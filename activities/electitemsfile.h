#pragma once

#include "activities/electitemgroup.h"

#include <QList>
#include <QString>

// Reads elect_items.ini: every group is a category with a caption ("type") and titles joined by
// "|" ("items"). The file is only read, never written.
class ElectItemsFile
{
public:
    struct Content
    {
        // The categories with a caption, in the order QSettings lists the groups.
        QList<ElectItemGroup> groups;
        // The most titles of any group read, captionless groups included: the bubble's height.
        int maxItems = 0;
    };

    // The file under the application directory.
    static QString defaultPath();
    // A missing or unreadable file gives no groups and a count of 0.
    static Content read(const QString &path);
    // Splits at every "|", keeping empty parts: "" is one empty title, "a||b" three titles.
    static QStringList splitItems(const QString &items);
    // The group to open with: the last one (in file order) holding exactly `title`, else the
    // first; -1 when there are no groups.
    static int groupIndexFor(const QList<ElectItemGroup> &groups, const QString &title);
};
