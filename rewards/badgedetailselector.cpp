#include "rewards/badgedetailselector.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

enum class StepperPart { Left, Middle, Right };

QString detailStepperStyle(StepperPart part, int fontSize)
{
    QString corners;
    QString border = QStringLiteral("border: 1px solid #cccccc;");
    if (part == StepperPart::Left)
        corners = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;");
    else if (part == StepperPart::Right)
        corners = QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px;");
    else // the value between the two signs shares their borders
        border = QStringLiteral("border-top: 1px solid #cccccc; border-bottom: 1px solid #cccccc; "
                                "border-left: none; border-right: none;");
    return QStringLiteral("QPushButton { background-color: white; %1 %2 color: #333333; font-size: %3px; }"
                          "QPushButton:pressed { background-color: #cccccc; }"
                          "QPushButton:disabled { color: #cccccc; }")
        .arg(border, corners.arg(scaledInt(5)))
        .arg(scaledFontPixelSize(fontSize));
}

QPushButton *detailButton(QWidget *parent, const QString &name, const QString &text, const QRect &design,
                          const QString &style)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(scaledRect(design));
    button->setStyleSheet(style);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel *detailLabel(QWidget *parent, const QString &text, const QRect &design, int fontSize,
                    const QString &colour = QStringLiteral("#333333"))
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(scaledRect(design));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                             .arg(colour)
                             .arg(scaledFontPixelSize(fontSize)));
    return label;
}

} // namespace

BadgeDetailSelector::BadgeDetailSelector(const Badge &badge, const BadgeRes &res, QWidget *parent,
                                         bool inUsedList)
    : QWidget(parent), mBadge(badge), mRes(res), mChoice(res.bonuspoint, res.minBonuspoint, res.maxBonuspoint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    if (inUsedList)
        mSaveUsed->hide();
    qInfo().noquote().nospace() << "min: " << mChoice.minPoints() << " max: " << mChoice.maxPoints();
    refreshCount();
    refreshPoints();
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

    detailLabel(this, QStringLiteral("个数"), QRect(20, 20, 40, 40), 16);
    mSubCount = detailButton(this, QStringLiteral("btnSubCount"), QStringLiteral("-"), QRect(60, 20, 40, 40),
                             detailStepperStyle(StepperPart::Left, 28));
    mCountButton = detailButton(this, QStringLiteral("btnCount"), QString(), QRect(100, 20, 50, 40),
                                detailStepperStyle(StepperPart::Middle, 20));
    mAddCount = detailButton(this, QStringLiteral("btnAddCount"), QStringLiteral("+"), QRect(150, 20, 40, 40),
                             detailStepperStyle(StepperPart::Right, 28));

    auto *pointContainer = new QWidget(this);
    pointContainer->setObjectName(QStringLiteral("pointContainer"));
    pointContainer->setGeometry(scaledRect(QRect(210, 20, 200, 40)));
    detailLabel(pointContainer, QStringLiteral("每个积分"), QRect(0, 0, 70, 40), 16);
    mSubPoint = detailButton(pointContainer, QStringLiteral("btnSubPoint"), QStringLiteral("-"),
                             QRect(70, 0, 40, 40), detailStepperStyle(StepperPart::Left, 28));
    mPointButton = detailButton(pointContainer, QStringLiteral("btnPoint"), QString(), QRect(110, 0, 50, 40),
                                detailStepperStyle(StepperPart::Middle, 20));
    mAddPoint = detailButton(pointContainer, QStringLiteral("btnAddPoint"), QStringLiteral("+"),
                             QRect(160, 0, 40, 40), detailStepperStyle(StepperPart::Right, 28));

    mSaveUsed = detailButton(
        this, QStringLiteral("btnSaveUsed"), QStringLiteral("保存至常用项"), QRect(430, 20, 150, 40),
        QStringLiteral("QPushButton { background-color: white; border: 1px solid #00BA7C; "
                       "border-radius: %1px; color: #00BA7C; font-size: %2px; }"
                       "QPushButton:pressed { background-color: #00FA7C; }")
            .arg(scaledInt(5))
            .arg(scaledFontPixelSize(18)));
    mIssue =
        detailButton(this, QStringLiteral("btnIssue"), QStringLiteral("颁发"), QRect(610, 20, 80, 40),
                     QStringLiteral("QPushButton { background-color: #00BA7C; border: none; color: white; "
                                    "font-size: %1px; }"
                                    "QPushButton:pressed { background-color: #00FA7C; }")
                         .arg(scaledFontPixelSize(18)));

    // As wide as the remark box below it: a reason's title may run to a dozen characters.
    mTitle = detailLabel(this, QString(), QRect(20, 80, 830, 40), 24, QStringLiteral("#1c1c1c"));
    mTitle->setObjectName(QStringLiteral("labelTitle"));

    auto *remarkBox = new QLabel(this);
    remarkBox->setObjectName(QStringLiteral("remarkBox"));
    remarkBox->setGeometry(scaledRect(QRect(20, 120, 830, 80)));
    remarkBox->setStyleSheet(
        QStringLiteral("#remarkBox { background-color: #E8E8E8; border-radius: %1px; }").arg(scaledInt(10)));
    mRemark = new QPlainTextEdit(remarkBox);
    mRemark->setObjectName(QStringLiteral("editRemark"));
    mRemark->setGeometry(scaledRect(QRect(10, 10, 810, 60)));
    mRemark->setFrameShape(QFrame::NoFrame);
    mRemark->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: #333333; "
                       "font-size: %1px; }")
            .arg(scaledFontPixelSize(18)));

    connect(mSubCount, &QPushButton::clicked, this, &BadgeDetailSelector::onSubCount);
    connect(mAddCount, &QPushButton::clicked, this, &BadgeDetailSelector::onAddCount);
    connect(mSubPoint, &QPushButton::clicked, this, &BadgeDetailSelector::onSubPoint);
    connect(mAddPoint, &QPushButton::clicked, this, &BadgeDetailSelector::onAddPoint);
    connect(mSaveUsed, &QPushButton::clicked, this, &BadgeDetailSelector::onSaveUsedClicked);
    connect(mIssue, &QPushButton::clicked, this, &BadgeDetailSelector::onIssueClicked);
}

