#pragma once

#include "rewards/petbean.h"

#include <QWidget>

class AnimatedImageWidget;
class PetApi;
class IWidget;
class ILabel;
class QLabel;
class QPushButton;

// One student's card on the pet page: the pet (or an egg before the first adoption) bobbing in
// its picture area, the student's name and pet points, the level, the number of pets raised, the
// points inside the current level with their bar, and the buttons to adopt or replace a pet. A
// click on the card starts a badge award for the student; in multi-select mode it checks the
// card instead.
//
// The page drives every change through updatePetBean(). Children that owners and tests reach are
// found by object name: "animatedWidget", "labelStudentName", "btnAdoptPet", "scoreContainer",
// "labelScore", "scoreProgressBar", "studentCheckBox", and "labelLevel", "starTab",
// "labelStarCount", "btnReplacePet", "labelPetPoints".
class PetItem : public QWidget
{
    Q_OBJECT
public:
    // The school's pet settings (illness, replacement) are read from `pets` at each update.
    PetItem(const PetBean &bean, const PetApi &pets, QWidget *parent = nullptr);

    // Stores the record and brings the whole card up to date. The picture of a growing pet is
    // rebuilt only when it must change (another level, falling ill or getting well) or when
    // force asks for it.
    void updatePetBean(const PetBean &bean, bool force);
    PetBean petBean() const { return mBean; }

    // Hiding the check mark also unchecks the card; no signal.
    void setCheckBoxVisible(bool visible);
    bool isChecked() const { return mChecked; }
    // No signal.
    void setChecked(bool checked);

    // Starts the picture bobbing after a random delay below 3 s.
    void startAnimation();
    // Bobs on at once from where the picture stands, unless it bobs already.
    void resumeAnimation();
    void stopAnimation();
    // Whether the picture bobs or waits to start bobbing.
    bool isAnimating() const;

Q_SIGNALS:
    // The adopt button, or the replace button of a growing pet.
    void adopt_pet_click();
    // A click on the card outside multi-select mode.
    void issue_badge();
    void pet_star_click();
    // A click on the card in multi-select mode; the card has toggled its check.
    void check_changed();

public Q_SLOTS:
    void onItemClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the picture area shows now, so that a growing pet's picture is never left showing an
    // egg, a finished pet or another pet.
    enum class Picture { None, Egg, Finished, Growing };

    void buildCard();
    void showEgg();
    void showFinished();
    void showGrowing(bool ill);
    void showCheck(bool checked);
    template <typename T> T *child(const char *name) const;

    PetBean mBean;
    const PetApi &mPets;
    bool mChecked = false;
    Picture mPicture = Picture::None;
    const PetData *mPicturePet = nullptr;

    QWidget *mCardFrame = nullptr;
    IWidget *mClickLayer = nullptr;
    AnimatedImageWidget *mAnimatedWidget = nullptr;
    QLabel *mLevelTab = nullptr;
    ILabel *mStarTab = nullptr;
    QLabel *mStarCount = nullptr;
    QPushButton *mReplaceButton = nullptr;
    QLabel *mPointsLabel = nullptr;
};
