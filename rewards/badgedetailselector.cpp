#include "rewards/badgedetailselector.h"

#include "cloud/badgeapi.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/modalquestion.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

BadgeDetailSelector::BadgeDetailSelector(BadgeApi &badges, const Badge &badge, const BadgeRes &res,
                                         QWidget *parent, bool inUsedList)
    : QWidget(parent), mBadges(badges), mBadge(badge), mRes(res),
      mChoice(res.bonuspoint, res.minBonuspoint, res.maxBonuspoint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    if (inUsedList)
        mSaveUsed->hide();
    qInfo().noquote().nospace() << "min: " << mChoice.minPoints() << " max: " << mChoice.maxPoints();
    refreshCount();
    refreshPoints();
    mTitle->setTextFormat(Qt::PlainText);
    mTitle->setText(mRes.title);
    mRemark->setPlainText(mRes.remark);
    // Connected once the reason's own remark is in: the save button starts as the caller said.
    connect(mRemark, &QPlainTextEdit::textChanged, this, &BadgeDetailSelector::onEditRemarkChanged);
    resize(scaledInt(870), scaledInt(220));
}

void BadgeDetailSelector::buildUi()
{
    // It lies on the darkened window below the picker's white panel and must be as white; a
    // sheet of its own, because the window's sheet would otherwise reach its plain children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: white;"));

    mCount = BadgeDetailControls::stepper(this, QStringLiteral("个数"), 40, QPoint(20, 20),
                                          QStringLiteral("Count"));
    mPoints = BadgeDetailControls::pointStepper(this, QRect(210, 20, 200, 40));

    mSaveUsed = BadgeDetailControls::button(
        this, QStringLiteral("btnSaveUsed"), QStringLiteral("保存至常用项"), QRect(430, 20, 150, 40),
        QStringLiteral("QPushButton { background-color: white; border: 1px solid #00BA7C; "
                       "border-radius: %1px; color: #00BA7C; font-size: %2px; }"
                       "QPushButton:pressed { background-color: #00FA7C; }")
            .arg(scaledInt(5))
            .arg(scaledFontPixelSize(18)));
    mIssue = BadgeDetailControls::answerButton(this, QStringLiteral("颁发"));

    // As wide as the remark box below it: a reason's title may run to a dozen characters.
    mTitle = new QLabel(this);
    mTitle->setObjectName(QStringLiteral("labelTitle"));
    mTitle->setGeometry(scaledRect(QRect(20, 80, 830, 40)));
    mTitle->setStyleSheet(QStringLiteral("color: #1c1c1c; font-size: %1px; background: transparent;")
                              .arg(scaledFontPixelSize(24)));

    mRemark = BadgeDetailControls::remarkEditor(this, 830);

    connect(mCount.sub, &QPushButton::clicked, this, &BadgeDetailSelector::onSubCount);
    connect(mCount.add, &QPushButton::clicked, this, &BadgeDetailSelector::onAddCount);
    connect(mPoints.sub, &QPushButton::clicked, this, &BadgeDetailSelector::onSubPoint);
    connect(mPoints.add, &QPushButton::clicked, this, &BadgeDetailSelector::onAddPoint);
    connect(mSaveUsed, &QPushButton::clicked, this, &BadgeDetailSelector::onSaveUsedClicked);
    connect(mIssue, &QPushButton::clicked, this, &BadgeDetailSelector::onIssueClicked);
}

QString BadgeDetailSelector::remark() const
{
    return mRemark->toPlainText().trimmed();
}

void BadgeDetailSelector::refreshCount()
{
    mCount.show(mChoice.count(), mChoice.canSubCount(), mChoice.canAddCount());
}

void BadgeDetailSelector::refreshPoints()
{
    mPoints.show(mChoice.points(), mChoice.canSubPoints(), mChoice.canAddPoints());
}

void BadgeDetailSelector::updateSaveButton()
{
    const bool saved =
        BadgeChoice::isSaved(mBadges.used_badges(), mBadge.id, mRes.id, mChoice.points(), remark());
    mSaveUsed->setVisible(!saved);
}

void BadgeDetailSelector::onSubCount()
{
    mChoice.subCount();
    refreshCount();
}

void BadgeDetailSelector::onAddCount()
{
    mChoice.addCount();
    refreshCount();
}

void BadgeDetailSelector::onSubPoint()
{
    mChoice.subPoints();
    refreshPoints();
    updateSaveButton();
}

void BadgeDetailSelector::onAddPoint()
{
    mChoice.addPoints();
    refreshPoints();
    updateSaveButton();
}

void BadgeDetailSelector::onEditRemarkChanged()
{
    BadgeDetailControls::keepRemarkShort(mRemark);
    updateSaveButton();
}

void BadgeDetailSelector::onSaveUsedClicked()
{
    mRes.bonuspoint = mChoice.points();
    mRes.remark = remark();

    // The client refuses at once, within the call, while it has not loaded the stored list (an
    // upload would replace the teacher's saved badges by this one). The refusal must not read as
    // saved.
    bool refused = false;
    QString refusal;
    const QMetaObject::Connection watch = connect(&mBadges, &BadgeApi::update_used_badge_result, this,
                                                  [&refused, &refusal](int code, const QString &msg) {
                                                      if (code != 0) {
                                                          refused = true;
                                                          refusal = msg;
                                                      }
                                                  });
    mBadges.add_used_badge(mBadge, mRes);
    disconnect(watch);

    // Anything may happen while a modal box runs, the picker closing this step included.
    const QPointer<BadgeDetailSelector> self(this);
    if (refused) {
        qWarning().noquote() << "save used badge refused: " + refusal;
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("提示"), refusal);
        return;
    }
    ModalQuestion::exec(new AutoTimeoutMessageBox(5, QMessageBox::Information, QStringLiteral("提示"),
                                                  QStringLiteral("已添加至常用项"),
                                                  AutoTimeoutMessageBox::defaultTail(), QMessageBox::Ok,
                                                  nullptr, AutoTimeoutMessageBox::defaultFlags()));
    if (!self)
        return;
    Q_EMIT used_bdage_updated();
    if (!self)
        return;
    // The choice is in the list now: a second save would only store it twice.
    updateSaveButton();
}

void BadgeDetailSelector::onIssueClicked()
{
    // The step stays open after a refusal: the points can be stepped back into the range.
    if (!BadgeDetailControls::acceptPoints(mChoice))
        return;
    const QPoint ptSrc = mIssue->mapToGlobal(mIssue->rect().center());
    qInfo().noquote().nospace() << "issue click ptSrc: " << ptSrc.x() << "," << ptSrc.y();
    mRes.bonuspoint = mChoice.points();
    mRes.remark = remark();
    const QPointer<BadgeDetailSelector> self(this);
    Q_EMIT badge_selected(mBadge, mRes, ptSrc, mChoice.count());
    if (self)
        close();
}
