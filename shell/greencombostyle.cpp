#include "shell/greencombostyle.h"

#include "foundation/scale.h"

QString greenComboBoxStyle()
{
    return QStringLiteral(
               "QComboBox { background-color:#00BA7C; color:white; border:none; border-radius:10px;"
               " padding-left:%1px; font-family:Microsoft YaHei; font-size:%2px; }"
               "QComboBox::drop-down { subcontrol-origin:padding; subcontrol-position:top right;"
               " width:%3px; border-left:1px solid darkgray;"
               " border-top-right-radius:10px; border-bottom-right-radius:10px; }"
               "QComboBox::down-arrow { image:url(:/images/arrow_down.png); width:%4px; height:%4px; }"
               "QComboBox QAbstractItemView { background-color:white; color:#333333;"
               " selection-background-color:#00BA7C; selection-color:white; outline:0px; }"
               "QComboBox QAbstractItemView::item { min-height:%5px; }"
               "QScrollBar:vertical { width:10px; background:rgb(89,89,89); }"
               "QScrollBar::handle:vertical { background:rgb(232,232,232); min-height:20px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0px; }")
        .arg(scaledInt(10))
        .arg(scaledFontPixelSize(18))
        .arg(scaledInt(30))
        .arg(scaledInt(20))
        .arg(scaledInt(40));
}
