/*
 * Builds the question and its two buttons on the panel inherited from the mask, and turns a click
 * into one boolean answer. Both click handlers close the widget first and emit afterwards. Closing
 * only schedules the deletion that WA_DeleteOnClose asks for, so the object still exists while the
 * answer is delivered, but whoever receives it must not keep the pointer.
 */
#include "rewards/badgecancelconfirmwidget.h"

#include "foundation/keyboarduse.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QPushButton>

BadgeCancelConfirmWidget::BadgeCancelConfirmWidget(int count, QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(mContent);
    label->setObjectName(QStringLiteral("labelConfirm"));
    label->setGeometry(scaledRect(QRect(5, 55, 660, 50)));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: #333333; font: %1px Microsoft Yahei;").arg(scaledFontPixelSize(24)));
    // The count goes in first and the alias last, so an alias holding something like "%1" is shown
    // as it is. A count of 3 gives "确定撤销选中的3项…吗？" with the alias in the gap.
    label->setText(QStringLiteral("确定撤销选中的%1项%2吗？")
                       .arg(count)
                       .arg(MenuAliasMap::instance()->alias(QStringLiteral("小红花"))));

    auto *cancel = new QPushButton(QStringLiteral("取消"), mContent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    KeyboardUse::markCancel(cancel);
    cancel->setGeometry(scaledRect(QRect(75, 160, 220, 50)));
    cancel->setFocusPolicy(Qt::TabFocus);
    // The radius of 25 is half the design height of 50, which makes the button's ends fully round.
    cancel->setStyleSheet(QStringLiteral("QPushButton { background-color: white; border: 2px solid #00BA7C; "
                                         "color: #00BA7C; border-radius: %1px; font-size: %2px; }"
                                         "QPushButton:pressed { background-color: #00FA7C; }")
                              .arg(scaledInt(25))
                              .arg(scaledFontPixelSize(18)));

    auto *confirm = new QPushButton(QStringLiteral("确定"), mContent);
    confirm->setObjectName(QStringLiteral("btnConfirm"));
    confirm->setGeometry(scaledRect(QRect(375, 160, 220, 50)));
    confirm->setFocusPolicy(Qt::TabFocus);
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #00BA7C; border: none; color: white; "
                       "border-radius: %1px; font-size: %2px; }"
                       "QPushButton:pressed { background-color: #00FA7C; }")
            .arg(scaledInt(25))
            .arg(scaledFontPixelSize(18)));

    connect(cancel, &QPushButton::clicked, this, &BadgeCancelConfirmWidget::onCancelClicked);
    connect(confirm, &QPushButton::clicked, this, &BadgeCancelConfirmWidget::onConfirmClicked);

    // With a panel 671 wide, the buttons at 75 to 295 and 375 to 595 leave nearly equal margins.
    mContent->resize(scaledSize(QSize(671, 272)));
    resize(mContent->size());
}

void BadgeCancelConfirmWidget::onCancelClicked()
{
    close();
    Q_EMIT confirm_result(false);
}

void BadgeCancelConfirmWidget::onConfirmClicked()
{
    close();
    Q_EMIT confirm_result(true);
}
