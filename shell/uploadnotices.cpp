#include "shell/uploadnotices.h"

#include "cloud/resultuploadline.h"
#include "foundation/autotimeoutmessagebox.h"

void UploadNotices::follow(ResultUploadLine &line)
{
    if (!line.findChild<UploadNotices *>(QString(), Qt::FindDirectChildrenOnly))
        new UploadNotices(line);
}

UploadNotices::UploadNotices(ResultUploadLine &line) : QObject(&line)
{
    connect(&line, &ResultUploadLine::notice, this, &UploadNotices::show, Qt::QueuedConnection);
}

void UploadNotices::show(const QString &title, const QString &text, bool staysUntilClosed)
{
    if (staysUntilClosed)
        AutoTimeoutMessageBox::warnUntilClosed(title, text);
    else
        AutoTimeoutMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}
