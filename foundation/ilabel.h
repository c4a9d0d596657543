#pragma once

#include "foundation/tappable.h"

#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QRect>

// A label that reports a tap: the pointer may wander at most 5 px along either axis and the
// finger must lift within 200 ms. Press and move pass on to the parent, as with IWidget.
class ILabel : public QLabel, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    explicit ILabel(QWidget *parent = nullptr);

    void setBaseGeometry(int x, int y, int w, int h);
    void setBaseFont(const QFont &font);
    QRect baseGeometry() const { return mBaseGeometry; }
    QFont baseFont() const { return mBaseFont; }
    // Geometry as IWidget::scale; the font's point size becomes the base size times sx.
    void scale(float sx, float sy);

Q_SIGNALS:
    void clicked();

protected:
    // Something listens to the tap: the item is a control, reached with Tab (a tap leaves the
    // focus where it was).
    void connectNotify(const QMetaMethod &signal) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect mBaseGeometry;
    QFont mBaseFont;
    QPoint mPressPoint; // global
    bool mMoved = false;
};
