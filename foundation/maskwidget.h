#pragma once

#include <QWidget>

// An overlay laid over a whole window: it darkens the window and shows a white content area in
// its middle; a release outside the content, or Escape, closes it. Subclasses build in mContent and size it;
// callers set the overlay's geometry to the window's rectangle and call showAnimation().
class MaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MaskWidget(QWidget *parent = nullptr);

    // Shifts the content from the centre; takes effect at the next resize.
    void setOffset(int x, int y);
    QWidget *content() const { return mContent; }

public Q_SLOTS:
    // Shows the overlay and fades the content in.
    void showAnimation();
    void onShowAnimationFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QWidget *mContent = nullptr;
    int mOffsetX = 0;
    int mOffsetY = 0;
};
