#pragma once

#include <QWidget>

class QTimer;

// A frameless translucent window whose visible part is a white rounded panel with a soft
// shadow around it. Subclasses build on mPanel or hand a finished widget to setContentWidget.
class ShadowWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ShadowWindow(QWidget *parent = nullptr);

    // Makes the widget a child of the panel. No layout: the caller places it and sizes the
    // window to the widget plus 20 each way (the panel is inset by 10 on every side).
    void setContentWidget(QWidget *widget);
    QWidget *panel() const { return mPanel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

    QWidget *mPanel = nullptr;
};
