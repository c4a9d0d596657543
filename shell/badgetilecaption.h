#pragma once

#include <QObject>
#include <QString>

class PlatMgr;

// The badge tile's caption: the pet garden ("萌宠乐园") where the school's pet rules say it keeps
// pets, else the school's word for badges (the menu names' alias of "小红花"). A pet rules answer
// that turns the pets on is told at once; the school's word changes with the menu names, which
// the tile's owner loads.
class BadgeTileCaption : public QObject
{
    Q_OBJECT
public:
    explicit BadgeTileCaption(PlatMgr &platform, QObject *parent = nullptr);

    // The caption as the pet rules and the menu names stand now.
    QString current() const;
    // The school's word for badges.
    static QString badgeWord();

Q_SIGNALS:
    // The pet rules came and the school keeps pets: the caption is now `caption`.
    void pets_kept(const QString &caption);

private:
    void onPetRules(int code, QString msg);
    bool petsKept() const;

    PlatMgr &mPlatform;
};
