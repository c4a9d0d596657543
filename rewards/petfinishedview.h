#pragma once

#include "foundation/maskwidget.h"
#include "foundation/scaledimage.h"
#include "rewards/petbean.h"

#include <QList>

// The congratulation on pets raised to the end, one after another over the pet page: "恭喜 <name>
// 养成成功！", the pet's final picture and name on an animated stage, and the choice between "稍后"
// and "领养下一个宠物". Each choice moves to the next entry; after the last one the overlay reports
// closed() and deletes itself. Every way out (the buttons, the close button, a tap on the dimmed
// area outside) reports closed() exactly once, so that the pet page always gets its animations
// back.
class PetFinishedView : public MaskWidget
{
    Q_OBJECT
public:
    // Copies the queue (at least one entry) and shows entry 0.
    PetFinishedView(const QList<PetBean> &finishedPets, QWidget *parent = nullptr);
    ~PetFinishedView() override;

    // The entry on screen.
    int currentIndex() const { return mIndex; }

Q_SIGNALS:
    // The student of the entry on screen is to adopt a new pet.
    void adopt_next_pet(int sid);
    // The overlay closes right after.
    void closed();

public Q_SLOTS:
    // "稍后" and the close button.
    void showNext();
    // "领养下一个宠物".
    void onAdoptNext();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The pet picture being read for the entry shown.
    ScaledImage::CancelFlag mPictureRead;
    void initUI();
    void showFinishedPet();

    // Owned copies, in the order given.
    QList<PetBean *> mFinishedPets;
    int mIndex = 0;
    bool mClosedReported = false;
};
