/*
 * Passes the work on to a GroupEditor, which holds the desks; the page itself stores no layout.
 * setDeskLayout or setTemplateGroup shapes the arrangement, and createSeatGroup then takes a team
 * from whatever the editor holds at that moment.
 */
#include "roster/teamseateditpage.h"

#include "foundation/scale.h"
#include "roster/groupeditor.h"

#include <QHBoxLayout>
#include <QLabel>

TeamSeatEditPage::TeamSeatEditPage(int width, int height, QWidget *parent) : QWidget(parent)
{
    resize(width, height);
    mEditor = new GroupEditor(this);
    mEditor->setGeometry(0, 0, width, height - scaledInt(70));

    // Sits in the bottom strip of 70 that the editor leaves free.
    auto *hint = new QWidget(this);
    hint->setGeometry(width / 2 - scaledInt(200), height - scaledInt(60), scaledInt(400), scaledInt(50));
    auto *layout = new QHBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *icon = new QLabel(hint);
    icon->setPixmap(QPixmap(QStringLiteral(":/timages/ic_note.png")));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("您可以拖动座椅以调整单个小组布局"), hint);
    text->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #999999;}").arg(scaledFontPixelSize(20)));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
}

SeatGroup *TeamSeatEditPage::createSeatGroup()
{
    return mEditor->templateGroup();
}

void TeamSeatEditPage::setDeskLayout(int deskStyle, int rows, int columns, int memberCount)
{
    // With style 0, 2 rows and 3 columns give 6 desks and memberCount is ignored; with another
    // style rows and columns are ignored, and a memberCount of 5 gives 5 desks.
    const bool grid = deskStyle == 0;
    mEditor->setDeskCount(grid ? rows * columns : memberCount);
    mEditor->setArrangement(grid, grid ? columns : memberCount);
}

void TeamSeatEditPage::setTemplateGroup(SeatGroup *group)
{
    mEditor->loadGroup(group);
}
