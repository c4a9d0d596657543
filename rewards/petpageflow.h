#pragma once

#include "cloud/petlevelupdate.h"
#include "rewards/petbean.h"
#include "rewards/petpage.h"
#include "shell/featureservices.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

class PetData;

// The class-pet page's run without a screen: it loads the school's pet list and pictures and the
// class's pets, keeps every student's card, asks the platform for adoptions, replacements and
// level uploads, hears the answers itself and tells the page what to show (the load's progress,
// a card changed, pets that rose a level or were raised to the end, a failure to read). The rules
// behind each step are PetPage's.
class PetPageFlow : public QObject
{
    Q_OBJECT
public:
    explicit PetPageFlow(const FeatureServices &services, QObject *parent = nullptr);

    // Loads the pet data the first time (load_started, load_progress, then loaded or
    // load_failed); once the cards are built, brings every card up to date with the points.
    void refresh();
    bool isInitializing() const { return mInitializing; }
    bool isLoading() const { return mLoading; }

    // The cards of the roster for the grid's first build, in roster order (a card is known by
    // that place from then on). The levels that differ from the stored ones are kept for
    // storeFirstLevels(), which sends them (busy) once the grid is up.
    QList<PetBean> buildCards();
    void storeFirstLevels();
    const QList<PetBean> &cards() const { return mCards; }

    // While the page is on show it follows the class's badge counts: new counts refresh the cards.
    void setFollowingCounts(bool follow);

    PetPage::Adoption mayAdopt(int sid) const;
    int adoptionBase() const { return mPage.adoptionBase(); }
    // The teacher chose `pet` for the student: replaces a growing pet, else adopts (busy).
    void choose(int sid, const PetData *pet);

Q_SIGNALS:
    void load_started();
    // The load panel's bar, 0..100.
    void load_progress(int percent);
    // The answers the grid is built from are in: buildCards() gives the cards.
    void loaded();
    // What the teacher reads of a request that failed (the page's title goes above it).
    void failed(QString text);
    void card_changed(int index, PetBean card, bool animate);
    // Pets that rose a level: the level-up overlay shows them.
    void leveled_up(QList<PetBean> cards);
    // Pets now raised to the end: the next adoption is offered for them.
    void raised(QList<PetBean> cards);
    // The page waits for the platform (true), or stops waiting whatever else runs (false).
    void busy(bool waiting);
    // Nothing more waits for the platform: the page stops waiting unless an overlay plays.
    void settled();

private:
    void requestAdoptList();
    // The card of the student, or null.
    PetBean *cardOf(int sid);
    void refreshCards();
    void upload(const QList<PetLevelUpdate> &updates);
    static QString unknownOutcomeText(const QString &action);

    void onPetList(int code, const QString &msg, bool downloadPetZip, int downloads);
    void onPetZipProgress(qlonglong size, qlonglong total);
    void onDownloadLeft(int left);
    void onAdoptList(int code, const QString &msg);
    void onAdopted(int code, const QString &msg, const QStringList &sids);
    void onReplaced(int code, const QString &msg, int sid);
    void onLevelsStored(int code, const QString &msg, const QStringList &sids);
    void onBadgeCounts(int code);

    FeatureServices mServices;
    PetPage mPage;
    // In roster order; the last card of a student answers for the student.
    QList<PetBean> mCards;
    QHash<int, int> mIndexBySid;
    QList<PetLevelUpdate> mFirstLevels;
    bool mInitializing = true;
    bool mLoading = false;
    int mDownloadCount = 0;
    int mDownloadTotal = -1;
    int mProgressBase = 55;
    double mProgressSpan = 40.0;
    QMetaObject::Connection mBadgeCounts;
};
