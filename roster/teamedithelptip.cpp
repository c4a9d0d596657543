/*
 * Fills an overlay, deleted when it closes, with three numbered hints, each a pair of heading and
 * explanation laid out by fillHelpTipContent().
 */
#include "roster/teamedithelptip.h"

#include "roster/helptipcontent.h"

TeamEditHelpTip::TeamEditHelpTip(QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    fillHelpTipContent(
        mContent, QSize(680, 440),
        {{QStringLiteral("1.调整座位:"), QStringLiteral("拖动学生到其他位置即可将两个学生的位置互换；")},
         {QStringLiteral("2.编辑小组名称:"), QStringLiteral("点击每组下方【小组名称】区域进行编辑；")},
         {QStringLiteral("3.调整小组位置:"), QStringLiteral("长按每组下方【小组名称】区域进行拖动；")}});
}
