#include "rewards/petfinishedview.h"

#include "cloud/petdata.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "rewards/namesentence.h"
#include "rewards/petmgr.h"
#include "rewards/petpicture.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Named for the overlay: the folder compiles as one unit with the other reward windows.
namespace {

const char *const kFinishedTitle = "labelTitle2";
const char *const kFinishedPetImage = "labelPetImg";
const char *const kFinishedPetName = "labelPetName";

// The room kept free on each side of the title for the × in the upper right corner, and beside
// the bottom row.
constexpr int kFinishedTitleSide = 56;
constexpr int kFinishedRowSide = 24;

// The picture of a fully raised pet, whatever number of levels its catalogue entry names.
const QString kFinishedLevel = QStringLiteral("8");

} // namespace

PetFinishedView::PetFinishedView(const QList<PetBean> &finishedPets, QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    for (const PetBean &bean : finishedPets)
        mFinishedPets << new PetBean(bean);
    initUI();
    if (!mFinishedPets.isEmpty())
        showFinishedPet();
}

PetFinishedView::~PetFinishedView()
{
    qDeleteAll(mFinishedPets);
}

void PetFinishedView::initUI()
{
    qDebug() << "initUI";
    auto *layout = new QVBoxLayout(mContent);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *titleBar = new QWidget;
    titleBar->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(scaledInt(kFinishedTitleSide), scaledInt(12), scaledInt(kFinishedTitleSide),
                                 0);
    titleRow->addStretch();
    auto *hat = new QLabel;
    hat->setObjectName(QStringLiteral("finishedHat"));
    hat->setPixmap(QPixmap(QStringLiteral(":/pet/images/pet_finished_hat.png")));
    titleRow->addWidget(hat);
    auto *title = new QLabel;
    title->setObjectName(QLatin1String(kFinishedTitle));
    title->setTextFormat(Qt::RichText);
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addWidget(titleBar);

    auto *stage = new QWidget;
    stage->setObjectName(QStringLiteral("finishedStage"));
    stage->setFixedSize(scaledInt(914), scaledInt(513));
    auto *background = new QLabel(stage);
    background->setObjectName(QStringLiteral("finishedBackground"));
    background->setStyleSheet(QStringLiteral("background: transparent;"));
    background->setScaledContents(true);
    background->setGeometry(0, 0, stage->width(), stage->height());
    auto *movie = new QMovie(QStringLiteral(":/pet/images/pet_finished_bg1.gif"), QByteArray(), background);
    background->setMovie(movie);
    movie->start();
    auto *petImage = new QLabel(stage);
    petImage->setObjectName(QLatin1String(kFinishedPetImage));
    petImage->setGeometry(scaledInt(319), scaledInt(89), scaledInt(270), scaledInt(270));
    petImage->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    petImage->setAlignment(Qt::AlignCenter);
    auto *petName = new QLabel(stage);
    petName->setObjectName(QLatin1String(kFinishedPetName));
    petName->setTextFormat(Qt::PlainText);
    petName->setGeometry(scaledInt(319), scaledInt(360), scaledInt(270), scaledInt(75));
    petName->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333; background: transparent; }")
            .arg(scaledFontPixelSize(24)));
    petName->setAlignment(Qt::AlignCenter);
    petName->setWordWrap(true);
    layout->addWidget(stage);

    auto *bottomRow = new QHBoxLayout;
    // Keeps the buttons off the content's lower edge.
    bottomRow->setContentsMargins(scaledInt(kFinishedRowSide), 0, scaledInt(kFinishedRowSide), scaledInt(16));
    auto *message = new QLabel(QStringLiteral("恭喜你，已完成本次养成并获得一枚萌宠徽章，去领养新宠物吧！"));
    message->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #666666;}").arg(scaledFontPixelSize(20)));
    message->setObjectName(QStringLiteral("labelMessage"));
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    message->setWordWrap(true);
    bottomRow->addWidget(message);
    auto *later = new QPushButton(QStringLiteral("稍后"));
    later->setObjectName(QStringLiteral("btnLater"));
    later->setFixedSize(scaledInt(90), scaledInt(50));
    later->setStyleSheet(
        QStringLiteral("border: 1px solid #CCCCCC; border-radius: %1px; color: #666666;").arg(scaledInt(25)));
    connect(later, &QPushButton::clicked, this, &PetFinishedView::showNext);
    bottomRow->addWidget(later);
    auto *adopt = new QPushButton(QStringLiteral("领养下一个宠物"));
    adopt->setObjectName(QStringLiteral("btnAdoptNext"));
    adopt->setFixedSize(scaledInt(190), scaledInt(50));
    adopt->setStyleSheet(
        QStringLiteral("background: #FF910F; border: 1px solid #CCCCCC; border-radius: %1px; color: white;")
            .arg(scaledInt(25)));
    connect(adopt, &QPushButton::clicked, this, &PetFinishedView::onAdoptNext);
    bottomRow->addWidget(adopt);
    layout->addLayout(bottomRow);

    // Placed by hand in the content's upper right corner, over the title row.
    auto *close = new QToolButton(mContent);
    close->setObjectName(QStringLiteral("btnClose"));
    KeyboardUse::markCancel(close);
    close->setGeometry(scaledInt(872), scaledInt(20), scaledInt(22), scaledInt(22));
    close->setIcon(QIcon(QStringLiteral(":/pet/images/pet_close.png")));
    close->setIconSize(QSize(scaledInt(22), scaledInt(22)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &PetFinishedView::showNext);

    mContent->resize(scaledInt(914), scaledInt(694));
}

void PetFinishedView::showFinishedPet()
{
    const PetBean *entry = mFinishedPets.at(mIndex);
    qDebug().noquote().nospace() << "showFinishedPet: " << entry->sid;
    // A long name is cut with "…" so that the sentence stays whole between the hat and the ×.
    auto *title = findChild<QLabel *>(QLatin1String(kFinishedTitle));
    const int titleRoom = mContent->width() - 2 * scaledInt(kFinishedTitleSide) -
                          findChild<QLabel *>(QStringLiteral("finishedHat"))->sizeHint().width() -
                          scaledInt(16);
    NameSentence::show(title, QStringLiteral("恭喜 "), entry->name, QStringLiteral(" 养成成功！"),
                       scaledFontPixelSize(30), QStringLiteral("black"), QStringLiteral("#FF5715"),
                       titleRoom);

    // A pet missing from the catalogue or a picture not downloaded leaves the area empty.
    auto *image = findChild<QLabel *>(QLatin1String(kFinishedPetImage));
    mPictureRead = showPetPicture(image, entry->pet ? PetMgr::petImagePath(entry->pet, kFinishedLevel) : QString(),
                                  scaledInt(240), mPictureRead);
    findChild<QLabel *>(QLatin1String(kFinishedPetName))->setText(entry->pet ? entry->pet->name : QString());
}

void PetFinishedView::showNext()
{
    if (mClosedReported)
        return;
    ++mIndex;
    if (mIndex > 0 && mIndex < mFinishedPets.size()) {
        showFinishedPet();
        return;
    }
    close();
}

void PetFinishedView::onAdoptNext()
{
    if (mClosedReported || mIndex >= mFinishedPets.size())
        return;
    Q_EMIT adopt_next_pet(mFinishedPets.at(mIndex)->sid);
    showNext();
}

void PetFinishedView::closeEvent(QCloseEvent *event)
{
    // Whichever way the overlay goes (the last entry, or a tap outside it), the pet page hears it
    // once.
    if (!mClosedReported) {
        mClosedReported = true;
        Q_EMIT closed();
    }
    MaskWidget::closeEvent(event);
}
