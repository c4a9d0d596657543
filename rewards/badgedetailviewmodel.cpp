/*
 * Turns the award records of the history window into table cells and keeps the check marks and
 * pictures that go with them. The view reads a cell through data(); for the picture column that
 * read also queues a file that is not on disk yet, and the finish signal of DownloadApi then asks
 * for a refresh that finds it. Check marks live in the records themselves, so the holder of the
 * same records sees them too. Both ways of changing them report the new count before asking for
 * the refresh.
 */
#include "rewards/badgedetailviewmodel.h"

#include "cloud/downloadapi.h"
#include "foundation/datadir.h"
#include "foundation/menualiasmap.h"

#include <QDebug>
#include <QFileInfo>

const QString BadgeDetailViewModel::kImageTag = QStringLiteral("badge_detail_image");

BadgeDetailViewModel::BadgeDetailViewModel(DownloadApi &downloads, QObject *parent)
    : MyViewModel(parent), mDownloads(downloads)
{
    mHeaders << QString() << QStringLiteral("姓名")
             << MenuAliasMap::instance()->alias(QStringLiteral("小红花")) << QStringLiteral("个数")
             << QStringLiteral("评语") << QStringLiteral("图片和视频") << QStringLiteral("颁发时间")
             << QStringLiteral("状态") << QStringLiteral("操作") << QString() << QString();
    connect(&mDownloads, qOverload<QString, int, QString>(&DownloadApi::file_download_finished), this,
            &BadgeDetailViewModel::onBadgeDetailResDownloadFinished);
}

QVariant BadgeDetailViewModel::headerData(int column)
{
    // The check column's header is a bool rather than a text, so the empty first entry of mHeaders
    // just keeps the later titles at their column numbers.
    if (column == CheckColumn)
        return mHeaderChecked;
    return mHeaders.value(column);
}

QVariant BadgeDetailViewModel::data(MyModelIndex index, int role)
{
    if (index.row() < 0 || index.row() >= mRows.size() || !mRows.at(index.row()))
        return QVariant();
    const BadgeDetail &row = *mRows.at(index.row());
    const bool second = role == Qt::UserRole;
    switch (index.column()) {
    case CheckColumn:
        return row.selected;
    case NameColumn:
        return row.studentText;
    case BadgeColumn:
        return second ? QVariant(row.bonuspoint) : QVariant(row.badgeImagePath);
    case CountColumn:
        return row.count;
    case RemarkColumn:
        return second ? row.badgeName : row.remark;
    case MediaColumn:
        if (second)
            return row.media.isEmpty() ? 0 : row.media.first().type;
        return mediaPath(row);
    case TimeColumn:
        return row.createTime;
    case StatusColumn:
        return row.status;
    case FirstOperationColumn:
    case SecondOperationColumn:
    case ThirdOperationColumn:
        // The three operation columns follow each other in the enum, so the difference is the
        // slot: SecondOperationColumn (9) minus FirstOperationColumn (8) reads slot 1.
        return row.operations.at(std::size_t(index.column() - FirstOperationColumn));
    default:
        return QVariant();
    }
}

QString BadgeDetailViewModel::mediaPath(const BadgeDetail &row)
{
    if (row.media.isEmpty())
        return QString();
    const QString url = row.media.first().imgUrl;
    const QString path = DataDir::tempFilePath(url);
    // An award without a picture address has nothing to fetch; its cell shows the default.
    if (!url.isEmpty() && !QFileInfo::exists(path) && !mRequested.contains(path)) {
        mRequested.insert(path);
        mDownloads.download_file(url, path, kImageTag);
    }
    // The path is returned even while the file is still on its way; the cell can show the picture
    // at a later paint.
    return path;
}

int BadgeDetailViewModel::rowCount()
{
    return mRows.size();
}

void BadgeDetailViewModel::setData(MyModelIndex index, QVariant value)
{
    if (index.column() != CheckColumn || index.row() < 0 || index.row() >= mRows.size() ||
        !mRows.at(index.row()))
        return;
    mRows.at(index.row())->selected = value.toBool();
    int count = 0;
    for (const BadgeDetail *row : qAsConst(mRows)) {
        if (row && row->selected)
            ++count;
    }
    Q_EMIT checked_count_changed(count);
    // One unchecked row is enough to switch the header off: 4 of 5 gives false, 5 of 5 true.
    mHeaderChecked = count == mRows.size();
    Q_EMIT dataUpdated();
}

void BadgeDetailViewModel::setAllChecked(bool checked)
{
    mHeaderChecked = checked;
    for (BadgeDetail *row : qAsConst(mRows)) {
        if (row)
            row->selected = checked;
    }
    Q_EMIT checked_count_changed(checked ? mRows.size() : 0);
    Q_EMIT dataUpdated();
}

void BadgeDetailViewModel::onBadgeDetailResDownloadFinished(QString path, int code, QString tag)
{
    // DownloadApi reports the downloads of others here as well, so the tag picks out this model's
    // own. A failed one changes no cell and needs no refresh.
    if (tag != kImageTag || code != 0)
        return;
    qDebug().noquote() << QStringLiteral("badge detail image downloaded: ") + path;
    Q_EMIT dataUpdated();
}
