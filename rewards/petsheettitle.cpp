/*
 * Makes the captions and the end of a sheet's title row. A caller puts its captions from label()
 * into a row of its own, then calls finish(), which appends the close button and hands the row to
 * the sheet's layout. Call it before adding the sheet's content, since the row and the line go to
 * the layout's current end.
 */
#include "rewards/petsheettitle.h"

#include "foundation/keyboarduse.h"
#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace PetSheetTitle {

QLabel *label(const QString &text, const char *colour)
{
    auto *label = new QLabel(text);
    // Student names among the titles: shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font: %2px Microsoft Yahei;")
                             .arg(QLatin1String(colour))
                             .arg(scaledFontPixelSize(24)));
    label->setFixedHeight(scaledInt(66));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void finish(QWidget *sheet, QHBoxLayout *titleRow, QVBoxLayout *layout)
{
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("btnClose"));
    KeyboardUse::markCancel(close);
    close->setIcon(QIcon(QStringLiteral(":/pet/images/pet_close.png")));
    close->setIconSize(QSize(scaledInt(22), scaledInt(22)));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // This calls close() on the sheet, so whether the sheet is also deleted depends on its own
    // WA_DeleteOnClose.
    QObject::connect(close, &QToolButton::clicked, sheet, &QWidget::close);
    titleRow->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(titleRow);

    auto *separator = new QWidget;
    separator->setStyleSheet(QStringLiteral("background-color: #40808080"));
    // One pixel, not scaled, so the line stays thin at every scale.
    separator->setFixedHeight(1);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(separator);
}

} // namespace PetSheetTitle
