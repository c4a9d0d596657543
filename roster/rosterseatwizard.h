#pragma once

#include "shell/featureservices.h"

#include <QString>

class QWidget;

// How the roster reaches the seat-chart wizard: the question over a class without a chart, and
// the wizard opened for a new, imported or modified chart, placed where its title bar is in reach.
class RosterSeatWizard
{
public:
    // Asks over `parent` whether to set up the missing chart (importing the class's stored teams
    // when there are some) and opens the wizard on a yes.
    static void offer(QWidget *parent, const FeatureServices &services, const QString &classId, int teamType,
                      bool teamsStored);
    // A new wizard for `operation` (SeatManagerWindow's), centred over the usable screen's bottom
    // and shown; it deletes itself when closed.
    static void open(const FeatureServices &services, int operation, const QString &classId, int teamType);
};
