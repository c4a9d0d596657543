#include "remote/peernotice.h"

#include "foundation/autotimeoutmessagebox.h"

PeerNotice::PeerNotice(QMessageBox::Icon icon, const QString &title, int seconds, bool modal)
    : mIcon(icon), mTitle(title), mSeconds(seconds), mModal(modal)
{
}

PeerNotice::~PeerNotice()
{
    delete mBox;
}

void PeerNotice::show(const QString &text)
{
    if (mBox) {
        if (auto *timed = qobject_cast<AutoTimeoutMessageBox *>(mBox))
            timed->setMessage(text, mSeconds);
        else
            mBox->setText(text);
        mBox->raise();
        return;
    }
    if (mSeconds > 0)
        mBox = new AutoTimeoutMessageBox(mSeconds, mIcon, mTitle, text, AutoTimeoutMessageBox::defaultTail(),
                                         QMessageBox::Ok, nullptr, AutoTimeoutMessageBox::defaultFlags());
    else
        mBox = new QMessageBox(mIcon, mTitle, text, QMessageBox::Ok, nullptr,
                               AutoTimeoutMessageBox::defaultFlags());
    mBox->setAttribute(Qt::WA_DeleteOnClose);
    mBox->setWindowModality(mModal ? Qt::ApplicationModal : Qt::NonModal);
    mBox->show();
}
