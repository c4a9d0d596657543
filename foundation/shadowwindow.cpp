#include "foundation/shadowwindow.h"

#include "platform/windowcontrol.h"

#include <QGraphicsDropShadowEffect>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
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
    if (isVisible())
        cutWithoutCompositor();
}

void ShadowWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    cutWithoutCompositor();
}

void ShadowWindow::cutWithoutCompositor()
{
    if (WindowControl::compositorRunning()) {
        // A compositor started since the last cut: the soft shadow shows again.
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // The shape is known, not rendered: the rounded panel and whatever else the window holds
    // outside it. (A picture taken from the widgets as the window grows shows the panel's old
    // place and size: the effect draws from a picture made before.)
    QPainterPath panel;
    panel.addRoundedRect(QRectF(mPanel->geometry()), kPanelRadius, kPanelRadius);
    QRegion shape(panel.toFillPolygon().toPolygon());
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != mPanel && child->isVisibleTo(this) && !child->isWindow())
            shape += child->geometry();
    }
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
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
