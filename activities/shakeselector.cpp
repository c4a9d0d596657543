#include "activities/shakeselector.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/studentitem.h"
#include "station/r2208comunicator.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalMapper>
#include <QTimer>

namespace {

constexpr int kShakeContentWidth = 830;
constexpr int kShakeContentHeight = 510;

} // namespace

ShakeSelector::ShakeSelector(QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    mButtonStyle =
        QStringLiteral("QPushButton { border: none; border-radius: %1px; background-color: #00BA7C; "
                       "color: white; font-size: %2px; font-family: \"Microsoft YaHei\"; }"
                       "QPushButton:pressed { background-color: #00FF7C; }"
                       "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(18));

    mContent->resize(scaledSize(QSize(kShakeContentWidth, kShakeContentHeight)));
    resize(mContent->size());

    auto *bar = new RoundTitleBar(mContent);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(scaledRect(QRect(0, 0, kShakeContentWidth, 50)));
    bar->setTitle(QStringLiteral("摇一摇"));
    connect(bar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    mMapper = new QSignalMapper(this);
    connect(mMapper, &QSignalMapper::mappedInt, this, &ShakeSelector::onStudentMapped);
    buildPage();

    R2208Comunicator *station = R2208Comunicator::instance();
    connect(station, &R2208Comunicator::shake_report, this, &ShakeSelector::onShakeOne);
    connect(station, &R2208Comunicator::shake_finish, this, &ShakeSelector::onShakeFinish);
    mShakeStarted = station->startShake();
    if (!mShakeStarted) {
        // After the opener has shown the selector: the box then stands over it, and closing it
        // happens outside the opener's own call.
        QTimer::singleShot(0, this, &ShakeSelector::onStartNotSent);
    }
}

ShakeSelector::~ShakeSelector()
{
    if (mShakeStarted && !R2208Comunicator::instance()->endShake())
        qWarning() << "ShakeSelector: the shake end did not reach the station";
}

QString ShakeSelector::badgeWord() const
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

void ShakeSelector::buildPage()
{
    mPage = new QWidget(mContent);
    mPage->setObjectName(QStringLiteral("shakePage"));
    mPage->setGeometry(scaledRect(QRect(0, 50, kShakeContentWidth, 460)));

    auto *area = new TouchScrollArea(mPage);
    area->setObjectName(QStringLiteral("shakeArea"));
    area->setGeometry(scaledRect(QRect(0, 0, kShakeContentWidth, 390)));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setStyleSheet(
        QStringLiteral(
            "QScrollArea { background: transparent; border: none; }"
            "QScrollBar:vertical { width: %1px; background: rgba(240, 240, 240, 127); border: none; }"
            "QScrollBar::handle:vertical { background: rgba(136, 179, 255, 255); min-height: %1px; "
            "border-radius: %2px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
            .arg(scaledInt(10))
            .arg(scaledInt(5)));
    auto *inner = new QWidget(area);
    inner->setObjectName(QStringLiteral("shakeGrid"));
    auto *layout = new QGridLayout(inner);
    layout->setObjectName(QStringLiteral("studentResultLayout"));
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    area->setWidget(inner);

    auto *line = new QLabel(mPage);
    line->setObjectName(QStringLiteral("separator"));
    line->setStyleSheet(QStringLiteral("background-color: #cccccc;"));
    line->setGeometry(0, scaledInt(390), scaledInt(kShakeContentWidth), 1);

    auto *all = new QCheckBox(QStringLiteral("全选"), mPage);
    all->setObjectName(QStringLiteral("btnSelectAll"));
    all->setGeometry(scaledRect(QRect(30, 405, 100, 40)));
    all->setStyleSheet(
        QStringLiteral("QCheckBox { font-size: %1px; font-family: \"Microsoft YaHei\"; color: #333333; }"
                       "QCheckBox::indicator { width: %2px; height: %2px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/timages/ic_all_unchecked.png); }"
                       "QCheckBox::indicator:checked { image: url(:/timages/ic_checked.png); }")
            .arg(scaledFontPixelSize(18))
            .arg(scaledInt(24)));
    connect(all, &QCheckBox::clicked, this, &ShakeSelector::onSelectAllClicked);

    auto *issue = new QPushButton(QStringLiteral("颁发") + badgeWord(), mPage);
    issue->setObjectName(QStringLiteral("multi_btnBadgeIssue"));
    issue->setStyleSheet(mButtonStyle);
    issue->setCursor(Qt::PointingHandCursor);
    issue->setGeometry(scaledInt(680) / 2, scaledInt(405), scaledInt(150), scaledInt(40));
    connect(issue, &QPushButton::clicked, this, &ShakeSelector::onSelectStudentBadgeIssue);
}

void ShakeSelector::onStartNotSent()
{
    QPointer<ShakeSelector> self(this);
    AutoTimeoutMessageBox::information(this, QStringLiteral("提示"),
                                       QStringLiteral("数据基站连接已断开，正在重试，请稍候"),
                                       QMessageBox::Ok);
    if (self)
        close();
}

void ShakeSelector::onShakeOne(const QString &mac, const QString &result)
{
    qDebug().noquote() << QStringLiteral("onShakeOne ") + mac + QLatin1Char(' ') + result;
    // The roster keeps card addresses in upper case; a station may report them in lower case.
    const int sid = StudentData::instance()->sidByMac(mac.toUpper());
    if (sid == -1)
        return;
    if (result == QLatin1String("confirm")) {
        if (mShakenIds.contains(sid))
            return;
        mSelectedIds << sid;
        mShakenIds << sid;
        rebuildGrid();
    } else if (result == QLatin1String("cancel")) {
        if (!mShakenIds.contains(sid))
            return;
        qDebug() << "remove";
        mSelectedIds.removeAll(sid);
        mShakenIds.removeAll(sid);
        rebuildGrid();
    }
}

void ShakeSelector::onShakeFinish(int code, const QString &error)
{
    // The window alone decides when the shake period ends; the grid stays as it is.
    Q_UNUSED(code)
    Q_UNUSED(error)
}

void ShakeSelector::rebuildGrid()
{
    auto *inner = mPage->findChild<QWidget *>(QStringLiteral("shakeGrid"));
    auto *layout = qobject_cast<QGridLayout *>(inner->layout());
    for (StudentItem *item : qAsConst(mResultItems)) {
        layout->removeWidget(item);
        mMapper->removeMappings(item);
        item->hide();
        item->deleteLater();
    }
    mResultItems.clear();

    int row = 0;
    int column = 0;
    for (const int sid : qAsConst(mShakenIds)) {
        Student student;
        if (!StudentData::instance()->findBySid(sid, student))
            student.sid = sid;
        auto *item = new StudentItem(student, false, nullptr);
        connect(item, &StudentItem::clicked, mMapper, qOverload<>(&QSignalMapper::map));
        mMapper->setMapping(item, sid);
        mResultItems << item;
        item->setMultiSelectMode(true);
        item->setChecked(mSelectedIds.contains(sid));
        layout->addWidget(item, row, column, Qt::AlignCenter);
        if (++column >= kColumns) {
            column = 0;
            ++row;
        }
    }
    if (auto *all = mPage->findChild<QCheckBox *>(QStringLiteral("btnSelectAll")))
        all->setChecked(mResultItems.size() == mSelectedIds.size());
    refreshIssueButton();
}

void ShakeSelector::refreshIssueButton()
{
    if (auto *button = mPage->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"))) {
        button->setText(QStringLiteral("颁发%1(%2)").arg(badgeWord()).arg(mSelectedIds.size()));
        button->setEnabled(!mSelectedIds.isEmpty());
    }
}

void ShakeSelector::onStudentMapped(int sid)
{
    const int index = mShakenIds.indexOf(sid);
    if (index < 0 || index >= mResultItems.size())
        return;
    StudentItem *item = mResultItems.at(index);
    item->setChecked(!item->isChecked());
    if (item->isChecked())
        mSelectedIds << sid;
    else
        mSelectedIds.removeAll(sid);
    if (auto *all = mPage->findChild<QCheckBox *>(QStringLiteral("btnSelectAll")))
        all->setChecked(mSelectedIds.size() >= mShakenIds.size());
    refreshIssueButton();
}

void ShakeSelector::onSelectAllClicked(bool checked)
{
    for (StudentItem *item : qAsConst(mResultItems))
        item->setChecked(checked);
    mSelectedIds = checked ? mShakenIds : QList<int>();
    refreshIssueButton();
}

void ShakeSelector::onSelectStudentBadgeIssue()
{
    if (mSelectedIds.isEmpty())
        return;
    Q_EMIT students_selected(mSelectedIds);
    close();
}
