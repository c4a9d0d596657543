#include "foundation/shadowwindow.h"

#include "foundation/compositorshape.h"
#include "platform/windowcontrol.h"

#include <QGraphicsDropShadowEffect>
#include <QTimer>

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

    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("keepStaysOnTopTimer"));
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &ShadowWindow::onTimeroutForKeepStaysOnTop);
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

void ShadowWindow::startStaysOnTop()
{
    if (auto *timer = findChild<QTimer *>(QStringLiteral("keepStaysOnTopTimer"), Qt::FindDirectChildrenOnly))
        timer->start();
}

void ShadowWindow::stopStaysOnTop()
{
    if (auto *timer = findChild<QTimer *>(QStringLiteral("keepStaysOnTopTimer"), Qt::FindDirectChildrenOnly))
        timer->stop();
}

void ShadowWindow::onTimeroutForKeepStaysOnTop()
{
    // Only a window that is up has a place in the stack; winId() would create one otherwise.
    if (isVisible())
        WindowControl::keepOnTop(quint32(winId()));
}
