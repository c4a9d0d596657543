/*
 * Builds a column of checkable filter buttons and keeps the gender and initial chosen with them. A
 * click does not change the stored choice by itself: it goes out as a signal, and the choice
 * follows when the owner calls maleClicked(), femaleClicked() or initialClicked(). Those methods
 * also uncheck the rival buttons, so the owner should read gender() and initial() after calling
 * them.
 */
#include "roster/filtercolumn.h"

#include "foundation/cardselection.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

FilterColumn::FilterColumn(QWidget *host, const Colours &colours)
    : QObject(host), mColours(colours), mArea(new TouchScrollArea(host)), mContent(new QWidget)
{
    mArea->setObjectName(QStringLiteral("pyTouchArea"));
    mContent->setObjectName(QStringLiteral("pyContent"));
    // The layout installs itself on mContent and has to exist before the content is handed to the
    // scroll area; addButton() relies on it too.
    new QVBoxLayout(mContent);
    makeSeeThrough(mArea, mContent);
}

void FilterColumn::makeSeeThrough(TouchScrollArea *area, QWidget *content)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content take the viewport's width, so that buttons centred in the layout stand in
    // the middle of the column.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
}

// Each arg() fills every occurrence of the lowest placeholder left, so the colour reaches all the
// %1 places. The radius of 25 is half the button side of 50, which makes the button round.
QString FilterColumn::genderStyle(const QString &colour) const
{
    return QStringLiteral("QPushButton { background-color: white; border: 2px solid %1; border-radius: %2px; "
                          "color: #333333; font-family: \"Microsoft YaHei\"; font-size: %3px; }"
                          "QPushButton:checked { background-color: %1; color: white; }"
                          "QPushButton:pressed { background-color: %1; }")
        .arg(colour)
        .arg(scaledInt(25))
        .arg(scaledFontPixelSize(24));
}

QPushButton *FilterColumn::addButton(const QString &name, const QString &caption, const QString &style)
{
    auto *button = new QPushButton(caption, mContent);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setCheckable(true);
    button->setFixedSize(scaledInt(50), scaledInt(50));
    button->setStyleSheet(style);
    button->setFocusPolicy(Qt::TabFocus);
    mContent->layout()->addWidget(button);
    mContent->layout()->setAlignment(button, Qt::AlignHCenter);
    return button;
}

// To be called once, as each call appends a further set of buttons.
void FilterColumn::build(const QStringList &initials)
{
    mMale = addButton(QStringLiteral("btnMale"), QStringLiteral("男"), genderStyle(mColours.boy));
    connect(mMale, &QPushButton::clicked, this, &FilterColumn::male_clicked);
    mFemale = addButton(QStringLiteral("btnFemale"), QStringLiteral("女"), genderStyle(mColours.girl));
    connect(mFemale, &QPushButton::clicked, this, &FilterColumn::female_clicked);

    const QString initialStyle =
        QStringLiteral("QPushButton { background-color: %3; border: none; border-radius: %1px; "
                       "color: #333333; font-family: \"Microsoft YaHei\"; font-size: %2px; }"
                       "QPushButton:checked { background-color: %4; color: white; }"
                       "QPushButton:pressed { background-color: %5; }")
            .arg(scaledInt(25))
            .arg(scaledFontPixelSize(24))
            .arg(mColours.initial, mColours.initialChecked, mColours.initialPressed);
    for (const QString &key : initials) {
        QPushButton *button = addButton(QString(), key.isEmpty() ? QStringLiteral("#") : key, initialStyle);
        // The raw key is kept beside the caption because the two differ for the empty initial,
        // shown as "#"; initialClicked() searches by this property.
        button->setProperty("initial", key);
        connect(button, &QPushButton::clicked, this, [this, key] { Q_EMIT initial_clicked(key); });
        mInitialButtons.append(button);
    }
    static_cast<QVBoxLayout *>(mContent->layout())->addStretch(1);
}

// setChecked() does not emit clicked, so unchecking the other button starts no second round that
// would reset mGender. With Girls chosen, a click on the boys' button leaves Boys; a second click
// gives Everybody.
void FilterColumn::maleClicked(bool checked)
{
    if (checked) {
        mGender = Boys;
        mFemale->setChecked(false);
    } else {
        mGender = Everybody;
    }
}

void FilterColumn::femaleClicked(bool checked)
{
    if (checked) {
        mGender = Girls;
        mMale->setChecked(false);
    } else {
        mGender = Everybody;
    }
}

// Takes the state from the button itself, which must already be toggled when this is called. With
// "A" chosen, a click on "B" stores "B" and unchecks "A"; another click on "B" finds it unchecked
// and empties the filter, as does a key without a button.
void FilterColumn::initialClicked(const QString &key)
{
    QPushButton *clicked = nullptr;
    for (QPushButton *button : qAsConst(mInitialButtons)) {
        if (button->property("initial").toString() == key) {
            clicked = button;
            break;
        }
    }
    if (clicked && clicked->isChecked()) {
        // The "#" button's key is the empty initial; as the filter's choice it must not read as
        // "every initial".
        mInitial = key.isEmpty() ? CardSelection::noInitialKey() : key;
        for (QPushButton *button : qAsConst(mInitialButtons)) {
            if (button != clicked)
                button->setChecked(false);
        }
    } else {
        mInitial.clear();
    }
}

// The gender buttons are null until build() has run. No click signal comes from this, so the owner
// has to refresh its grid itself.
void FilterColumn::clear()
{
    if (mMale)
        mMale->setChecked(false);
    if (mFemale)
        mFemale->setChecked(false);
    for (QPushButton *button : qAsConst(mInitialButtons))
        button->setChecked(false);
    mGender = Everybody;
    mInitial.clear();
}
