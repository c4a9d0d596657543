#include "shell/featureservices.h"

#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/pcclass.h"
#include "shell/teamscoreboard.h"
#include "station/r2208comunicator.h"

FeatureServices FeatureServices::ofProgram()
{
    return FeatureServices{*PlatMgr::instance(),          *Settings::instance(),
                           *ClassContext::instance(),     *StudentData::instance(),
                           *R2208Comunicator::instance(), *ResultUploadLine::instance(),
                           TeamScoreBoard::provided(),    *PcClass::instance()};
}
