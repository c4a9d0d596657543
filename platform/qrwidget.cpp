#include "platform/qrwidget.h"

#include <QDebug>
#include <QPainter>

#include <qrencode.h>

namespace {

// The blank border that readers need around a symbol, in modules. Less than the standard four:
// the widget sits on a white window that continues the border, and on a small screen every pixel
// left to the modules helps the camera.
constexpr int kQuietZone = 2;

} // namespace

QRWidget::QRWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QRWidget::setString(const QString &text)
{
    mText = text;
    mModuleCount = 0;
    mModules.clear();
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty()) {
        // Medium error correction: a code shown on a classroom screen and read by a phone camera
        // from a few steps away survives some glare, and the symbol stays small enough.
        QRcode *code = QRcode_encodeData(
            bytes.size(), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M);
        if (code) {
            mModuleCount = code->width;
            mModules.resize(mModuleCount * mModuleCount);
            for (int i = 0; i < mModules.size(); ++i)
                mModules[i] = (code->data[i] & 0x01) != 0;
            QRcode_free(code);
        } else {
            qWarning() << "qr code not encoded, text of" << bytes.size() << "bytes";
        }
    }
    update();
}

void QRWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (mModuleCount == 0)
        return;

    // Whole pixels per module keep the edges sharp for the camera; only a widget too small for
    // one pixel per module falls back to fractional modules.
    const int span = mModuleCount + 2 * kQuietZone;
    const int side = qMin(width(), height());
    const int unit = side / span;
    const qreal module = unit > 0 ? qreal(unit) : qreal(side) / span;
    const qreal symbol = module * mModuleCount;
    const QPointF origin((width() - symbol) / 2, (height() - symbol) / 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < mModuleCount; ++y) {
        for (int x = 0; x < mModuleCount; ++x) {
            if (mModules.at(y * mModuleCount + x))
                painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
}
