#pragma once

#include "shell/featureservices.h"

class ClassBoardShow;
class TMainWindow;

// The program's start around the panel. Before the panel is built: the seed of the draws the
// teacher sees, the school's menu names (alias.txt) and the roster of the stored class (else the
// list the phone pushed last). After it, before the hub: the panel's update checker, whose new
// version found is offered to the teacher, the students' photos, and the class board, its
// fetcher started for the stored class and following each class the teacher chooses.
class PanelStartUp
{
public:
    static void beforePanel(const FeatureServices &services);
    // The class board, a child of the panel.
    static ClassBoardShow *afterPanel(TMainWindow &panel, const FeatureServices &services);
};
