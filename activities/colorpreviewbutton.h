#pragma once

#include <QColor>
#include <QWidget>

// A button showing a pen colour as a square outlined in white.
class ColorPreviewButton : public QWidget
{
    Q_OBJECT
public:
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
