/*
 * Declares a colour swatch that can be triggered by the mouse or through the Tappable interface,
 * both ending in clicked().
 */
#pragma once

#include "foundation/tappable.h"

#include <QColor>
#include <QWidget>

// A button showing a pen colour as a square outlined in white.
class ColorPreviewButton : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    // Emits at once and leaves mPressed alone, so no press has to come first.
    void tap() override { Q_EMIT clicked(); }
    ColorPreviewButton(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return mColor; }

Q_SIGNALS:
    void clicked();

public Q_SLOTS:
    void setColor(QColor color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mColor;
    bool mPressed = false;
};
