/*
 * Reads the categories of election titles from an ini file and picks the one to open with. Each
 * group's two values are first turned back into plain text, then its titles are split at the bars.
 */
#include "activities/electitemsfile.h"

#include "foundation/appdir.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace {

// QSettings turns an unquoted value with commas into a list; the file means it as one text.
QString electIniText(const QVariant &value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

QString ElectItemsFile::defaultPath()
{
    return AppDir::filePath(QStringLiteral("elect_items.ini"));
}

ElectItemsFile::Content ElectItemsFile::read(const QString &path)
{
    Content content;
    if (!QFileInfo(path).isFile())
        return content;
    QSettings ini(path, QSettings::IniFormat);
    // Must come before any value is read; without it QSettings takes ini files as Latin-1 and
    // garbles captions outside it.
    ini.setIniCodec("UTF-8");
    const QStringList groups = ini.childGroups();
    for (const QString &name : groups) {
        ini.beginGroup(name);
        ElectItemGroup group;
        group.type = electIniText(ini.value(QStringLiteral("type")));
        group.items = splitItems(electIniText(ini.value(QStringLiteral("items"))));
        ini.endGroup();
        // Counted before the caption check, so a captionless group of 8 titles still gives 8.
        content.maxItems = qMax(content.maxItems, group.items.size());
        if (!group.type.isEmpty())
            content.groups.append(group);
    }
    return content;
}

QStringList ElectItemsFile::splitItems(const QString &items)
{
    return items.split(QLatin1Char('|'));
}

int ElectItemsFile::groupIndexFor(const QList<ElectItemGroup> &groups, const QString &title)
{
    if (groups.isEmpty())
        return -1;
    int found = 0;
    for (int i = 0; i < groups.size(); ++i) {
        // No break: a title in groups 0 and 2 gives 2.
        if (groups.at(i).items.contains(title))
            found = i;
    }
    return found;
}
