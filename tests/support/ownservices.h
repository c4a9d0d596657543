#pragma once

#include "shell/featureservices.h"

#include <QString>

#include <memory>

// Services of a test's own, none of them the program's (no X::instance()): settings over the
// folder given, a class and a roster of their own, a cloud client of the platform at the address
// given (the fake platform's, on loopback) that sends that class and those settings, a station
// link without a station and a result line over that client. A flow made with bundle() reaches
// the platform through them alone: the program's client, without a server.ini, fails every
// request.
class OwnServices
{
public:
    OwnServices(const QString &dataDir, const QString &platformUrl);
    ~OwnServices();

    FeatureServices bundle() const;

    Settings &settings() const { return *mSettings; }
    ClassContext &classContext() const { return *mClassContext; }
    StudentData &roster() const { return *mRoster; }
    PlatMgr &platform() const { return *mPlatform; }
    PcClass &pcClass() const { return *mPcClass; }
    OpenGate &gate() const { return *mGate; }

private:
    std::unique_ptr<Settings> mSettings;
    std::unique_ptr<ClassContext> mClassContext;
    std::unique_ptr<StudentData> mRoster;
    std::unique_ptr<PlatMgr> mPlatform;
    std::unique_ptr<R2208Comunicator> mStation;
    std::unique_ptr<ResultUploadLine> mUploadLine;
    std::unique_ptr<PcClass> mPcClass;
    std::unique_ptr<OpenGate> mGate;
};
