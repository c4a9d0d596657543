#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>


class FileDownload;
class QTreeWidgetItem;

// One node of the teacher's courseware tree: the root, a folder or a file. The cloud client's
// list parser builds the tree and its downloader keeps the download state; the browser shows it.
// A node with a non-empty mUrl is a file, any other node a folder. Every node but the root is
// created by its parent (through prependNewChild/appendNewChild), has no Qt parent and is owned
// through its parent's child list, so deleting a node deletes its whole subtree. GUI thread only.
class CourseWare : public QObject
{
    Q_OBJECT
public:
    explicit CourseWare(QObject *parent = nullptr);
    ~CourseWare() override;

    // The first child, in list order, whose name equals `name` exactly (case-sensitive).
    CourseWare *childByName(const QString &name) const;
    // A new empty node in front of the children (folders go first, most recent first).
    CourseWare *prependNewChild();
    // A new empty node after the children (files follow in list order).
    CourseWare *appendNewChild();

    // The lower-cased end of the name from its last dot, the dot included (".pptx"); empty when
    // the name has no dot.
    QString suffix() const;

    // Root: the teacher's user name or the "no courseware" text; folder: one path segment;
    // file: the file name.
    QString mName;
    // File: its folder path as the list gives it; empty for folders and the root.
    QString mDir;
    // File: its download address; empty for folders and the root.
    QString mUrl;
    // File: where the downloaded file lives; root: the teacher's courseware folder.
    QString mLocalPath;
    bool mDownloaded = false;
    bool mDownloading = false;
    // Owned, in display order.
    QList<CourseWare *> mChildren;
    // The browser's item showing this node, while one does; not owned.
    QTreeWidgetItem *mTreeItem = nullptr;
    // The running download of this file; kept by the cloud client.
    FileDownload *mReply = nullptr;
    // File: its size in bytes as the list gives it.
    qint64 mSize = 0;
    // When the browser last took a click on this node; invalid until then. Kept with the node, so
    // that a browser opened again at once does not take the same tap twice.
    QElapsedTimer mClickTimer;

private:
    CourseWare *newChild(bool atFront);
};
