#pragma once

#include "foundation/cardselection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;
class TouchScrollArea;

// The column beside a grid of students that narrows it to boys or girls and to the students whose
// name starts with one initial. Each kind is a single choice: a checked button unchecks the others
// of its kind, and with none checked the kind filters nothing. The owner connects the buttons'
// clicks (male_clicked, female_clicked, initial_clicked) to its slots, tells the column of them and
// reads the filters back.
class FilterColumn : public QObject
{
    Q_OBJECT
public:
    // The filter by sex, in the roster's sex codes.
    enum Gender {
        Girls = CardSelection::Girls,
        Boys = CardSelection::Boys,
        Everybody = CardSelection::Everybody
    };

    // The button colours of a window.
    struct Colours
    {
        QString boy;
        QString girl;
        QString initial;
        QString initialChecked;
        QString initialPressed;
    };

    // The area (pyTouchArea) is a child of `host`, over the host's own background.
    FilterColumn(QWidget *host, const Colours &colours);

    TouchScrollArea *area() const { return mArea; }
    QPushButton *maleButton() const { return mMale; }
    QPushButton *femaleButton() const { return mFemale; }
    QList<QPushButton *> initialButtons() const { return mInitialButtons; }

    // The gender buttons, then one button per initial in the order given; the empty initial (a
    // name whose first character has no pinyin initial) gets a button showing "#".
    void build(const QStringList &initials);

    Gender gender() const { return mGender; }
    // The initial chosen; empty: every initial; CardSelection::noInitialKey(): the "#" button.
    QString initial() const { return mInitial; }

    void maleClicked(bool checked);
    void femaleClicked(bool checked);
    void initialClicked(const QString &key);
    // Every button unchecked, nothing filtered.
    void clear();

    // A scroll area over its window's own background, without a frame or scroll bars.
    static void makeSeeThrough(TouchScrollArea *area, QWidget *content);

Q_SIGNALS:
    void male_clicked(bool checked);
    void female_clicked(bool checked);
    void initial_clicked(const QString &key);

private:
    QPushButton *addButton(const QString &name, const QString &caption, const QString &style);
    QString genderStyle(const QString &colour) const;

    Colours mColours;
    TouchScrollArea *mArea;
    QWidget *mContent;
    QPushButton *mMale = nullptr;
    QPushButton *mFemale = nullptr;
    QList<QPushButton *> mInitialButtons;
    Gender mGender = Everybody;
    QString mInitial;
};
