#pragma once

#include <QString>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QWidget;

// One candidate's row of the election: letter (later the rank), name, bar and count. The widget
// is owned by the candidate list's layout, the record by the candidate list.
struct CandidateRow
{
    QWidget *widget = nullptr;
    QLabel *letterLabel = nullptr;
    ElidedLabel *nameLabel = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *countLabel = nullptr;
    int index = 0; // 1-based place in the choice order
    int sid = 0;
    QString name;
    int votes = 0;
};
