#pragma once

#include "foundation/iwidget.h"
#include "foundation/student.h"

#include <QString>
#include <QStringList>

class QLabel;

// The clickable card of one student in every grid of students: a portrait frame, the photo (or
// a default head), the name, a check mark for multiple selection and, where the owner asks for
// it, the student's points and badge count. The card keeps no selection of its own making:
// owners keep their selection lists and drive the check mark; the card draws it and reports
// clicks. Its children are found again by object name, so owners and tests can reach them too.
//
// Sizes are 1920-wide design units; owners size the card with setFixedSize and everything in
// it follows in proportion to its height.
class StudentItem : public IWidget
{
    Q_OBJECT
public:
    StudentItem(const Student &student, bool showPoints, QWidget *parent = nullptr);

    // Shows the check mark, or hides it; hiding it also unchecks the card.
    void setMultiSelectMode(bool on);
    bool isChecked() const { return mChecked; }
    // Draws the state; the mark's visibility is left as it is.
    void setChecked(bool checked);
    void setBonusPoints(int count, int points);
    // Loads the photo again, for instance after it has been downloaded.
    void updateStudentImage();

    int sex() const { return mSex; }
    int badgeCount() const { return mBadgeCount; }
    int bonusPoints() const { return mBonusPoints; }
    const Student &student() const { return mStudent; }

    // The heads a student without a photo gets; one is picked at random on every load.
    static QStringList defaultHeads();
    static QString randomDefaultHead();
    // The points label's rich text: points and 分 (grey at the label's own size when negative),
    // a slash, then the badge count; pieces of 1000 points or 100 badges or more drop to three
    // quarters of fontSize so that they still fit.
    static QString pointsText(int points, int count, int fontSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The card's height over its design height: 1 at the construction size.
    double ratio() const;
    int ratioFontSize() const;
    void refreshPointsText();
    QLabel *child(const char *name) const;

    bool mChecked = false;
    int mSex = 0;
    int mBadgeCount = 0;
    int mBonusPoints = 0;
    Student mStudent;
};
