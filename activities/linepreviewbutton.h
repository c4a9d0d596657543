#pragma once

#include "foundation/tappable.h"

#include <QColor>
#include <QWidget>

// A button showing a pen width as a short horizontal line in the pen colour.
class LinePreviewButton : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    LinePreviewButton(int width, const QColor &color, QWidget *parent = nullptr);

    int lineWidth() const { return mWidth; }
    QColor color() const { return mColor; }

Q_SIGNALS:
    void clicked();

public Q_SLOTS:
    void setColor(QColor color);
    void setWidth(int width);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int mWidth;
    QColor mColor;
    bool mPressed = false;
};
