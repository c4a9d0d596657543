#include "foundation/labelfit.h"

#include <QFontMetrics>
#include <QLabel>

namespace LabelFit {

int fittedPixelSize(const QFont &font, const QString &text, const QSize &box, int px)
{
    const int smallest = qMax(1, px * 6 / 10);
    QFont f = font;
    int size = px;
    for (; size > smallest; --size) {
        f.setPixelSize(size);
        const QFontMetrics metrics(f);
        // The line box centred in the box; the ink sits at the baseline within it.
        const int baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
        const QRect ink = metrics.tightBoundingRect(text);
        const bool fitsHeight = baseline + ink.top() >= 0 && baseline + ink.bottom() < box.height();
        if (metrics.horizontalAdvance(text) <= box.width() && fitsHeight)
            break;
    }
    return size;
}

void setFittedText(QLabel *label, const QString &text, const QString &styleTemplate, int px, int room)
{
    label->setStyleSheet(styleTemplate.arg(px));
    label->ensurePolished();
    const QSize box(room >= 0 ? room : label->width() - 2, label->height());
    const int size = fittedPixelSize(label->font(), text, box, px);
    if (size != px)
        label->setStyleSheet(styleTemplate.arg(size));
    label->ensurePolished();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace LabelFit
