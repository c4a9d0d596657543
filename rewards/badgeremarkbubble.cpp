/*
 * Opens a bubble sized to its text: open measures title and remark as plain text on a scratch
 * image, builds a menu around a label that shows the same words as rich text, and places it by the
 * cell's screen position. Nothing is kept between calls.
 */
#include "rewards/badgeremarkbubble.h"

#include "foundation/mymenu.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

void BadgeRemarkBubble::open(QWidget *parent, const QWidget &viewport, const QRect &cell,
                             const QString &title, const QString &remark)
{
    const QString text = title + QStringLiteral("：") + remark;
    const int width = scaledInt(400);
    // The image is never shown; it only gives the painter something to measure on. The measuring
    // width leaves out the 10 pixel margin on either side of the label. A text that needs more
    // than the 200 pixels still reports its full height.
    QImage scratch(width, scaledInt(200), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    const QRect bound = painter.boundingRect(QRect(0, 0, width - scaledInt(20), scaledInt(200)),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.end();
    qInfo().nospace() << "boundRect: " << bound;

    auto *menu = new MyMenu(parent);
    menu->setObjectName(QStringLiteral("remarkMenu"));
    menu->setArrowSize(scaledInt(16), scaledInt(10));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("remarkContent"));
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(scaledInt(10), scaledInt(10), scaledInt(10), scaledInt(10));
    auto *label = new QLabel(content);
    label->setObjectName(QStringLiteral("labelRemark"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333; }")
                             .arg(scaledFontPixelSize(20)));
    label->setText(richText(title, remark));
    layout->addWidget(label);
    content->setFixedSize(width, bound.height() + scaledInt(20));
    menu->setContentWidget(content);
    // At scale 1 a text 56 high gives content of 400 by 76 and a menu of 430 by 116: the arrow
    // adds 10, the unscaled frame 30.
    menu->setFixedSize(width + 30, bound.height() + scaledInt(20) + scaledInt(10) + 30);

    const QPoint centre = viewport.mapToGlobal(cell.center());
    const QPoint bottomLeft = viewport.mapToGlobal(cell.bottomLeft());
    // The menu starts 15 pixels left of the cell, hence the 15 here; half the arrow's width is
    // taken off to centre it.
    menu->setArrowPosition(centre.x() + 15 - scaledInt(16) / 2 - bottomLeft.x());
    menu->move(bottomLeft.x() - 15, bottomLeft.y() - scaledInt(10));
    menu->show();
}

QString BadgeRemarkBubble::richText(const QString &title, const QString &remark)
{
    // Escaping has to come first, or the inserted <br> would itself be escaped.
    const auto escape = [](const QString &text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    return QStringLiteral("<font color=#000000 style='bold'>%1</font>：%2")
        .arg(escape(title), escape(remark));
}
