#pragma once

#include "cloud/badgedetailmedia.h"
#include "foundation/tappable.h"

#include <QWidget>

class ILabel;

// One thumbnail of the badge resource viewer: the resource's picture (a video's cover, with the
// play mark over it), a green frame when it is the one on show, and a tap.
class BadgeDetailResItem : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    BadgeDetailResItem(const BadgeDetailMedia &resource, int width, int height, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return mIsSelected; }
    // Shows the picture of path, or the default thumbnail when it cannot be loaded.
    void setThumbnail(const QString &path);

    ILabel *thumbLabel() const { return mThumbLabel; }
    QWidget *selectedFrame() const { return mSelectedFrame; }

    static QString defaultThumbnail();
    static QString playMark();

Q_SIGNALS:
    void clicked();

private:
    ILabel *mThumbLabel = nullptr;
    QWidget *mSelectedFrame = nullptr;
    bool mIsSelected = false;
};
