#include "quiz/labelfit.h"

#include <QFontMetrics>
#include <QLabel>

namespace LabelFit {

void setFittedText(QLabel *label, const QString &text, const QString &styleTemplate, int px)
{
    const int smallest = qMax(1, px * 6 / 10);
    int size = px;
    label->setStyleSheet(styleTemplate.arg(size));
    label->ensurePolished();
    QFont font = label->font();
    const int room = label->width() - 2;
    while (size > smallest) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
        --size;
    }
    if (size != px)
        label->setStyleSheet(styleTemplate.arg(size));
    label->setText(text);
}

} // namespace LabelFit
