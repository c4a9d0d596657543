/*
 * Shrinks a label's text until it fits its box, and cuts it with an ellipsis where shrinking
 * leaves it too wide. fitToLabel takes the starting size from the label's styled font and hands
 * over to setFittedText, which has fittedPixelSize try sizes downwards, each measured by fits. The
 * size reaches the label through its style sheet, so the style is applied and polished before the
 * font is read.
 */
#include "foundation/labelfit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <QVector>
#include <QtMath>

namespace LabelFit {

bool fits(const QFont &font, const QString &text, const QSize &box, Qt::Alignment vertical)
{
    const QFontMetrics metrics(font);
    // Laid out as a label draws it: each line as tall as the tallest font in it (a Chinese
    // fallback font's line is taller than the metrics of the font asked for).
    QString shown = text;
    // QTextLayout breaks at a line separator, not at a newline character.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QStringList lines;
    QVector<qreal> baselines;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Wide enough that lines end only at the separators, not by wrapping.
        line.setLineWidth(1e6);
        if (!lines.isEmpty())
            height += metrics.leading();
        line.setPosition(QPointF(0, height));
        lines << shown.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        baselines << height + line.ascent();
        height += line.height();
    }
    layout.endLayout();
    // The block at the top of the box or centred in it; each line's ink sits at its baseline.
    const int top = (vertical & Qt::AlignTop) ? 0 : (box.height() - qCeil(height)) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        if (metrics.horizontalAdvance(lines.at(i)) > box.width())
            return false;
        const QRect ink = metrics.tightBoundingRect(lines.at(i));
        const int baseline = top + qRound(baselines.at(i));
        // In a box 20 high the rows are 0 to 19, so ink reaching row 20 is refused.
        if (!ink.isEmpty() && (baseline + ink.top() < 0 || baseline + ink.bottom() >= box.height()))
            return false;
    }
    return true;
}

// The floor of six tenths is returned untested: for px 20, sizes 20 to 13 are measured, and 12 is
// the answer when none fits.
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
    // Appended last, this size overrides one in the style, whose last declaration must end with a
    // semicolon.
    setFittedText(label, text, style + QStringLiteral(" font-size: %1px;"),
                  QFontInfo(label->font()).pixelSize());
}

} // namespace LabelFit
