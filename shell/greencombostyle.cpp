#include "shell/greencombostyle.h"

#include "foundation/scale.h"

#include <QComboBox>
#include <QListView>
#include <QStyledItemDelegate>

namespace {

// The list that drops down. It is set on the list itself: a box whose window carries a style sheet
// of its own (the login window's panel, the school dialog) would not pass its rules on to the
// pop-up.
QString greenComboListStyle()
{
    return QStringLiteral(
               "QAbstractItemView { background-color:white; color:#333333; border:1px solid #CCCCCC;"
               " border-radius:0px; font-family:Microsoft YaHei; font-size:%1px; outline:0px; }"
               "QAbstractItemView::item { min-height:%2px; }"
               "QAbstractItemView::item:selected { background-color:#00BA7C; color:white; }"
               "QScrollBar:vertical { width:10px; background:rgb(89,89,89); border-radius:0px; }"
               "QScrollBar::handle:vertical { background:rgb(232,232,232); min-height:20px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0px; }")
        .arg(scaledFontPixelSize(18))
        .arg(scaledInt(40));
}

} // namespace

QString greenComboBoxStyle()
{
    return QStringLiteral(
               "QComboBox { background-color:#00BA7C; color:white; border:none; border-radius:10px;"
               " padding-left:%1px; font-family:Microsoft YaHei; font-size:%2px; }"
               "QComboBox::drop-down { subcontrol-origin:padding; subcontrol-position:top right;"
               " width:%3px; border-left:1px solid darkgray;"
               " border-top-right-radius:10px; border-bottom-right-radius:10px; }"
               "QComboBox::down-arrow { image:url(:/images/arrow_down.png); width:%4px; height:%4px; }")
        .arg(scaledInt(10))
        .arg(scaledFontPixelSize(18))
        .arg(scaledInt(30))
        .arg(scaledInt(20));
}

void applyGreenComboBoxStyle(QComboBox *box)
{
    auto *list = new QListView(box);
    box->setView(list);
    // The box's own delegate ignores the style sheet's item rules.
    box->setItemDelegate(new QStyledItemDelegate(box));
    box->setStyleSheet(greenComboBoxStyle());
    list->setStyleSheet(greenComboListStyle());
}
