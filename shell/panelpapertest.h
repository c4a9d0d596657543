#pragma once

#include "shell/featureservices.h"

#include <QPointer>

class QObject;
class TMainWindow;

// The panel's class test from exam papers (when the settings choose it over the question bank):
// the test's processor made on first use and kept until another login, whose papers it does not
// hold; the paper list shown beside the fourth tile.
class PanelPaperTest
{
public:
    PanelPaperTest(TMainWindow &panel, const FeatureServices &services) : mPanel(panel), mServices(services)
    {
    }

    // The processor while it is kept; null before the first use and after a login.
    QObject *processor() const { return mProcessor; }
    void open();
    // Another login succeeded: the processor's papers belonged to the previous one.
    void forgetProcessor();

private:
    TMainWindow &mPanel;
    FeatureServices mServices;
    QPointer<QObject> mProcessor;
};
