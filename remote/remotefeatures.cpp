#include "remote/remotefeatures.h"

#include "quiz/paperviewer.h"
#include "remote/msgprocessor.h"
#include "shell/featureregistry.h"

#include <QPointer>

namespace {

// Shows the paper through an executor of its own, a child of the controller.
class ExecutorShow : public PaperShow
{
public:
    explicit ExecutorShow(MsgProcessor *executor) : mExecutor(executor) {}
    void play(const QString &path, const QString &type) override
    {
        if (mExecutor)
            mExecutor->play(path, type);
    }
    void examination(const QString &path, int questionId, const QString &questionType, int time) override
    {
        if (mExecutor)
            mExecutor->examination(path, questionId, questionType, time);
    }
    void close(const QString &path) override
    {
        if (mExecutor)
            mExecutor->close(path);
    }

private:
    QPointer<MsgProcessor> mExecutor;
};

// Each exam controller shows its paper through an executor of its own, with no file open.
class PaperExecutors : public PaperViewer
{
public:
    std::unique_ptr<PaperShow> create(QObject *owner, const PlatMgr &platform) override
    {
        auto *executor = new MsgProcessor(owner);
        executor->setPlatform(&platform);
        return std::make_unique<ExecutorShow>(executor);
    }
};

} // namespace

void RemoteFeatures::install(FeatureRegistry &registry)
{
    registry.provide<PaperViewer>(std::make_unique<PaperExecutors>());
}
