#include "activities/pickedstudentgrid.h"

#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/studentitem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

PickedStudentGrid::PickedStudentGrid(const FeatureServices &services, QWidget *page, QGridLayout *layout,
                                     int columns, QObject *parent)
    : QObject(parent), mServices(services), mPage(page), mLayout(layout), mColumns(columns)
{
}

QCheckBox *PickedStudentGrid::addSelectAllBox(QWidget *page, const QRect &designRect)
{
    auto *all = new QCheckBox(QStringLiteral("全选"), page);
    all->setObjectName(QStringLiteral("btnSelectAll"));
    all->setGeometry(scaledRect(designRect));
    all->setStyleSheet(
        QStringLiteral("QCheckBox { font-size: %1px; font-family: \"Microsoft YaHei\"; color: #333333; }"
                       "QCheckBox::indicator { width: %2px; height: %2px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/timages/ic_all_unchecked.png); }"
                       "QCheckBox::indicator:checked { image: url(:/timages/ic_checked.png); }")
            .arg(scaledFontPixelSize(18))
            .arg(scaledInt(24)));
    return all;
}

void PickedStudentGrid::setIds(const QList<int> &ids, const QList<int> &selected)
{
    mIds = ids;
    mSelectedIds = selected;
}

void PickedStudentGrid::rebuild(const QSize &maxTile)
{
    for (StudentItem *item : qAsConst(mItems)) {
        mLayout->removeWidget(item);
        item->disconnect(this);
        item->hide();
        item->deleteLater();
    }
    mItems.clear();

    int row = 0;
    int column = 0;
    for (const int sid : qAsConst(mIds)) {
        Student student;
        if (!mServices.studentData.findBySid(sid, student))
            student.sid = sid;
        auto *item = new StudentItem(student, false, nullptr);
        connect(item, &StudentItem::clicked, this, [this, sid] { Q_EMIT tile_clicked(sid); });
        mItems << item;
        item->setMultiSelectMode(true);
        item->setChecked(mSelectedIds.contains(sid));
        if (maxTile.isValid() && maxTile.height() < item->height())
            item->setFixedSize(maxTile);
        mLayout->addWidget(item, row, column, Qt::AlignCenter);
        if (++column >= mColumns) {
            column = 0;
            ++row;
        }
    }
    refreshControls(true);
}

void PickedStudentGrid::toggle(int sid)
{
    const int index = mIds.indexOf(sid);
    if (index < 0 || index >= mItems.size())
        return;
    StudentItem *item = mItems.at(index);
    item->setChecked(!item->isChecked());
    if (item->isChecked())
        mSelectedIds << sid;
    else
        mSelectedIds.removeAll(sid);
    refreshControls(true);
}

void PickedStudentGrid::selectAll(bool checked)
{
    for (StudentItem *item : qAsConst(mItems))
        item->setChecked(checked);
    mSelectedIds = checked ? mIds : QList<int>();
    // The box was clicked: it already shows what it stands for.
    refreshControls(false);
}

void PickedStudentGrid::refreshControls(bool allBox)
{
    // Against the picks there are: a roster with fewer students than the count asked for gave
    // fewer picks, and all of them are then "all".
    if (allBox) {
        if (auto *all = mPage->findChild<QCheckBox *>(QStringLiteral("btnSelectAll")))
            all->setChecked(mSelectedIds.size() >= mIds.size());
    }
    if (auto *button = mPage->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"))) {
        const QString word = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
        button->setText(QStringLiteral("颁发%1(%2)").arg(word).arg(mSelectedIds.size()));
        button->setEnabled(!mSelectedIds.isEmpty());
    }
}
