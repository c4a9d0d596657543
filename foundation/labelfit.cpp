#include "foundation/labelfit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace LabelFit {

bool fits(const QFont &font, const QString &text, const QSize &box, Qt::Alignment vertical)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetrics metrics(font);
    // The block of line boxes at the top of the box or centred in it; each line's ink sits at its
    // baseline.
    const int blockHeight = lines.size() * metrics.lineSpacing() - metrics.leading();
    const int top = (vertical & Qt::AlignTop) ? 0 : (box.height() - blockHeight) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        if (metrics.horizontalAdvance(lines.at(i)) > box.width())
            return false;
        const QRect ink = metrics.tightBoundingRect(lines.at(i));
        const int baseline = top + i * metrics.lineSpacing() + metrics.ascent();
        if (!ink.isEmpty() && (baseline + ink.top() < 0 || baseline + ink.bottom() >= box.height()))
            return false;
    }
    return true;
}

int fittedPixelSize(const QFont &font, const QString &text, const QSize &box, int px, Qt::Alignment vertical)
{
    const int smallest = qMax(1, px * 6 / 10);
    QFont f = font;
    int size = px;
    for (; size > smallest; --size) {
        f.setPixelSize(size);
        if (fits(f, text, box, vertical))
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

void fitToLabel(QLabel *label, const QString &text, const QString &style)
{
    label->setStyleSheet(style);
    label->ensurePolished();
    setFittedText(label, text, style + QStringLiteral(" font-size: %1px;"), QFontInfo(label->font()).pixelSize());
}

} // namespace LabelFit
