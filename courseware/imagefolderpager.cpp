#include "courseware/imagefolderpager.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

const QStringList &ImageFolderPager::nameFilters()
{
    static const QStringList filters{
        QStringLiteral("*.png"),  QStringLiteral("*.jpg"),  QStringLiteral("*.bmp"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.gif"),  QStringLiteral("*.tiff"), QStringLiteral("*.mif"), QStringLiteral("*.tif"),
        QStringLiteral("*.miff"), QStringLiteral("*.svg"),  QStringLiteral("*.jpe"), QStringLiteral("*.ico")};
    return filters;
}

QStringList ImageFolderPager::picturesNewestFirst(const QString &folder)
{
    // Without QDir::CaseSensitive the patterns match regardless of case; without QDir::Hidden
    // hidden files are left out.
    return QDir(folder).entryList(nameFilters(), QDir::Files, QDir::Time);
}

int ImageFolderPager::nextIndex(const QStringList &list, const QString &name)
{
    if (list.size() < 2)
        return -1;
    int found = list.size();
    for (int i = 0; i < list.size(); ++i) {
        qDebug().noquote() << QStringLiteral("compare: ") + list.at(i);
        if (list.at(i) == name) {
            found = i;
            break;
        }
    }
    return found + 1 < list.size() ? found + 1 : 0;
}

int ImageFolderPager::previousIndex(const QStringList &list, const QString &name)
{
    if (list.size() < 2)
        return -1;
    int found = -1;
    for (int i = list.size() - 1; i >= 0; --i) {
        qDebug().noquote() << QStringLiteral("compare: ") + list.at(i);
        if (list.at(i) == name) {
            found = i;
            break;
        }
    }
    return found - 1 >= 0 ? found - 1 : list.size() - 1;
}

QString ImageFolderPager::next(const QString &path)
{
    const QFileInfo shown(path);
    const QDir folder = shown.absoluteDir();
    const QStringList list = picturesNewestFirst(folder.absolutePath());
    const int index = nextIndex(list, shown.fileName());
    return index < 0 ? QString() : folder.absoluteFilePath(list.at(index));
}

QString ImageFolderPager::previous(const QString &path)
{
    const QFileInfo shown(path);
    const QDir folder = shown.absoluteDir();
    const QStringList list = picturesNewestFirst(folder.absolutePath());
    const int index = previousIndex(list, shown.fileName());
    return index < 0 ? QString() : folder.absoluteFilePath(list.at(index));
}
