#pragma once

#include "foundation/tappable.h"

#include <QWidget>

class ILabel;
class QLabel;

// One kind of the badge history's list on the left ("全部", "代理人颁发" ...): its text on a
// tappable strip that turns light green with a green bar at its right edge while it is the kind
// shown. The history window decides which item is highlighted.
class TypeItem : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    // width and height in pixels; the item keeps that size.
    TypeItem(const QString &text, int width, int height, QWidget *parent);

    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted);
    QString text() const;

Q_SIGNALS:
    void clicked();

private:
    bool mHighlighted = false;
    ILabel *mBackground = nullptr;
    ILabel *mText = nullptr;
    QLabel *mMarker = nullptr;
};
