#include "foundation/storedfile.h"

#include "foundation/autotimeoutmessagebox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

StoredFile::StoredFile(const QString &path) : mFile(path) {}

StoredFile::~StoredFile()
{
    if (mFile.isOpen())
        mFile.cancelWriting();
}

bool StoredFile::fail(const QString &why)
{
    mFailed = true;
    mError = why;
    if (mFile.isOpen())
        mFile.cancelWriting();
    return false;
}

bool StoredFile::open()
{
    mFailed = false;
    mError.clear();
    // Unbuffered: a write that the disk refuses fails here, where its error is seen.
    if (!mFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(mFile.errorString());
    return true;
}

bool StoredFile::write(const QByteArray &bytes)
{
    if (mFailed || !mFile.isOpen())
        return false;
    if (mFile.write(bytes) != bytes.size())
        return fail(mFile.error() != QFileDevice::NoError ? mFile.errorString()
                                                          : QStringLiteral("only part of the data was written"));
    return true;
}

bool StoredFile::commit()
{
    if (mFailed || !mFile.isOpen())
        return false;
    if (!mFile.flush() || mFile.error() != QFileDevice::NoError)
        return fail(mFile.errorString());
    // The blocks of a delayed allocation may still be refused at the sync.
    const int fd = mFile.handle();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!mFile.commit()) {
        mFailed = true;
        mError = mFile.errorString();
        return false;
    }
    return true;
}

void StoredFile::cancel()
{
    if (mFile.isOpen())
        mFile.cancelWriting();
}

bool StoredFile::replace(const QString &path, const QByteArray &bytes, QString *error)
{
    StoredFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok) {
        qWarning().noquote() << QStringLiteral("file not written, the earlier one kept: ") + path + QStringLiteral(": ") +
                                    file.errorString();
        if (error)
            *error = file.errorString();
    }
    return ok;
}

void StoredFile::tellNotWritten(const QString &path, const QString &why)
{
    static QSet<QString> told;
    if (told.contains(path) || !QCoreApplication::instance())
        return;
    told.insert(path);
    const QString text = QStringLiteral("无法写入本机文件：%1（%2）。原有文件保持不变，请检查磁盘空间或数据存储路径。")
                             .arg(path, why);
    QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok);
    });
}
