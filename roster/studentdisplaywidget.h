#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class StudentData;
class StudentFrame;
struct SeatGroup;
struct StudentDisplayItem;

// The member page's grid of the whole roster: photos with names, a check mark on seated
// students, filtered by gender and name initial. The members of the team being filled lead the
// grid; other seated students are not listed. The finger scrolls it.
class StudentDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    // The students of `roster`, as they are now.
    StudentDisplayWidget(const StudentData &roster, StudentFrame *parent);
    ~StudentDisplayWidget() override;

    // True when every student is seated, also for an empty roster.
    bool allSelected() const;
    void relayout();

    // 2 no filter, 1 male, 0 female; takes effect with the next layout pass.
    void setGenderFilter(int filter) { mGenderFilter = filter; }
    // Empty for no filter; takes effect with the next layout pass.
    void setInitialFilter(const QString &initial) { mInitialFilter = initial; }
    // The team being filled, not owned; null for none. Takes effect with the next layout pass.
    void setCurrentTeam(SeatGroup *team) { mCurrentTeam = team; }
    SeatGroup *currentTeam() const { return mCurrentTeam; }

    const QList<StudentDisplayItem *> &items() const { return mItems; }
    const QList<StudentDisplayItem *> &shownItems() const { return mShownItems; }
    // The initials of the roster's names, ascending; an unreadable first character gives "".
    const QStringList &initials() const { return mInitials; }
    int scrollOffset() const { return mScrollOffset; }
    int maximumScroll() const { return mMaxScroll; }

Q_SIGNALS:
    // rect: the tapped cell in widget coordinates.
    void student_clicked(StudentDisplayItem *item, QRect rect);

public Q_SLOTS:
    void uncheckStudent(int sid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<StudentDisplayItem *> mItems;
    QList<StudentDisplayItem *> mShownItems;
    StudentDisplayItem *mPressedItem = nullptr;
    int mPressX = 0;
    int mPressY = 0;
    bool mMoved = false;
    QMap<QString, QList<int>> mInitialMap;
    QStringList mInitials;
    int mGenderFilter = 2;
    QString mInitialFilter;
    SeatGroup *mCurrentTeam = nullptr;
    QPixmap mCheckMark;
    int mCellWidth = 0;
    int mCellHeight = 0;
    int mMaxScroll = 0;
    int mScrollOffset = 0;
};