QString BadgeDetailSelector::remark() const
{
    return mRemark->toPlainText().trimmed();
}

void BadgeDetailSelector::refreshCount()
{
    mSubCount->setEnabled(mChoice.canSubCount());
    mAddCount->setEnabled(mChoice.canAddCount());
    mCountButton->setText(QString::number(mChoice.count()));
}

void BadgeDetailSelector::refreshPoints()
{
    mSubPoint->setEnabled(mChoice.canSubPoints());
    mAddPoint->setEnabled(mChoice.canAddPoints());
    mPointButton->setText(QString::number(mChoice.points()));
}

void BadgeDetailSelector::updateSaveButton()
{
    const bool saved = BadgeChoice::isSaved(PlatMgr::instance()->used_badges(), mBadge.id, mRes.id,
                                            mChoice.points(), remark());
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
    const QString text = mRemark->toPlainText();
    if (text.size() > BadgeChoice::kMaxRemarkLength) {
        int cursor = 0;
        const QString cut = BadgeChoice::limitRemark(text, mRemark->textCursor().position(), &cursor);
        {
            // One pass is enough: the text set back is already short.
            const QSignalBlocker blocker(mRemark);
            mRemark->setPlainText(cut);
        }
        QTextCursor c = mRemark->textCursor();
        c.setPosition(cursor);
        mRemark->setTextCursor(c);
    }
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
    const QMetaObject::Connection watch = connect(PlatMgr::instance(), &PlatMgr::update_used_badge_result,
                                                  this, [&refused, &refusal](int code, const QString &msg) {
                                                      if (code != 0) {
                                                          refused = true;
                                                          refusal = msg;
                                                      }
                                                  });
    PlatMgr::instance()->add_used_badge(mBadge, mRes);
    disconnect(watch);

    // Anything may happen while a modal box runs, the picker closing this step included.
    const QPointer<BadgeDetailSelector> self(this);
    if (refused) {
        qWarning().noquote() << "save used badge refused: " + refusal;
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("提示"), refusal);
        return;
    }
    AutoTimeoutMessageBox box(5, QMessageBox::Information, QStringLiteral("提示"),
                              QStringLiteral("已添加至常用项"), AutoTimeoutMessageBox::defaultTail(),
                              QMessageBox::Ok, nullptr, AutoTimeoutMessageBox::defaultFlags());
    box.exec();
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
    if (!mChoice.pointsInRange()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("分数超出范围，不能颁发"), QMessageBox::Ok, nullptr,
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
        // The step stays open: the points can be stepped back into the range.
        box.exec();
        return;
    }
    const QPoint ptSrc = mIssue->mapToGlobal(mIssue->rect().center());
    qInfo().noquote().nospace() << "issue click ptSrc: " << ptSrc.x() << "," << ptSrc.y();
    mRes.bonuspoint = mChoice.points();
    mRes.remark = remark();
    const QPointer<BadgeDetailSelector> self(this);
    Q_EMIT badge_selected(mBadge, mRes, ptSrc, mChoice.count());
    if (self)
        close();
}
