#pragma once

#include <QWidget>

// The panel's edge handle: a small tab at the right screen edge that stands for the hidden panel.
// A tap brings the panel back; a vertical drag moves where the panel is shown.
class TFloatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TFloatWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    // The handle was tapped (pressed and released without a drag).
    void show_main();
    // The handle was dropped at y.
    void pos_changed(int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int mPressOffsetY = 0;
    bool mMoved = false;
};
