/*
 * Measures the sentence in the font its spans are drawn with, shortens the name to the room left,
 * and joins three escaped spans.
 */
#include "rewards/namesentence.h"

#include "foundation/elidedlabel.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

void NameSentence::show(QLabel *label, const QString &before, const QString &name, const QString &after,
                        int px, const QString &textColour, const QString &nameColour, int width)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(px);
    const QFontMetrics metrics(font);
    // With a width of 400 and words taking 150, the name gets 250.
    const QString shown =
        ElidedLabel::elided(name, metrics, width - metrics.horizontalAdvance(before + after));
    label->setToolTip(shown == name ? QString() : name);
    const QString text = QStringLiteral("font: %1px Microsoft Yahei;color:%2;").arg(px).arg(textColour);
    const QString named = QStringLiteral("font: %1px Microsoft Yahei;color:%2;").arg(px).arg(nameColour);
    // All five strings are filled in by one call, so a "%1" typed in a name is not replaced.
    label->setText(
        QStringLiteral("<span style=\"%1\">%3</span><span style=\"%2\">%4</span>"
                       "<span style=\"%1\">%5</span>")
            .arg(text, named, before.toHtmlEscaped(), shown.toHtmlEscaped(), after.toHtmlEscaped()));
}
