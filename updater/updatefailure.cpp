/*
 * Keeps the first cause of a failed update and turns error numbers into causes, and causes into
 * the text shown.
 */
#include "updater/updatefailure.h"

#include <cerrno>

void UpdateFailure::note(Cause cause)
{
    // The exchange stores the cause only while None is still there: after NoRoom, a later Other
    // changes nothing, even from another thread.
    int none = int(Cause::None);
    mCause.compare_exchange_strong(none, int(cause));
}

UpdateFailure::Cause UpdateFailure::ofError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cause::NoRoom;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::NotWritable;
    default:
        return Cause::Other;
    }
}

QString UpdateFailure::text(Cause cause)
{
    switch (cause) {
    case Cause::NoRoom:
        return QStringLiteral("磁盘空间不足");
    case Cause::NotWritable:
        return QStringLiteral("没有写入程序文件夹的权限");
    case Cause::Damaged:
        return QStringLiteral("升级文件已损坏");
    case Cause::None:
    case Cause::Other:
        break;
    }
    return QStringLiteral("原因见升级日志");
}
