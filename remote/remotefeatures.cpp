#include "remote/remotefeatures.h"

#include "quiz/paperviewerhooks.h"
#include "remote/msgprocessor.h"

namespace {

MsgProcessor *paperExecutor(QObject *viewer)
{
    return qobject_cast<MsgProcessor *>(viewer);
}

} // namespace

void RemoteFeatures::install(FeatureRegistry &)
{
    // Each exam controller shows its paper through an executor of its own, with no file open.
    PaperViewerHooks::create = [](QObject *owner) -> QObject * { return new MsgProcessor(owner); };
    PaperViewerHooks::play = [](QObject *viewer, const QString &path, const QString &type) {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->play(path, type);
    };
    PaperViewerHooks::examination = [](QObject *viewer, const QString &path, int questionId,
                                       const QString &questionType, int time) {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->examination(path, questionId, questionType, time);
    };
    PaperViewerHooks::close = [](QObject *viewer, const QString &path) {
        if (MsgProcessor *executor = paperExecutor(viewer))
            executor->close(path);
    };
}
