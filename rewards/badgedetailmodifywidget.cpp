#include "rewards/badgedetailmodifywidget.h"

#include "cloud/platmgr.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>

namespace {

// Bounds for an award whose reason the school has since removed.
constexpr int kModifyDefaultBound = 20;

enum class ModifyStepperEnd { Left, Middle, Right };

QString modifyStepperStyle(ModifyStepperEnd end, int fontSize)
{
    QString border = QStringLiteral("border: 1px solid #cccccc;");
    QString corners;
    if (end == ModifyStepperEnd::Left)
        corners = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;");
    else if (end == ModifyStepperEnd::Right)
        corners = QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px;");
    else // the value between the signs shares their borders
        border = QStringLiteral("border-top: 1px solid #cccccc; border-bottom: 1px solid #cccccc; "
                                "border-left: none; border-right: none;");
    return QStringLiteral("QPushButton { background-color: white; %1 %2 color: #333333; font-size: %3px; }"
                          "QPushButton:pressed { background-color: #cccccc; }"
                          "QPushButton:disabled { color: #cccccc; }")
        .arg(border, corners.arg(scaledInt(5)))
        .arg(scaledFontPixelSize(fontSize));
}

QPushButton *modifyButton(QWidget *parent, const QString &name, const QString &text, const QRect &design,
                          const QString &style)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(scaledRect(design));
    button->setStyleSheet(style);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

BadgeDetailModifyWidget::BadgeDetailModifyWidget(const QString &remark, int bonuspoint, int resId,
                                                 QWidget *parent)
    : MaskWidget(parent), mChoice(pointRange(bonuspoint, resId, PlatMgr::instance()->badgeList()))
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
    auto *pointContainer = new QWidget(mContent);
    pointContainer->setObjectName(QStringLiteral("pointContainer"));
    pointContainer->setGeometry(scaledRect(QRect(200, 20, 210, 40)));
    auto *label = new QLabel(QStringLiteral("每个积分"), pointContainer);
    label->setGeometry(scaledRect(QRect(0, 0, 70, 40)));
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px;").arg(scaledFontPixelSize(16)));
    mSubPoint = modifyButton(pointContainer, QStringLiteral("btnSubPoint"), QStringLiteral("-"),
                             QRect(70, 0, 40, 40), modifyStepperStyle(ModifyStepperEnd::Left, 28));
    mPointButton = modifyButton(pointContainer, QStringLiteral("btnPoint"), QString(), QRect(110, 0, 50, 40),
                                modifyStepperStyle(ModifyStepperEnd::Middle, 20));
    mAddPoint = modifyButton(pointContainer, QStringLiteral("btnAddPoint"), QStringLiteral("+"),
                             QRect(160, 0, 40, 40), modifyStepperStyle(ModifyStepperEnd::Right, 28));

    mIssue =
        modifyButton(mContent, QStringLiteral("btnIssue"), QStringLiteral("保存"), QRect(610, 20, 80, 40),
                     QStringLiteral("QPushButton { background-color: #00BA7C; border: none; color: white; "
                                    "font-size: %1px; }"
                                    "QPushButton:pressed { background-color: #00FA7C; }")
                         .arg(scaledFontPixelSize(18)));

    auto *remarkBox = new QLabel(mContent);
    remarkBox->setObjectName(QStringLiteral("remarkBox"));
    remarkBox->setGeometry(scaledRect(QRect(20, 120, 690, 80)));
    remarkBox->setStyleSheet(
        QStringLiteral("#remarkBox { background-color: #E8E8E8; border-radius: %1px; }").arg(scaledInt(10)));
    mRemark = new QPlainTextEdit(remarkBox);
    mRemark->setObjectName(QStringLiteral("editRemark"));
    mRemark->setGeometry(scaledRect(QRect(10, 10, 670, 60)));
    mRemark->setFrameShape(QFrame::NoFrame);
    // Two lines hold the longest remark. Where the Chinese glyphs come from a font with taller
    // lines than the one named, they would only fit with a scroll bar squeezed beside them: the
    // margins shrink instead, and the box never shows a bar (the cursor and the wheel still
    // scroll a remark broken over more lines).
    mRemark->document()->setDocumentMargin(2);
    mRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Plain text only: a pasted rich text arrives as its words.
    mRemark->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; "
                                          "color: #333333; font-size: %1px; }")
                               .arg(scaledFontPixelSize(18)));

    connect(mSubPoint, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onSubPoint);
    connect(mAddPoint, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onAddPoint);
    connect(mIssue, &QPushButton::clicked, this, &BadgeDetailModifyWidget::onIssueClicked);
    connect(mRemark, &QPlainTextEdit::textChanged, this, &BadgeDetailModifyWidget::onEditRemarkChanged);
}

void BadgeDetailModifyWidget::refreshPoints()
{
    mSubPoint->setEnabled(mChoice.canSubPoints());
    mAddPoint->setEnabled(mChoice.canAddPoints());
    mPointButton->setText(QString::number(mChoice.points()));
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
    const QString text = mRemark->toPlainText();
    if (text.size() <= BadgeChoice::kMaxRemarkLength)
        return;
    int cursor = 0;
    const QString cut = BadgeChoice::limitRemark(text, mRemark->textCursor().position(), &cursor);
    {
        // The text set back is short already: one pass is enough.
        const QSignalBlocker blocker(mRemark);
        mRemark->setPlainText(cut);
    }
    QTextCursor c = mRemark->textCursor();
    c.setPosition(cursor);
    mRemark->setTextCursor(c);
}

void BadgeDetailModifyWidget::onIssueClicked()
{
    if (!mChoice.pointsInRange()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("分数超出范围，不能颁发"), QMessageBox::Ok, nullptr,
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
        // The dialog stays: the points can be stepped back into the range.
        box.exec();
        return;
    }
    const QPointer<BadgeDetailModifyWidget> self(this);
    Q_EMIT badge_detail_modified(mChoice.points(), mRemark->toPlainText().trimmed());
    if (self)
        close();
}
