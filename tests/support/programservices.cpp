#include "shell/featureservices.h"

#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/opengate.h"
#include "shell/pcclass.h"
#include "shell/teamscoreboard.h"
#include "station/r2208comunicator.h"

FeatureServices FeatureServices::ofProgram()
{
    // The program makes its PC's class in main(); tests on the process's services share one.
    static PcClass *const pcClass = new PcClass(*Settings::instance());
    static OpenGate *const gate =
        new OpenGate(*PlatMgr::instance(), *ClassContext::instance(), R2208Comunicator::instance()->runs());
    return FeatureServices{*PlatMgr::instance(),          *Settings::instance(),
                           *ClassContext::instance(),     *StudentData::instance(),
                           *R2208Comunicator::instance(), *ResultUploadLine::instance(),
                           TeamScoreBoard::provided(),    *pcClass,
                           *gate};
}
