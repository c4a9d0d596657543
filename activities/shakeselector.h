#pragma once

#include "foundation/maskwidget.h"
#include "shell/featureservices.h"

#include <QList>
#include <QString>

class PickedStudentGrid;
class StudentItem;

// The shake pick: while it is open the data base station runs a shake period; every card that
// shakes adds its student to a grid of tiles (ticked, in arrival order), a card that cancels
// takes its student out again. The teacher unticks tiles, ticks all again and hands the ticked
// students on through students_selected, which closes the selector. Closing deletes it and ends
// the shake period.
class ShakeSelector : public MaskWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 6;

    explicit ShakeSelector(const FeatureServices &services, QWidget *parent);
    ~ShakeSelector() override;

    QList<int> selectedIds() const;
    QList<int> shakenIds() const;
    QList<StudentItem *> resultItems() const;

Q_SIGNALS:
    void students_selected(QList<int> student_list);

public Q_SLOTS:
    void onSelectAllClicked(bool checked);
    void onStudentMapped(int sid);
    void onSelectStudentBadgeIssue();
    void onShakeOne(const QString &mac, const QString &result);
    void onShakeFinish(int code, const QString &error);

private:
    void buildPage();
    void onStartNotSent();
    QString badgeWord() const;

    FeatureServices mServices;
    QWidget *mPage = nullptr;
    QString mButtonStyle;
    // The shaken students in arrival order, ticked or not.
    PickedStudentGrid *mGrid = nullptr;
    // Only a shake period that began is ended: a start frame that did not go out began none.
    bool mShakeStarted = false;
};
