#pragma once

#include "foundation/scaledimage.h"
#include "rewards/petbean.h"

#include <QList>
#include <QWidget>

class IWidget;
class QTimer;
class SoundEffect;

// The full-screen celebration of pets that rose a level, one after another: the turning ray of
// light, the title, "恭喜 <name> 的宠物升到新等级！", the pet at its new level with the level in a
// circle, "徽章+1" from level 8 on, and "点击屏幕继续". Each entry plays the level-up sound and
// stays until a click anywhere or entryMs, then the next one follows; after the last one the
// overlay reports closed() once and deletes itself.
class PetLevelUpView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEntryMs = 5000;

    // Copies the queue (at least one entry) and shows entry 0. entryMs is how long an entry
    // stays without a click.
    PetLevelUpView(const QList<PetBean> &levelUps, QWidget *parent = nullptr, int entryMs = kEntryMs);
    PetLevelUpView(const PetBean &levelUp, QWidget *parent = nullptr, int entryMs = kEntryMs);
    ~PetLevelUpView() override;

    // The entry on screen.
    int currentIndex() const { return mIndex; }

Q_SIGNALS:
    // The queue is exhausted; the overlay closes right after.
    void closed();

public Q_SLOTS:
    void showNext();

private:
    // The pet picture being read for the entry shown.
    ScaledImage::CancelFlag mPictureRead;
    void initUI();
    void showLevelUp();

    IWidget *mMask = nullptr;
    // Owned copies, in the order given.
    QList<PetBean *> mLevelUps;
    int mIndex = 0;
    SoundEffect *mSound = nullptr;
    QTimer *mTimer = nullptr;
    int mEntryMs = kEntryMs;
    bool mClosedReported = false;
};
