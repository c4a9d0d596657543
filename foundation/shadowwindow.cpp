#include "foundation/shadowwindow.h"

#include "foundation/compositorshape.h"
#include "platform/windowcontrol.h"

#include <QGraphicsDropShadowEffect>
#include <QTimer>

namespace {
constexpr int kShadowMargin = 10;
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
        CompositorShape::cutToPainted(this);
}

void ShadowWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CompositorShape::cutToPainted(this);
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
