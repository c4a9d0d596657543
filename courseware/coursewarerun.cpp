#include "courseware/coursewarerun.h"

#include "platform/openablefile.h"
#include "platform/shellopen.h"

#include <QDebug>
#include <QThreadPool>

CourseWareRun::CourseWareRun(const QString &path) : mPath(path)
{
    setAutoDelete(true);
}

void CourseWareRun::run()
{
    qInfo().noquote() << QStringLiteral("open courseware ") + mPath;
    ShellOpen::openFile(mPath);
}

bool CourseWareRun::start(const QString &path)
{
    QString why;
    if (!OpenableFile::isOpenable(path, &why)) {
        qWarning().noquote() << QStringLiteral("courseware not opened (") + why + QStringLiteral("): ") +
                                    path;
        return false;
    }
    QThreadPool::globalInstance()->start(new CourseWareRun(path));
    return true;
}
