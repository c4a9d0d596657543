#pragma once

// What the badge history table's tests share: history rows as the cloud client builds them,
// painting one cell of the table into an image, and a private temporary folder (the table's
// downloaded pictures live in the system temporary folder, named after their address).

#include "cloud/badgedetail.h"
#include "cloud/badgedetailmedia.h"
#include "foundation/mymodelindex.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailviewmodel.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace historykit {

constexpr int kPicture = 167;
constexpr int kVideo = BadgeDetailMedia::VideoType;

inline BadgeDetailMedia media(int type, const QString &imgUrl)
{
    BadgeDetailMedia m;
    m.type = type;
    m.imgUrl = imgUrl;
    m.url = type == kVideo ? imgUrl + QStringLiteral(".mp4") : imgUrl;
    return m;
}

// A row as the parsers build it: the merged count first, then the status.
inline BadgeDetail row(int status, int mergedCount, const QList<BadgeDetailMedia> &resources = {})
{
    BadgeDetail d;
    d.studentText =
        mergedCount > 1 ? QStringLiteral("刘佳怡\n等%1位同学").arg(mergedCount) : QStringLiteral("周欣怡");
    d.badgeImagePath = QStringLiteral("/data/badge/praise_speak.png");
    d.bonuspoint = 2;
    d.count = mergedCount > 1 ? mergedCount : 1;
    d.badgeName = QStringLiteral("积极发言");
    d.remark = QStringLiteral("回答问题声音响亮");
    d.createTime = QStringLiteral("2024-03-15 10:12:00");
    d.mergedCount = mergedCount;
    d.media = resources;
    d.setStatus(status);
    return d;
}

// One cell as the table paints it, on white.
inline QImage paintCell(BadgeDetailViewModel &model, int row, int column, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    BadgeDetailDelegate delegate;
    delegate.paint(&painter, MyModelIndex(row, column, &model), QRect(QPoint(0, 0), size));
    return image;
}

inline QImage paintHeaderCell(int column, const QSize &size, const QVariant &value)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    BadgeDetailDelegate delegate;
    delegate.paintHeader(&painter, column, QRect(QPoint(0, 0), size), value);
    return image;
}

// How many pixels of the rectangle have exactly this colour.
inline int countColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++n;
        }
    }
    return n;
}

// Points the system temporary folder at a folder of its own for the life of the object, so that
// pictures downloaded by one run are not found by the next.
class PrivateTempFolder
{
public:
    PrivateTempFolder() : mPrevious(qgetenv("TMPDIR")) { qputenv("TMPDIR", mDir.path().toUtf8()); }
    ~PrivateTempFolder()
    {
        if (mPrevious.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", mPrevious);
    }
    bool isValid() const { return mDir.isValid(); }

private:
    QTemporaryDir mDir;
    QByteArray mPrevious;
};

} // namespace historykit
