#include "remote/remotefeatures.h"

#include "quiz/paperviewer.h"
#include "remote/msgprocessor.h"
#include "shell/featureregistry.h"

namespace {

MsgProcessor *paperExecutor(QObject *viewer)
{
    return qobject_cast<MsgProcessor *>(viewer);
}

// Each exam controller shows its paper through an executor of its own, with no file open.
class PaperExecutors : public PaperViewer
{
public:
    QObject *create(QObject *owner) override { return new MsgProcessor(owner); }
    void play(QObject *viewer, const QString &path, const QString &type) override
    {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->play(path, type);
    }
    void examination(QObject *viewer, const QString &path, int questionId, const QString &questionType,
                     int time) override
    {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->examination(path, questionId, questionType, time);
    }
    void close(QObject *viewer, const QString &path) override
    {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->close(path);
    }
};

} // namespace

void RemoteFeatures::install(FeatureRegistry &registry)
{
    registry.provide<PaperViewer>(std::make_unique<PaperExecutors>());
}
