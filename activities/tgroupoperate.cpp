#include "activities/tgroupoperate.h"

#include "cloud/badgeapi.h"
#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QPixmap>

namespace {

const QString kWrongPicture = QStringLiteral(":/timages/t_wrong.png");
const QString kRightPicture = QStringLiteral(":/timages/t_right.png");
const QString kWrongDisabledPicture = QStringLiteral(":/timages/t_wrong_disable.png");
const QString kRightDisabledPicture = QStringLiteral(":/timages/t_right_disable.png");

// The card's 16 px font, made smaller where a word would not fit its place: a school's badge word
// such as "待改进" is wider than the room before its picture, and would run under the picture.
void setOperateText(ILabel *label, const QString &text, const char *style, int room = -1)
{
    LabelFit::setFittedText(label, text, QString::fromLatin1(style), scaledFontPixelSize(16), room);
}

const char *const kTeamNameStyle =
    "QLabel { color:  rgba(51, 51, 51, 255); font-family: Microsoft YaHei;font-size:%1px; }";
const char *const kOperateTextStyle =
    "QLabel {  color: rgba(51, 51, 51, 255); font-family: Microsoft YaHei;font-size:%1px; }";

} // namespace

TGroupOperate::TGroupOperate(QWidget *parent, BadgeApi &badges, QString teamName, bool judgeEnabled,
                             int score)
    : BaseWindow(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // The click outside that closes the pop-up must not land again on whatever lies beneath,
    // such as the team button that opened it.
    setAttribute(Qt::WA_NoMouseReplay);
    resize(scaledInt(212), scaledInt(140));

    ILabel *bg = addLabel(QStringLiteral("bg"), 0, 0, 212, 140);
    bg->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 255); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    setOperateText(addLabel(QStringLiteral("teamName"), 5, 0, 100, 40), teamName, kTeamNameStyle);
    // The words on the left start at 10 and their pictures at 62: room for three characters
    // ("待改进") at the card's size, like "抽查" and "表扬" beside them.
    const int wordRoom = scaledInt(62) - scaledInt(10);
    setOperateText(addLabel(QStringLiteral("spotCheck"), 10, 40, 52, 40), QStringLiteral("抽查"),
                   kOperateTextStyle, wordRoom);

    mWrongLabel = addPicture(QStringLiteral("wrongLabel"), kWrongPicture, 62, 40);

    setOperateText(addLabel(QStringLiteral("score"), 112, 40, 40, 40), QString::number(score),
                   kOperateTextStyle);

    mRightLabel = addPicture(QStringLiteral("rightLabel"), kRightPicture, 152, 40);

    QString praiseWord;
    QString improveWord;
    badges.badge_aliases(praiseWord, improveWord);

    setOperateText(addLabel(QStringLiteral("improveWord"), 10, 90, 52, 40), improveWord, kOperateTextStyle,
                   wordRoom);
    ILabel *diss =
        addPicture(QStringLiteral("dissLabel"), QStringLiteral(":/timages/t_critisize.png"), 62, 90);
    connect(diss, &ILabel::clicked, this, &TGroupOperate::ondissClicked);

    setOperateText(addLabel(QStringLiteral("praiseWord"), 112, 90, 40, 40), praiseWord, kOperateTextStyle);
    ILabel *praisePicture =
        addPicture(QStringLiteral("praiseLabel"), QStringLiteral(":/timages/t_praise.png"), 152, 90);
    connect(praisePicture, &ILabel::clicked, this, &TGroupOperate::onpraiseClicked);

    if (judgeEnabled) {
        mWrongConnection = connect(mWrongLabel, &ILabel::clicked, this, &TGroupOperate::onwrongClicked);
        mRightConnection = connect(mRightLabel, &ILabel::clicked, this, &TGroupOperate::onrightClicked);
    } else {
        disableJudgement();
    }
}

ILabel *TGroupOperate::addLabel(const QString &name, int x, int y, int w, int h)
{
    auto *label = new ILabel(this);
    label->setObjectName(name);
    label->setGeometry(scaledInt(x), scaledInt(y), scaledInt(w), scaledInt(h));
    return label;
}

ILabel *TGroupOperate::addPicture(const QString &name, const QString &picture, int x, int y)
{
    ILabel *label = addLabel(name, x, y, 40, 40);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(picture)); // own picture
    return label;
}

void TGroupOperate::disableJudgement()
{
    mWrongLabel->setPixmap(QPixmap(kWrongDisabledPicture)); // own picture
    mRightLabel->setPixmap(QPixmap(kRightDisabledPicture)); // own picture
    disconnect(mWrongConnection);
    disconnect(mRightConnection);
    mWrongConnection = QMetaObject::Connection();
    mRightConnection = QMetaObject::Connection();
}

void TGroupOperate::onwrongClicked()
{
    // The spot check is made once: right or wrong, not both, and not twice.
    disableJudgement();
    Q_EMIT onWrongSignal();
}

void TGroupOperate::onrightClicked()
{
    disableJudgement();
    Q_EMIT onRightSignal();
}

void TGroupOperate::ondissClicked()
{
    Q_EMIT onDissSignal();
}

void TGroupOperate::onpraiseClicked()
{
    Q_EMIT onPraiseSignal();
}
