#include "rewards/badgedetailmodifywidget.h"

#include "cloud/badgeapi.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

namespace {

// Bounds for an award whose reason the school has since removed.
constexpr int kModifyDefaultBound = 20;

} // namespace

BadgeDetailModifyWidget::BadgeDetailModifyWidget(const BadgeApi &badges, const QString &remark,
                                                 int bonuspoint, int resId, QWidget *parent)
    : MaskWidget(parent), mChoice(pointRange(bonuspoint, resId, badges.badgeList()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    qInfo().noquote().nospace() << "modify badge detail, resId: " << resId << " points: " << bonuspoint
                                << " min: " << mChoice.minPoints() << " max: " << mChoice.maxPoints();
    buildUi();
    refreshPoints();
    // Through onEditRemarkChanged: a remark that came longer from the platform is cut too.
    mRemark->setPlainText(remark);
    mContent->resize(scaledSize(QSize(730, 220)));
    resize(mContent->size());
}

BadgeChoice BadgeDetailModifyWidget::pointRange(int bonuspoint, int resId, const QList<Badge> &badges)
{
    for (const Badge &badge : badges) {
        for (const BadgeRes &res : badge.res) {
            if (res.id == resId)
                return BadgeChoice(bonuspoint, res.minBonuspoint, res.maxBonuspoint);
        }
    }
    if (bonuspoint < 0)
        return BadgeChoice(bonuspoint, -kModifyDefaultBound, 0);
    return BadgeChoice(bonuspoint, 0, kModifyDefaultBound);
}

void BadgeDetailModifyWidget::buildUi()
{
    mPoints = BadgeDetailControls::pointStepper(mContent, QRect(200, 20, 210, 40));
    mIssue = BadgeDetailControls::answerButton(mContent, QStringLiteral("保存"));

    mRemark = BadgeDetailControls::remarkEditor(mContent, 690);
    // Two lines hold the longest remark. Where the Chinese glyphs come from a font with taller
    // lines than the one named, they would only fit with a scroll bar squeezed beside them: the
    // margins shrink instead, and the box never shows a bar (the cursor and the wheel still
    // scroll a remark broken over more lines).
    mRemark->document()->setDocumentMargin(2);
    mRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(mPoints.sub, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onSubPoint);
    connect(mPoints.add, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onAddPoint);
    connect(mIssue, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onIssueClicked);
    connect(mRemark, &QPlainTextEdit::textChanged, this, &BadgeDetailModifyWidget::onEditRemarkChanged);
}

void BadgeDetailModifyWidget::refreshPoints()
{
    mPoints.show(mChoice.points(), mChoice.canSubPoints(), mChoice.canAddPoints());
}

void BadgeDetailModifyWidget::onSubPoint()
{
    mChoice.subPoints();
    refreshPoints();
}

void BadgeDetailModifyWidget::onAddPoint()
{
    mChoice.addPoints();
    refreshPoints();
}

void BadgeDetailModifyWidget::onEditRemarkChanged()
{
    BadgeDetailControls::keepRemarkShort(mRemark);
}

void BadgeDetailModifyWidget::onIssueClicked()
{
    // The dialog stays after a refusal: the points can be stepped back into the range.
    if (!BadgeDetailControls::acceptPoints(mChoice))
        return;
    const QPointer<BadgeDetailModifyWidget> self(this);
    Q_EMIT badge_detail_modified(mChoice.points(), mRemark->toPlainText().trimmed());
    if (self)
        close();
}
