#include "remote/msgprocessor.h"

#include "common/webaddress.h"
#include "courseware/fileoperator.h"
#include "courseware/kbdsender.h"
#include "platform/syntheticinput.h"
#include "remote/fileoperatorfactory.h"
#include "remote/httprouter.h"

#include <QDebug>
#include <QPointer>

// One call of the executor into an operator: while any is running, the operator is not deleted,
// however often the waits inside it lead back into the executor.
class MsgProcessor::Call
{
public:
    Call(MsgProcessor *processor, FileOperator *op) : mProcessor(processor), mOp(op)
    {
        ++processor->mBusy[op];
    }
    ~Call()
    {
        if (mProcessor)
            mProcessor->callEnded(mOp);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    FileOperator *operator->() const { return mOp; }

private:
    QPointer<MsgProcessor> mProcessor;
    FileOperator *mOp;
};

MsgProcessor::MsgProcessor(QObject *parent) : QObject(parent) {}

MsgProcessor::~MsgProcessor() = default;

FileOperator *MsgProcessor::operatorFor(const QString &path) const
{
    return mFiles.value(path);
}

QStringList MsgProcessor::openPaths() const
{
    return mFiles.keys();
}

void MsgProcessor::play(QString filename, QString type)
{
    qDebug().noquote() << HttpRouter::logText(type) + QStringLiteral(" : ") + HttpRouter::logText(filename);
    Q_EMIT connect_state(1);

    if (type == QLatin1String("play")) {
        if (FileOperator *op = mFiles.value(filename)) {
            qDebug().noquote() << QStringLiteral("already play: ") + HttpRouter::logText(filename);
            Call(this, op)->resume();
            return;
        }
        // Its operator is still inside play(): the file is on its way to the screen, and a
        // second operator would be one that nobody closes.
        if (mOpening.contains(filename)) {
            qDebug().noquote() << QStringLiteral("already play: ") + HttpRouter::logText(filename);
            return;
        }
        bool turn = false;
        int page = 0;
        FileOperator *op = open(filename, int(FileOperatorFactory::kindFor(filename)), true, turn, page);
        if (op && turn)
            Call(this, op)->goto_page(page);
        return;
    }

    FileOperator *op = mFiles.value(filename);
    if (!op)
        return;
    Call call(this, op);
    if (type == QLatin1String("VolumeUp"))
        call->volume_up();
    else if (type == QLatin1String("VolumeDown"))
        call->volume_down();
    else if (type == QLatin1String("pause"))
        call->pause();
    else if (type == QLatin1String("ff"))
        call->fast_forward();
    else if (type == QLatin1String("fb"))
        call->fast_backward();
}

namespace {

bool isOwnViewer(int kind)
{
    using Kind = FileOperatorFactory::Kind;
    return kind == int(Kind::Image) || kind == int(Kind::Media) || kind == int(Kind::Pdf);
}

} // namespace

bool MsgProcessor::closeAndDispose(FileOperator *op)
{
    // A close may run a nested loop in which this processor goes (the hub ends).
    QPointer<MsgProcessor> self(this);
    {
        Call call(this, op);
        call->close();
    }
    if (!self)
        return false;
    dispose(op);
    return true;
}

void MsgProcessor::closeKind(int kind)
{
    // One still opening (its play() waits) would otherwise come up beside the new one.
    for (Opening &opening : mOpening) {
        if (mViewerKinds.value(opening.op, -1) == kind)
            opening.replaced = true;
    }
    for (const QString &path : mFiles.keys()) {
        FileOperator *op = mFiles.value(path);
        if (!op || mViewerKinds.value(op, -1) != kind)
            continue;
        qDebug().noquote() << QStringLiteral("replaced: ") + HttpRouter::logText(path);
        mFiles.remove(path);
        if (!closeAndDispose(op))
            return;
    }
}

FileOperator *MsgProcessor::open(const QString &path, int kind, bool reportsClose, bool &turn, int &page)
{
    QPointer<MsgProcessor> self(this);
    if (isOwnViewer(kind)) {
        closeKind(kind);
        if (!self)
            return nullptr;
        // A newer file of the kind came while the shown one was closing (a close waits while
        // events run): that one is shown, and this older request is dropped.
        QList<FileOperator *> shown = mFiles.values();
        for (const Opening &opening : qAsConst(mOpening)) {
            if (!opening.replaced)
                shown << opening.op;
        }
        for (FileOperator *other : qAsConst(shown)) {
            if (mViewerKinds.value(other, -1) == kind) {
                qDebug().noquote() << QStringLiteral("replaced before opening: ") + HttpRouter::logText(path);
                return nullptr;
            }
        }
    }
    FileOperator *op = FileOperatorFactory::create(FileOperatorFactory::Kind(kind), path, mPlatform);
    if (!op) {
        qWarning().noquote() << QStringLiteral("no file operator for ") + HttpRouter::logText(path);
        return nullptr;
    }
    if (reportsClose) {
        // The report names the operator's path at that moment, which paging through a folder
        // may have changed: the entry to remove is the one holding this operator.
        connect(op, &FileOperator::closed_by_user, this,
                [this, op](const QString &closedPath) { operatorClosed(op, closedPath); });
    }
    if (isOwnViewer(kind))
        mViewerKinds.insert(op, kind);
    mOpening.insert(path, Opening{op, false, false, turn, page});

    {
        Call call(this, op);
        call->play();
    }
    if (!self)
        return nullptr;

    const Opening opened = mOpening.take(path);
    turn = opened.turn;
    page = opened.page;
    if (opened.closed) {
        dispose(op);
        return nullptr;
    }
    if (opened.replaced) {
        qDebug().noquote() << QStringLiteral("replaced while opening: ") + HttpRouter::logText(path);
        closeAndDispose(op);
        return nullptr;
    }
    mFiles.insert(path, op);
    return op;
}

void MsgProcessor::close(QString filename)
{
    qDebug().noquote() << QStringLiteral("close ") + HttpRouter::logText(filename);
    if (FileOperator *op = mFiles.value(filename))
        Call(this, op)->close();
}

void MsgProcessor::close_all()
{
    while (!mFiles.isEmpty()) {
        const auto first = mFiles.begin();
        FileOperator *op = first.value();
        mFiles.erase(first);
        if (!closeAndDispose(op))
            return;
    }
}

void MsgProcessor::scroll(QString filename, QString type)
{
    qDebug().noquote() << QStringLiteral("scroll ") + HttpRouter::logText(filename) +
                              QStringLiteral(" type: ") + HttpRouter::logText(type);
    FileOperator *op = mFiles.value(filename);
    if (!op)
        return;
    if (type == QLatin1String("pagedown"))
        Call(this, op)->page_down();
    else if (type == QLatin1String("pageup"))
        Call(this, op)->page_up();
}

void MsgProcessor::zoom(QString filename, QString type)
{
    qDebug().noquote() << QStringLiteral("zoom ") + HttpRouter::logText(filename) +
                              QStringLiteral(" type: ") + HttpRouter::logText(type);
    FileOperator *op = mFiles.value(filename);
    if (!op)
        return;
    if (type == QLatin1String("in"))
        Call(this, op)->zoom_in();
    else if (type == QLatin1String("out"))
        Call(this, op)->zoom_out();
}

void MsgProcessor::examination(QString filename, int question_id, QString question_type, int time)
{
    Q_UNUSED(question_type)
    Q_UNUSED(time)
    const QString suffix = FileOperatorFactory::suffixOf(filename);
    const bool presentation = FileOperatorFactory::isPresentationSuffix(suffix);
    if (!presentation && suffix != QLatin1String("html") && suffix != QLatin1String("htm") &&
        !isWebAddress(filename))
        return;

    FileOperator *op = mFiles.value(filename);
    if (!op) {
        const auto opening = mOpening.find(filename);
        if (opening != mOpening.end()) {
            // The paper is still opening: it turns to the question asked for last once it is up.
            opening->turn = true;
            opening->page = question_id;
            return;
        }
        // A paper that examination opened stays the exam's: a presentation keeps its entry after
        // its show is closed, and the next question turns the same operator again.
        const auto kind =
            presentation ? FileOperatorFactory::Kind::Presentation : FileOperatorFactory::Kind::WebPage;
        bool turn = true;
        int page = question_id;
        op = open(filename, int(kind), !presentation, turn, page);
        if (op)
            Call(this, op)->goto_page(page);
        return;
    }
    Call(this, op)->goto_page(question_id);
}

void MsgProcessor::change_volume(QString type)
{
    KbdSender keys;
    if (type == QLatin1String("up"))
        keys.sendVolumeUp();
    else if (type == QLatin1String("down"))
        keys.sendVolumeDown();
    else if (type == QLatin1String("mute"))
        keys.sendVolumeMute();
}

void MsgProcessor::heartbeat(QString type)
{
    if (type == QLatin1String("active"))
        Q_EMIT connect_state(1);
    else if (type == QLatin1String("deactive"))
        Q_EMIT connect_state(0);
}

void MsgProcessor::mouse_scroll(int x, int y)
{
    Q_UNUSED(x)
    qDebug().noquote() << QStringLiteral("mouse_scroll: ") + QString::number(y);
    // One notch towards the user scrolls the page down; the size of y does not matter.
    SyntheticInput::turnWheel(y > 0 ? -1 : 1);
}

void MsgProcessor::examniation_end(QString type)
{
    Q_UNUSED(type)
}

void MsgProcessor::onClosedByUser(QString path)
{
    qDebug().noquote() << QStringLiteral("onClosedByUser: ") + HttpRouter::logText(path);
    const auto opening = mOpening.find(path);
    if (opening != mOpening.end()) {
        opening->closed = true;
        return;
    }
    if (FileOperator *op = mFiles.take(path))
        dispose(op);
}

void MsgProcessor::operatorClosed(FileOperator *op, const QString &path)
{
    qDebug().noquote() << QStringLiteral("onClosedByUser: ") + HttpRouter::logText(path);
    for (auto it = mOpening.begin(); it != mOpening.end(); ++it) {
        if (it->op == op) {
            it->closed = true;
            return;
        }
    }
    QString key = path;
    if (mFiles.value(key) != op)
        key = mFiles.key(op);
    // Not found: a report raised by a close() of close_all, or a second report.
    if (key.isNull() || mFiles.value(key) != op)
        return;
    mFiles.remove(key);
    dispose(op);
}

void MsgProcessor::dispose(FileOperator *op)
{
    mViewerKinds.remove(op);
    if (mBusy.value(op) > 0)
        mDisposing.insert(op, true);
    else
        op->deleteLater();
}

void MsgProcessor::callEnded(FileOperator *op)
{
    auto busy = mBusy.find(op);
    if (busy == mBusy.end() || --busy.value() > 0)
        return;
    mBusy.erase(busy);
    if (mDisposing.remove(op))
        op->deleteLater();
}
