#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

// A box that a phone's request opens: one of its kind at a time, shown without waiting, so that a
// peer's requests, however many, never hold the GUI thread nor stack boxes. A request that comes
// while the box is up gives it the newer text. `seconds` 0: the box stays until answered.
class PeerNotice
{
public:
    PeerNotice(QMessageBox::Icon icon, const QString &title, int seconds, bool modal);
    ~PeerNotice();
    PeerNotice(const PeerNotice &) = delete;
    PeerNotice &operator=(const PeerNotice &) = delete;

    void show(const QString &text);
    QMessageBox *box() const { return mBox; }

private:
    const QMessageBox::Icon mIcon;
    const QString mTitle;
    const int mSeconds;
    const bool mModal;
    QPointer<QMessageBox> mBox;
};
