#include "courseware/coursewarerun.h"

#include "courseware/fileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/openedcopies.h"
#include "foundation/toastwidget.h"
#include "platform/openablefile.h"
#include "platform/shellopen.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThreadPool>

CourseWareRun::CourseWareRun(const QString &path) : mPath(path), mCopiesFolder(FileOperator::copiesFolder())
{
    setAutoDelete(true);
}

void CourseWareRun::run()
{
    qInfo().noquote() << QStringLiteral("open courseware ") + mPath;
    // A download may replace the file while the desktop starts its program: the desktop gets a
    // copy of its own, checked as it is handed on.
    QString why;
    // The program the desktop starts reads the copy for as long as it shows it: the copy stays
    // (shared by later opens of the unchanged file) until the file is replaced.
    const QString copy = OpenedCopies::acquire(mPath, mCopiesFolder, &OpenableFile::isOpenable, &why);
    if (copy.isEmpty()) {
        qWarning().noquote() << QStringLiteral("courseware not opened (%1): %2").arg(why, mPath);
    } else {
        const bool opened = ShellOpen::openFileAndWait(copy);
        // Kept either way: whatever the desktop started may still be reading it.
        OpenedCopies::release(copy, true);
        if (opened)
            return;
    }
    // The teacher clicked and nothing opened: said in a toast, on the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto *toast = new ToastWidget(cannotOpenText());
            toast->setObjectName(QStringLiteral("coursewareOpenFailedToast"));
            toast->showShort();
        },
        Qt::QueuedConnection);
}

QString CourseWareRun::cannotOpenText()
{
    return QStringLiteral("文件无法打开");
}

bool CourseWareRun::start(const QString &path)
{
    // A web page, under any name, is shown in the program's own confined viewer only: the
    // desktop's browser would run it with the teacher's files and the network at hand.
    if (OpenableFile::isPage(path)) {
        qInfo().noquote() << QStringLiteral("open courseware page ") + path;
        auto *viewer = HtmlViewer::forPage(path, nullptr);
        viewer->setObjectName(QStringLiteral("coursewarePage"));
        viewer->setWindowState(Qt::WindowMaximized);
        viewer->setWindowTitle(path);
        viewer->loadUrl(path);
        viewer->show();
        return true;
    }
    QString why;
    if (!OpenableFile::isOpenable(path, &why)) {
        qWarning().noquote() << QStringLiteral("courseware not opened (") + why + QStringLiteral("): ") +
                                    path;
        return false;
    }
    QThreadPool::globalInstance()->start(new CourseWareRun(path));
    return true;
}
