/*
 * Puts a scripted object tree behind AutomationObject by installing a factory for as long as the
 * FakeAutomation exists. The factory wraps a provided node in a handle, and the handle passes
 * calls, queries and property reads on to its node. Nodes and FakeAutomation share one journal,
 * which keeps these in the order they came.
 */
#include "fakeautomation.h"

namespace {

class FakeAutomationHandle : public AutomationObject
{
public:
    explicit FakeAutomationHandle(FakeAutomation::NodePtr node) : mNode(std::move(node)) {}

    // A missing object is given as a null pointer, so a handle that exists has a node.
    bool isNull() const override { return false; }
    QVariant dynamicCall(const QString &function, const QVariantList &args) override
    {
        return mNode->call(function, args);
    }
    std::unique_ptr<AutomationObject> querySubObject(const QString &name, const QVariantList &args) override
    {
        FakeAutomation::NodePtr sub = mNode->query(name, args);
        if (!sub)
            return nullptr;
        return std::make_unique<FakeAutomationHandle>(sub);
    }
    QVariant property(const QString &name) const override { return mNode->read(name); }

private:
    FakeAutomation::NodePtr mNode;
};

} // namespace

FakeAutomation::Node::Node(const QString &label, std::shared_ptr<Journal> journal)
    : mLabel(label), mJournal(std::move(journal))
{
}

void FakeAutomation::Node::setSub(const QString &name, NodePtr node)
{
    if (node)
        mSubs[name] = std::move(node);
    else
        mSubs.remove(name);
}

QVariant FakeAutomation::Node::call(const QString &function, const QVariantList &args)
{
    QString text = mLabel + QLatin1Char('.') + function;
    if (!args.isEmpty())
        text += QLatin1Char(' ') + argsText(args);
    // Recorded before the method runs, so whatever the method itself triggers comes later in the
    // journal. Label "view", function "GoToSlide(int)" and argument 7 give "view.GoToSlide(int)
    // [7]".
    mJournal->calls << text;
    mJournal->entries << text;
    const auto method = mMethods.constFind(function);
    return method == mMethods.constEnd() ? QVariant() : (*method)(args);
}

FakeAutomation::NodePtr FakeAutomation::Node::query(const QString &name, const QVariantList &args)
{
    QString text = mLabel + QStringLiteral(" -> ") + name;
    if (!args.isEmpty())
        text += QLatin1Char(' ') + argsText(args);
    mJournal->entries << text;
    const auto query = mQueries.constFind(name);
    // A query function decides alone: when it returns null, the sub-object is missing even if
    // setSub gave one of that name.
    if (query != mQueries.constEnd())
        return (*query)(args);
    return mSubs.value(name);
}

QVariant FakeAutomation::Node::read(const QString &name)
{
    mJournal->entries << mLabel + QStringLiteral(" ? ") + name;
    return mProperties.value(name);
}

FakeAutomation::FakeAutomation() : mJournal(std::make_shared<Journal>())
{
    AutomationObject::setFactory([this](const QString &control) -> std::unique_ptr<AutomationObject> {
        // Counted before the lookup, so attempts to create a control that was not provided count
        // too.
        ++mCreated[control];
        const NodePtr application = mApplications.value(control);
        if (!application)
            return nullptr;
        return std::make_unique<FakeAutomationHandle>(application);
    });
}

FakeAutomation::~FakeAutomation()
{
    // The factory holds this object's address and must not outlive it.
    AutomationObject::setFactory(nullptr);
}

FakeAutomation::NodePtr FakeAutomation::node(const QString &label)
{
    return std::make_shared<Node>(label, mJournal);
}

void FakeAutomation::provide(const QString &control, NodePtr application)
{
    mApplications[control] = std::move(application);
}

void FakeAutomation::clearJournal()
{
    // Emptied in place, since the nodes hold this same journal; the creation counts stay.
    mJournal->calls.clear();
    mJournal->entries.clear();
}

QString FakeAutomation::argsText(const QVariantList &args)
{
    QStringList parts;
    for (const QVariant &arg : args)
        parts << arg.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
