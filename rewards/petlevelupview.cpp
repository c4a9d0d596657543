#include "rewards/petlevelupview.h"

#include "cloud/petdata.h"
#include "foundation/compositorshape.h"
#include "foundation/iwidget.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "platform/soundeffect.h"
#include "rewards/autorotateimageview.h"
#include "rewards/namesentence.h"
#include "rewards/petmgr.h"
#include "rewards/petpicture.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Named for the overlay: the folder compiles as one unit with the other reward windows.
namespace {

const char *const kLevelUpRotate = "rotateImageView";
const char *const kLevelUpDesc = "labelDesc";
const char *const kLevelUpPet = "labelPet";
const char *const kLevelUpLevel = "labelLevel2";
const char *const kLevelUpStars = "starContainer";

// From this level on a level-up also earns a badge.
constexpr int kLevelUpBadgeLevel = 8;

QLabel *levelUpPictureLabel(const QString &path)
{
    auto *label = new QLabel;
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    label->setPixmap(QPixmap(path)); // own picture: the view's own ":/" pictures
    return label;
}

} // namespace

PetLevelUpView::PetLevelUpView(const QList<PetBean> &levelUps, QWidget *parent, int entryMs)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mEntryMs(entryMs)
{
    for (const PetBean &bean : levelUps)
        mLevelUps << new PetBean(bean);
    initUI();
}

PetLevelUpView::PetLevelUpView(const PetBean &levelUp, QWidget *parent, int entryMs)
    : PetLevelUpView(QList<PetBean>{levelUp}, parent, entryMs)
{
}

PetLevelUpView::~PetLevelUpView()
{
    qDeleteAll(mLevelUps);
}

void PetLevelUpView::initUI()
{
    qDebug() << "initUI";
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositing manager the screen is dimmed in a picture of it, not blacked out.
    CompositorShape::keepScreenBehind(this);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("levelUpTimer"));
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &PetLevelUpView::showNext);

    const int width = Settings::instance()->screenWidth();
    const int height = Settings::instance()->usableScreenHeight();
    mMask = new IWidget(this);
    mMask->setObjectName(QStringLiteral("levelUpMask"));
    mMask->setStyleSheet(QStringLiteral("background-color: #A0000000; "));
    mMask->setGeometry(0, 0, width, height);
    connect(mMask, &IWidget::clicked, this, &PetLevelUpView::showNext);
    // Escape goes on as a tap does: the last entry's reports closed() to whoever waits for it.
    KeyboardUse::markCancel(mMask);

    auto *maskLayout = new QVBoxLayout(mMask);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget;
    panel->setStyleSheet(QStringLiteral("background-color: #A0000000;"));
    maskLayout->addWidget(panel);
    auto *grid = new QGridLayout(panel);
    auto *centre = new QWidget;
    centre->setObjectName(QStringLiteral("levelUpCentre"));
    centre->setStyleSheet(QStringLiteral("background: transparent;"));
    centre->setFixedSize(scaledInt(632), scaledInt(632));
    grid->addWidget(centre, 0, 0, Qt::AlignCenter);

    // The ray of light behind everything else on the square.
    auto *rotate = new AutoRotateImageView(centre);
    rotate->setObjectName(QLatin1String(kLevelUpRotate));
    rotate->setGeometry(0, 0, centre->width(), centre->height());
    rotate->setSourcePixmap(QPixmap(QStringLiteral(":/pet/images/level_up_bg.png")));

    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(levelUpPictureLabel(QStringLiteral(":/pet/images/level_up_title.png")), 0,
                      Qt::AlignCenter);

    auto *desc = new QLabel;
    desc->setObjectName(QLatin1String(kLevelUpDesc));
    desc->setTextFormat(Qt::RichText);
    column->addWidget(desc, 0, Qt::AlignCenter);

    const int block = scaledInt(287);
    auto *petBlock = new QLabel;
    petBlock->setObjectName(QStringLiteral("petBlock"));
    petBlock->setStyleSheet(QStringLiteral("background: transparent;"));
    petBlock->setFixedSize(block, block);
    petBlock->setPixmap(QPixmap(QStringLiteral(":/pet/images/level_up_pet_bg.png"))
                            .scaled(block, block, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto *pet = new QLabel(petBlock);
    pet->setObjectName(QLatin1String(kLevelUpPet));
    pet->setAlignment(Qt::AlignCenter);
    pet->setGeometry(0, 0, block, block);
    const int circleSide = scaledInt(98);
    auto *circle = new QWidget(petBlock);
    circle->setObjectName(QStringLiteral("levelCircle"));
    circle->setGeometry(block - circleSide, block - circleSide, circleSide, circleSide);
    circle->setStyleSheet(QStringLiteral("background: #FF6B23; border: 2px solid white; border-radius: %1px;")
                              .arg(circleSide / 2));
    const QString circleText = QStringLiteral(
        "QLabel { background: transparent; border: none; font: %1px Microsoft Yahei; color: white;}");
    // "Lv." above the number, the two together in the middle of the circle, clear of its border.
    auto *lv = new QLabel(QStringLiteral("Lv."), circle);
    lv->setObjectName(QStringLiteral("labelLevel1"));
    lv->setGeometry(0, scaledInt(12), circleSide, scaledInt(32));
    lv->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lv->setStyleSheet(circleText.arg(scaledFontPixelSize(24)));
    auto *level = new QLabel(circle);
    level->setObjectName(QLatin1String(kLevelUpLevel));
    level->setGeometry(0, scaledInt(38), circleSide, scaledInt(50));
    level->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    level->setStyleSheet(circleText.arg(scaledFontPixelSize(38)));
    column->addWidget(petBlock, 0, Qt::AlignCenter);

    auto *stars = new QWidget;
    stars->setObjectName(QLatin1String(kLevelUpStars));
    stars->setFixedSize(scaledInt(270), scaledInt(80));
    stars->setStyleSheet(QStringLiteral("background: #FF8023; border-radius: %1px;").arg(scaledInt(40)));
    auto *starRow = new QHBoxLayout(stars);
    starRow->addStretch();
    starRow->addWidget(levelUpPictureLabel(QStringLiteral(":/pet/images/level_up_white_star.png")));
    auto *badge = new QLabel(QStringLiteral("徽章+1"));
    badge->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: white; background: transparent;}")
            .arg(scaledFontPixelSize(34)));
    starRow->addWidget(badge);
    starRow->addStretch();
    column->addWidget(stars, 0, Qt::AlignCenter);

    auto *hint = new QLabel(QStringLiteral("点击屏幕继续"));
    hint->setObjectName(QStringLiteral("labelHint"));
    hint->setStyleSheet(QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #DCDCDC; }")
                            .arg(scaledFontPixelSize(20)));
    column->addWidget(hint, 0, Qt::AlignCenter);

    setGeometry(QRect(ScreenPlacement::usableArea().topLeft(), QSize(width, height)));
    if (!mLevelUps.isEmpty())
        showLevelUp();
    else
        mTimer->start(mEntryMs); // nothing to show: an empty overlay must not stay over the screen
}

