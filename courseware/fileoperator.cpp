#include "courseware/fileoperator.h"

#include "foundation/datadir.h"

#include <QFileInfo>

FileOperator::FileOperator(const QString &path, QObject *parent) : QObject(parent), mPath(path) {}

FileOperator::~FileOperator() = default;

QString FileOperator::fileName() const
{
    return QFileInfo(mPath).fileName();
}

QString FileOperator::copiesFolder()
{
    return DataDir::instance()->path + QStringLiteral("/opened");
}

QString FileOperator::checkedCopy(const QString &path, const PrivateCopy::Check &check, QString *why)
{
    return PrivateCopy::checked(path, copiesFolder(), check, why);
}

bool FileOperator::play()
{
    return true;
}

bool FileOperator::close()
{
    return true;
}

void FileOperator::page_down() {}

void FileOperator::page_up() {}

void FileOperator::goto_page(int page)
{
    Q_UNUSED(page)
}

void FileOperator::zoom_in() {}

void FileOperator::zoom_out() {}

void FileOperator::resume() {}

void FileOperator::pause() {}

void FileOperator::volume_up() {}

void FileOperator::volume_down() {}

void FileOperator::fast_forward() {}

void FileOperator::fast_backward() {}
