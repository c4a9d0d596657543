#pragma once

#include <QColor>
#include <QWidget>

// The soft coloured dot of the floating button: its colour fading out to transparent from the
// centre to the widget's edge.
class RadialWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RadialWidget(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return mColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mColor{Qt::gray};
};
