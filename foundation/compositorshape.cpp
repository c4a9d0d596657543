#include "foundation/compositorshape.h"

#include "platform/windowcontrol.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>

namespace CompositorShape {

void cutToPainted(QWidget *window)
{
    if (!window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground) || window->size().isEmpty())
        return;
    if (WindowControl::compositorRunning()) {
        // A compositor started since the last cut: the window's soft edges show again.
        if (!window->mask().isEmpty())
            window->clearMask();
        return;
    }
    QImage painted(window->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    window->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion region(QBitmap::fromImage(painted.createAlphaMask(Qt::ThresholdAlphaDither)));
    // Nothing painted yet: an empty mask would be none, the whole window black.
    window->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

} // namespace CompositorShape
