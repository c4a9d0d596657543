/*
 * Shows the pets of one student's history as cards under a title with the name and a count. The
 * constructor only sizes the content and asks PetHistoryFlow; the widgets are built in showHistory
 * when the answer arrives, so the content is empty until then. Only the first answer is shown.
 */
#include "rewards/petstarhistory.h"

#include "cloud/petdata.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "rewards/petadoptitem.h"
#include "rewards/petmgr.h"
#include "rewards/petsheettitle.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Named for the history: the folder compiles as one unit with the other reward windows.
namespace {

constexpr int kHistoryColumns = 5;

} // namespace

PetStarHistory::PetStarHistory(const FeatureServices &services, int sid, QWidget *parent)
    : MaskWidget(parent), mFlow(services)
{
    setAttribute(Qt::WA_DeleteOnClose);
    mContent->setFixedSize(scaledInt(1140), scaledInt(720));
    // Connected before ask(), so that an answer given during the call itself would not be missed.
    connect(&mFlow, &PetHistoryFlow::arrived, this, &PetStarHistory::showHistory);
    mFlow.ask(sid);
}

void PetStarHistory::showHistory(const QString &name, const QList<PetData *> &pets)
{
    // The layout doubles as the mark that the history is already built. A second answer is
    // dropped, because Qt does not replace a widget's layout while it has one.
    if (mContent->layout()) {
        qWarning() << "pet history shown already";
        return;
    }
    auto *layout = new QVBoxLayout(mContent);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(scaledInt(20), 0, scaledInt(20), 0);
    QLabel *nameLabel = PetSheetTitle::label(name, "red");
    nameLabel->setObjectName(QStringLiteral("labelStudentName"));
    nameLabel->setTextFormat(Qt::PlainText);
    titleRow->addWidget(nameLabel, 0);
    // The count covers the whole list, null entries included, while the grid below leaves those
    // out.
    QLabel *count =
        PetSheetTitle::label(QStringLiteral("获得的萌宠徽章(共%1个)").arg(pets.size()), "#333333");
    count->setObjectName(QStringLiteral("labelCount"));
    // The stretch lets the count take the spare width, which keeps it next to the name and pushes
    // the close button to the right edge.
    titleRow->addWidget(count, 1);
    PetSheetTitle::finish(this, titleRow, layout);

    auto *area = new TouchScrollArea;
    area->setObjectName(QStringLiteral("historyArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    // Counts the cards placed, not the entries read, so a skipped pet leaves no hole. If the third
    // of seven entries is null, the fourth takes row 0, column 2, and the seventh, with `placed`
    // at 5, starts row 1.
    int placed = 0;
    for (const PetData *pet : pets) {
        if (!pet) {
            qWarning() << "pet history: a pet missing from the catalogue";
            continue;
        }
        auto *card = new PetAdoptItem(true);
        card->setData(PetMgr::petImagePath(pet, QStringLiteral("8")), pet->name, QStringLiteral("#FFFAEE"),
                      QStringLiteral("#F7CE9E"));
        grid->addWidget(card, placed / kHistoryColumns, placed % kHistoryColumns);
        ++placed;
    }
    area->setWidget(inner);
    layout->addWidget(area, 1);
}
