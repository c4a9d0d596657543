/*
 * Fits a text to one line of a label, keeping the whole text apart from the shown one.
 * setFullText(), a resize and a font or style change all end in refit(), which cuts mFullText
 * afresh, so a widened label regains its text. setElidedPlainText() does the same once for an
 * ordinary QLabel and does not follow later resizes.
 */
#include "foundation/elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget *parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    mFullText = text;
    refit();
}

QString ElidedLabel::elided(const QString &text, const QFontMetrics &metrics, int width)
{
    // Line breaks would make a second line the label has no room for.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    return metrics.elidedText(line, Qt::ElideRight, width);
}

QSize ElidedLabel::sizeHint() const
{
    const QSize shown = QLabel::sizeHint();
    // Measured from mFullText, because a hint based on the cut text would keep the label narrow.
    // What QLabel adds around its text is kept: a hint of 60 for 50 pixels of shown text leaves
    // 10, so a whole text of 200 asks for 210.
    const int whole =
        fontMetrics().horizontalAdvance(QString(mFullText).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    const int extra = shown.width() - fontMetrics().horizontalAdvance(text());
    return QSize(qMax(shown.width(), whole + extra), shown.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return QSize(qMin(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3), hint.height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

void ElidedLabel::refit()
{
    const int room = contentsRect().width() - 2 * margin() - qMax(0, indent());
    const QString shown = elided(mFullText, fontMetrics(), room);
    if (shown != text())
        setText(shown);
    setToolTip(shown == mFullText ? QString() : mFullText);
}

void setElidedPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    // Applies the style sheet's font now, as the metrics below would otherwise measure with the
    // earlier one.
    label->ensurePolished();
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    const QString shown = ElidedLabel::elided(text, label->fontMetrics(), room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}
