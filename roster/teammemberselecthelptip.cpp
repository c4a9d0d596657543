/*
 * Fills an overlay, deleted when it closes, with two numbered hints given as pairs of heading and
 * explanation.
 */
#include "roster/teammemberselecthelptip.h"

#include "roster/helptipcontent.h"

TeamMemberSelectHelpTip::TeamMemberSelectHelpTip(QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    fillHelpTipContent(
        mContent, QSize(680, 220),
        {{QStringLiteral("1.点击右侧学生"), QStringLiteral("即可按顺序选择小组成员；")},
         {QStringLiteral("2.点击左侧学生座位"), QStringLiteral("可设置组长、空位和重置设置")}});
}
