#pragma once

#include "foundation/maskwidget.h"

// How the finished seat chart is edited: exchanging students, renaming and moving teams. Laid
// over the wizard's panel; it closes when the teacher releases outside its text.
class TeamEditHelpTip : public MaskWidget
{
    Q_OBJECT
public:
    explicit TeamEditHelpTip(QWidget *parent = nullptr);
};
