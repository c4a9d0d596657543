#include "cloud/courseware.h"

#include <QDebug>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace CourseWareClick {

// Clicks on one node closer together than this count as one.
constexpr qint64 kDebounceMs = 2000;

CourseWare::FileOpener &opener()
{
    static CourseWare::FileOpener fileOpener;
    return fileOpener;
}

// Modal but not waited for: a nested event loop inside the tree's click could let the browser be
// closed and deleted (its inactivity timer keeps running) while the tree is still in its own
// mouse handler.
void showTip(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

} // namespace CourseWareClick

CourseWare::CourseWare(QObject *parent) : QObject(parent)
{
    qInfo().noquote().nospace() << "courseware init with size=" << mChildren.size();
}

CourseWare::~CourseWare()
{
    while (!mChildren.isEmpty())
        delete mChildren.takeFirst();
}

CourseWare *CourseWare::childByName(const QString &name) const
{
    for (CourseWare *child : mChildren) {
        if (child->mName == name)
            return child;
    }
    return nullptr;
}

CourseWare *CourseWare::prependNewChild()
{
    return newChild(true);
}

CourseWare *CourseWare::appendNewChild()
{
    return newChild(false);
}

CourseWare *CourseWare::newChild(bool atFront)
{
    auto *child = new CourseWare;
    if (atFront)
        mChildren.prepend(child);
    else
        mChildren.append(child);
    qInfo().nospace() << "create new cw=" << child;
    return child;
}

QString CourseWare::suffix() const
{
    const int dot = mName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : mName.mid(dot).toLower();
}

void CourseWare::setFileOpener(FileOpener opener)
{
    CourseWareClick::opener() = std::move(opener);
}

void CourseWare::onItemDoubleClick(QTreeWidgetItem *item)
{
    if (!item || item != mTreeItem)
        return;
    if (mClickTimer.isValid() && mClickTimer.elapsed() < CourseWareClick::kDebounceMs)
        return;
    mClickTimer.start();
    qInfo().noquote() << QStringLiteral("item ") + mName + QStringLiteral(" clicked");

    if (mUrl.isEmpty()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    if (suffix().isEmpty()) {
        CourseWareClick::showTip(tr("这个文件类型无法打开！"));
        return;
    }
    if (!mDownloaded) {
        CourseWareClick::showTip(tr("这个文件还没有下载完毕！"));
        return;
    }
    const FileOpener &open = CourseWareClick::opener();
    if (!open) {
        qWarning().noquote() << QStringLiteral("no courseware opener to open ") + mLocalPath;
        return;
    }
    if (!open(mLocalPath))
        CourseWareClick::showTip(tr("这个文件类型无法打开！"));
}
