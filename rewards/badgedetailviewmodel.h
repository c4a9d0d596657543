#pragma once

#include "cloud/badgedetail.h"
#include "foundation/myviewmodel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class DownloadApi;

// The cells of the badge issue history: one row per award (or merged batch award), eleven
// columns: check box, name, badge with its points, count, title and remark, first picture or
// video, issue time, status and three operation cells. Role Qt::DisplayRole is what a cell draws;
// Qt::UserRole the second value some cells need (the points of the badge, the title of the
// remark, the kind of the picture). The rows belong to the history window, which replaces them.
class BadgeDetailViewModel : public MyViewModel
{
    Q_OBJECT
public:
    enum Column {
        CheckColumn = 0,
        NameColumn,
        BadgeColumn,
        CountColumn,
        RemarkColumn,
        MediaColumn,
        TimeColumn,
        StatusColumn,
        FirstOperationColumn,
        SecondOperationColumn,
        ThirdOperationColumn,
        ColumnCount
    };
    // The tag of the downloads this model queues for the picture column.
    static const QString kImageTag;

    // Pictures of the media column are fetched through `downloads`.
    explicit BadgeDetailViewModel(DownloadApi &downloads, QObject *parent = nullptr);

    QVariant headerData(int column) override;
    QVariant data(MyModelIndex index, int role) override;
    int rowCount() override;
    // Only the check box column takes a value.
    void setData(MyModelIndex index, QVariant value) override;

    void setAllChecked(bool checked);

    // The history window replaces the rows, clears the header check and emits dataChanged()
    // when the set of rows changes, and emits dataUpdated() after changing rows itself. The
    // records stay the window's: the model never deletes them.
    QList<BadgeDetail *> mRows;
    // The header's check box: on while every row is checked.
    bool mHeaderChecked = false;

Q_SIGNALS:
    void checked_count_changed(int count);

public Q_SLOTS:
    void onBadgeDetailResDownloadFinished(QString path, int code, QString tag);

private:
    // The local file of the row's first picture (a video's cover), queued for download when it
    // is not there yet.
    QString mediaPath(const BadgeDetail &row);

    DownloadApi &mDownloads;
    QStringList mHeaders;
    // Pictures already asked for. data() runs at every paint: without this a missing or broken
    // picture would be queued again at every repaint. A picture that failed is asked for again
    // by the next model, when the history opens again.
    QSet<QString> mRequested;
};
