/*
 * Builds a menu whose entries are connected straight to its own signals. Two flags choose the text
 * and signal of the first two entries; the public slots store a flag and rebuild. Choosing an
 * entry changes no flag here, so its text turns only once a slot is called.
 */
#include "remote/traymenu.h"

#include "foundation/menualiasmap.h"
#include "foundation/scale.h"

TrayMenu::TrayMenu(QWidget *parent) : QMenu(parent)
{
    rebuild();
    // Set once: the sheet belongs to the menu, not to its entries, and so outlasts each rebuild.
    setStyleSheet(
        QStringLiteral("QMenu { background-color: rgb(89,87,87); border: 3px solid rgb(235,110,36); }"
                       "QMenu::item { font-family: 'Microsoft YaHei'; font-size: %1px; "
                       "color: rgb(225,225,225); border: 3px solid rgb(60,60,60); "
                       "background: rgb(89,87,87); padding: 16px 16px; margin: 2px 2px; }"
                       "QMenu::item:selected { background-color: rgb(235,110,36); }"
                       "QMenu::item:pressed { border: 1px solid rgb(60,60,61); "
                       "background: rgb(220,80,6); }")
            .arg(scaledFontPixelSize(15)));
}

void TrayMenu::setAllShown()
{
    mAllShown = true;
    rebuild();
}

void TrayMenu::setAllHidden()
{
    mAllShown = false;
    rebuild();
}

void TrayMenu::setShowTeam(bool show)
{
    mShowTeam = show;
    rebuild();
}

void TrayMenu::rebuild()
{
    // Deletes the entries this menu owns, so a pointer to one must not be kept across a rebuild.
    clear();
    if (mAllShown)
        addAction(tr("隐藏所有"), this, &TrayMenu::hide_all);
    else
        addAction(tr("显示所有"), this, &TrayMenu::show_all);
    if (mShowTeam)
        addAction(tr("隐藏小组积分"), this, &TrayMenu::hide_team);
    else
        addAction(tr("显示小组积分"), this, &TrayMenu::show_team);
    addAction(tr("二维码"), this, &TrayMenu::show_qrencode);
    addAction(tr("设置"), this, &TrayMenu::app_settings);
    // A school may have its own word for badges.
    addAction(MenuAliasMap::instance()->alias(QStringLiteral("小红花")), this, &TrayMenu::user_login);
    addAction(tr("退出"), this, &TrayMenu::app_exit);
}
