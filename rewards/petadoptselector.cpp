#include "rewards/petadoptselector.h"

#include "cloud/petdata.h"
#include "cloud/pettype.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "rewards/petadoptitem.h"
#include "rewards/petmgr.h"
#include "rewards/petsheettitle.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// Named for the dialog: the folder compiles as one unit with the other reward windows.
namespace {

constexpr int kAdoptColumns = 5;

// A type button, lit or not; both at the same font, so that a button keeps its size of text
// as the teacher moves between the types.
QString adoptTypeStyle(bool lit)
{
    return QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px; color: %4; "
                          "font: %5px Microsoft Yahei;")
        .arg(lit ? QStringLiteral("#FF8017") : QStringLiteral("white"))
        .arg(lit ? QStringLiteral("#FF8017") : QStringLiteral("#CCCCCC"))
        .arg(scaledInt(18))
        .arg(lit ? QStringLiteral("white") : QStringLiteral("#666666"))
        .arg(scaledFontPixelSize(18));
}

} // namespace

PetAdoptSelector::PetAdoptSelector(const QString &studentName, QWidget *parent) : MaskWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildContent(studentName);
    mContent->resize(scaledInt(1140), scaledInt(720));
    resize(mContent->size());
}

void PetAdoptSelector::buildContent(const QString &studentName)
{
    auto *layout = new QVBoxLayout(mContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledInt(10));

    // "为 <name> 选择守护宠物" reads as one line.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(scaledInt(20), 0, scaledInt(20), 0);
    titleRow->addWidget(PetSheetTitle::label(QStringLiteral("为"), "#333333"), 0);
    QLabel *name = PetSheetTitle::label(studentName, "red");
    name->setObjectName(QStringLiteral("labelStudentName"));
    name->setTextFormat(Qt::PlainText);
    titleRow->addWidget(name, 0);
    titleRow->addWidget(PetSheetTitle::label(QStringLiteral("选择守护宠物"), "#333333"), 1);
    PetSheetTitle::finish(this, titleRow, layout);

    const QList<PetType *> types = PetMgr::petTypes();
    auto *pages = new QStackedLayout;

    // The type buttons live on a bar of their own, so that a single type's button, which is never
    // shown, is still owned by the dialog.
    auto *typeBar = new QWidget(mContent);
    typeBar->setObjectName(QStringLiteral("petTypeBar"));
    auto *typeRow = new QHBoxLayout(typeBar);
    typeRow->setContentsMargins(scaledInt(20), 0, scaledInt(20), 0);
    for (int i = 0; i < types.size(); ++i) {
        const PetType *type = types.at(i);
        auto *button = new QPushButton(QStringLiteral("%1(%2)").arg(type->typeName).arg(type->pets.size()));
        button->setObjectName(QStringLiteral("btnPetType"));
        button->setStyleSheet(adoptTypeStyle(false));
        button->setFixedHeight(scaledInt(36));
        // Room on either side of the words inside the rounded ends.
        button->setMinimumWidth(button->sizeHint().width() + scaledInt(36));
        button->setCursor(Qt::PointingHandCursor);
        mTypeButtons << button;
        qDebug().noquote() << "pet type: " + type->typeName;
        connect(button, &QPushButton::clicked, this, [this, pages, i] {
            pages->setCurrentIndex(i);
            onPetTypeSelect(i);
        });
        typeRow->addWidget(button);

        auto *page = new TouchScrollArea;
        page->setObjectName(QStringLiteral("petTypePage"));
        page->setFrameShape(QFrame::NoFrame);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *grid = new QGridLayout(inner);
        grid->setContentsMargins(0, 0, 0, 0);
        QSize cardSize;
        for (int j = 0; j < type->pets.size(); ++j) {
            PetData *pet = type->pets.at(j);
            auto *card = new PetAdoptItem(false);
            card->setData(PetMgr::petImagePath(pet, QStringLiteral("1")), pet->name,
                          QStringLiteral("#FFFAEE"), QStringLiteral("#F7CE9E"));
            connect(card, &PetAdoptItem::clicked, this, [this, pet] { onPetSelect(pet); });
            grid->addWidget(card, j / kAdoptColumns, j % kAdoptColumns);
            cardSize = card->size();
        }
        // Every type's cards stand in the same five columns from the top, however few: two pets
        // were spread over the whole page in wide empty bands. The rest of the last row holds
        // empty places of a card's size, so that the grid divides the width as on a full row.
        const int rows = (type->pets.size() + kAdoptColumns - 1) / kAdoptColumns;
        for (int j = type->pets.size(); j < rows * kAdoptColumns; ++j) {
            auto *place = new QWidget;
            place->setObjectName(QStringLiteral("emptyPetPlace"));
            place->setFixedSize(cardSize);
            grid->addWidget(place, j / kAdoptColumns, j % kAdoptColumns);
        }
        grid->setRowStretch(rows, 1);
        page->setWidget(inner);
        pages->addWidget(page);
    }

    // With a single type there is nothing to choose between.
    typeRow->addStretch();
    if (types.size() > 1)
        layout->addWidget(typeBar);
    else
        typeBar->hide();
    layout->addLayout(pages, 1);

    if (!mTypeButtons.isEmpty()) {
        mCurrentTypeButton = mTypeButtons.first();
        mCurrentTypeButton->setStyleSheet(adoptTypeStyle(true));
        pages->setCurrentIndex(0);
    }
}

void PetAdoptSelector::onPetTypeSelect(int index)
{
    if (index < 0 || index >= mTypeButtons.size())
        return;
    if (mCurrentTypeButton)
        mCurrentTypeButton->setStyleSheet(adoptTypeStyle(false));
    mCurrentTypeButton = mTypeButtons.at(index);
    mCurrentTypeButton->setStyleSheet(adoptTypeStyle(true));
}

void PetAdoptSelector::onPetSelect(QObject *petData)
{
    auto *pet = dynamic_cast<PetData *>(petData);
    if (!pet)
        return;
    qDebug().noquote() << "onPetSelect: " + pet->name;
    Q_EMIT pet_select(pet);
    close();
}
