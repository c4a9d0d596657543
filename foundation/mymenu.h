#pragma once

#include <QPainterPath>
#include <QWidget>

// A pop-up bubble with a pointer arrow and a soft shadow around a caller's widget. Set the
// arrow, then the content, then size the menu, move it beside its anchor and show it.
class MyMenu : public QWidget
{
    Q_OBJECT
public:
    // 0: the arrow on the top edge points up, the bubble hangs below its anchor.
    // 1: the arrow on the bottom edge points down, the bubble stands above its anchor.
    enum ArrowDirection { ArrowUp = 0, ArrowDown = 1 };

    explicit MyMenu(QWidget *parent = nullptr);

    // x of the arrow's left corner.
    void setArrowPosition(int x);
    void setArrowSize(int width, int height);
    void setArrowDirection(int direction);
    void setContentWidget(QWidget *widget);

    int arrowPosition() const { return mArrowPosition; }
    int arrowWidth() const { return mArrowWidth; }
    int arrowHeight() const { return mArrowHeight; }
    int arrowDirection() const { return mArrowDirection; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Without a compositing manager the shadow would show black: the menu is cut to its bubble.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The bubble and its arrow, as painted.
    QPainterPath bubble() const;

    int mArrowPosition = 50;
    int mArrowWidth = 15;
    int mArrowHeight = 10;
    int mArrowDirection = ArrowUp;
};
