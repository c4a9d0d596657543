#include "ownservices.h"

#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/opengate.h"
#include "shell/pcclass.h"
#include "shell/teamscoreboard.h"
#include "station/r2208comunicator.h"

OwnServices::OwnServices(const QString &dataDir, const QString &platformUrl)
    : mSettings(std::make_unique<Settings>(dataDir)), mClassContext(std::make_unique<ClassContext>()),
      mRoster(std::make_unique<StudentData>()),
      mPlatform(std::make_unique<PlatMgr>(platformUrl, *mSettings, *mClassContext)),
      mStation(std::make_unique<R2208Comunicator>([](const QString &, QObject *) { return nullptr; })),
      mUploadLine(std::make_unique<ResultUploadLine>(mPlatform.get())),
      mPcClass(std::make_unique<PcClass>(*mSettings)),
      mGate(std::make_unique<OpenGate>(*mPlatform, *mClassContext, mStation->runs()))
{
}

// The gate, the line and the station go before the client they listen to.
OwnServices::~OwnServices() = default;

FeatureServices OwnServices::bundle() const
{
    return FeatureServices{
        *mPlatform, *mSettings, *mClassContext, *mRoster, *mStation, *mUploadLine, TeamScoreBoard::provided(),
        *mPcClass, *mGate};
}
