#pragma once

#include "foundation/maskwidget.h"
#include "shell/featureservices.h"

#include <QString>

// What the numbers on the roster's tiles mean, with a sample: a student tile with points and
// badge count in the normal roster, a pet card with level and points on the pet page. Closed by
// its title bar or a release outside it; it deletes itself.
class HelpSelector : public MaskWidget
{
    Q_OBJECT
public:
    HelpSelector(const FeatureServices &services, bool petMode, QWidget *parent = nullptr);

    // The student the samples stand for.
    static QString sampleName();

private:
    FeatureServices mServices;
    void buildPetHelp();
    void buildTileHelp();
};