void PetLevelUpView::showLevelUp()
{
    const PetBean *entry = mLevelUps.at(mIndex);
    qDebug().noquote().nospace() << "showLevelUp: " << entry->sid << " level: " << entry->level;
    if (!mSound) {
        mSound = new SoundEffect(QStringLiteral(":/sound/upgrade.wav"), this);
        mSound->setObjectName(QStringLiteral("levelUpSound"));
    }
    mSound->play();

    // A long name is cut with "…" so that the sentence around it stays whole on the square.
    auto *desc = findChild<QLabel *>(QLatin1String(kLevelUpDesc));
    NameSentence::show(desc, QStringLiteral("恭喜 "), entry->name, QStringLiteral(" 的宠物升到新等级！"),
                       scaledFontPixelSize(30), QStringLiteral("white"), QStringLiteral("#FFD429"),
                       desc->parentWidget()->width() - scaledInt(8));

    // A pet missing from the catalogue, or a picture not downloaded yet, leaves the block's
    // background alone.
    auto *pet = findChild<QLabel *>(QLatin1String(kLevelUpPet));
    mPictureRead = showPetPicture(
        pet, entry->pet ? PetMgr::petImagePath(entry->pet, QString::number(entry->level)) : QString(),
        scaledInt(240), mPictureRead);

    findChild<QLabel *>(QLatin1String(kLevelUpLevel))->setText(QString::number(entry->level));
    findChild<QWidget *>(QLatin1String(kLevelUpStars))->setVisible(entry->level >= kLevelUpBadgeLevel);
    findChild<AutoRotateImageView *>(QLatin1String(kLevelUpRotate))->start();
    mTimer->stop();
    mTimer->start(mEntryMs);
}

void PetLevelUpView::showNext()
{
    if (mClosedReported)
        return;
    ++mIndex;
    if (mIndex > 0 && mIndex < mLevelUps.size()) {
        showLevelUp();
        return;
    }
    mTimer->stop();
    mClosedReported = true;
    Q_EMIT closed();
    close();
}
