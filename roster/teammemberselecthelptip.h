#pragma once

#include "foundation/maskwidget.h"

// How the teams are filled on the member step: tapping students in order, and the seat menu.
// Laid over the wizard's panel; it closes when the teacher releases outside its text.
class TeamMemberSelectHelpTip : public MaskWidget
{
    Q_OBJECT
public:
    explicit TeamMemberSelectHelpTip(QWidget *parent = nullptr);
};
