#pragma once

#include "foundation/tappable.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

// Base of the drawn item widgets (bars, cells, tiles). A press and release make a click only
// when the pointer did not travel; press and move pass on to the parent so that an enclosing
// drag-scrolled area scrolls while the finger is on an item. The base geometry is the rectangle
// the item was designed at, so a resized window can scale its items from it.
class IWidget : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    explicit IWidget(QWidget *parent = nullptr);

    void setBaseGeometry(int x, int y, int w, int h);
    QRect baseGeometry() const { return mBaseGeometry; }
    // Geometry = base geometry with x and width times sx, y and height times sy (truncated).
    // Subclasses scale their own contents and call this.
    virtual void scale(float sx, float sy);

Q_SIGNALS:
    void clicked();

protected:
    // Something listens to the tap: the item is a control, reached with Tab (a tap leaves the
    // focus where it was).
    void connectNotify(const QMetaMethod &signal) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QRect mBaseGeometry;
    QPoint mPressPoint; // global
    bool mMoved = false;
};
