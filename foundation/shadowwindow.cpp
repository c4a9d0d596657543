#include "foundation/shadowwindow.h"

#include "foundation/compositorshape.h"

#include <QGraphicsDropShadowEffect>

namespace {
constexpr int kShadowMargin = 10;
// As the panel's style sheet rounds it.
constexpr int kPanelRadius = 10;
} // namespace

ShadowWindow::ShadowWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    mPanel = new QWidget(this);
    mPanel->setStyleSheet(QStringLiteral("background-color: white; border-radius:10px;"));
    auto *shadow = new QGraphicsDropShadowEffect(mPanel);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(10);
    mPanel->setGraphicsEffect(shadow);
    // Without a compositing manager the shadow and the corners would show black: the window is
    // cut to its panel by the panel's known shape. (A picture taken from the widgets as the
    // window grows shows the panel's old place and size: the effect draws from a picture made
    // before.)
    CompositorShape::keepCutToPanel(this, mPanel, kPanelRadius);
}

void ShadowWindow::setContentWidget(QWidget *widget)
{
    if (widget)
        widget->setParent(mPanel);
}

void ShadowWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mPanel->setGeometry(kShadowMargin, kShadowMargin, width() - 2 * kShadowMargin,
                        height() - 2 * kShadowMargin);
}

