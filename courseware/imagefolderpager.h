#pragma once

#include <QString>
#include <QStringList>

// The paging order of the picture viewer: the pictures of the shown picture's folder, newest
// first, turned over in a ring. Plain functions over the file system; no window involved.
class ImageFolderPager
{
public:
    // The patterns a picture's name must match (regardless of case).
    static const QStringList &nameFilters();
    // The names of the folder's pictures (files only, no hidden ones), newest first.
    static QStringList picturesNewestFirst(const QString &folder);

    // Where paging from the picture named `name` leads in `list`: the index of the next
    // (previous) picture, wrapping round at the ends. The name is compared exactly, case
    // included; a name that is not in the list counts as one past its end, so paging down from
    // it shows the newest picture and paging up the oldest. -1 when the list holds fewer than two
    // pictures (nothing to page to).
    static int nextIndex(const QStringList &list, const QString &name);
    static int previousIndex(const QStringList &list, const QString &name);

    // The absolute path of the picture after (before) the one at `path` in its folder, or an
    // empty string when there is nothing to page to.
    static QString next(const QString &path);
    static QString previous(const QString &path);
};
