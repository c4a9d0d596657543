#pragma once

#include "platform/automationobject.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A scriptable automation model in the place of the Office applications while it exists. The
// test builds objects (nodes) with properties, sub-objects and methods, says which node a control
// name starts, and reads back every method call, sub-object query and property read in the
// order they came. A node can be told to lack a sub-object, the way an application answers for
// a window that was closed. Handles given to the code under test hold their node, so they stay
// usable however the test changes the model.
class FakeAutomation
{
public:
    class Node;
    using NodePtr = std::shared_ptr<Node>;
    using Method = std::function<QVariant(const QVariantList &args)>;
    using Query = std::function<NodePtr(const QVariantList &args)>;

    struct Journal
    {
        QStringList calls;   // "view.GoToSlide(int) [7]"
        QStringList entries; // the calls, and "app -> Presentations", "zoom ? Percentage"
    };

    class Node
    {
    public:
        Node(const QString &label, std::shared_ptr<Journal> journal);
        QString label() const { return mLabel; }

        void setProperty(const QString &name, const QVariant &value) { mProperties[name] = value; }
        QVariant property(const QString &name) const { return mProperties.value(name); }
        // The sub-object `name` (exactly as queried); a null node makes it missing.
        void setSub(const QString &name, NodePtr node);
        void removeSub(const QString &name) { mSubs.remove(name); }
        NodePtr sub(const QString &name) const { return mSubs.value(name); }
        // What a method does when called; a method without one returns nothing and is recorded.
        void onCall(const QString &function, Method method) { mMethods[function] = std::move(method); }
        // A sub-object made from arguments ("Open(QString)"); takes precedence over setSub.
        void onQuery(const QString &name, Query query) { mQueries[name] = std::move(query); }

        // Used by the handles.
        QVariant call(const QString &function, const QVariantList &args);
        NodePtr query(const QString &name, const QVariantList &args);
        QVariant read(const QString &name);

    private:
        QString mLabel;
        std::shared_ptr<Journal> mJournal;
        QVariantMap mProperties;
        QMap<QString, NodePtr> mSubs;
        QHash<QString, Method> mMethods;
        QHash<QString, Query> mQueries;
    };

    FakeAutomation();
    ~FakeAutomation();
    FakeAutomation(const FakeAutomation &) = delete;
    FakeAutomation &operator=(const FakeAutomation &) = delete;

    NodePtr node(const QString &label);
    // Creating `control` yields a handle to `application` (the same node each time, as a
    // running server is shared); a null node, or a control never provided, yields a null object.
    void provide(const QString &control, NodePtr application);
    // How often the code asked for the control.
    int created(const QString &control) const { return mCreated.value(control); }

    // Method calls only, in order.
    QStringList calls() const { return mJournal->calls; }
    // Calls, queries and property reads, in order.
    QStringList entries() const { return mJournal->entries; }
    void clearJournal();

    // "[a, b]" for the journal.
    static QString argsText(const QVariantList &args);

private:
    std::shared_ptr<Journal> mJournal;
    QHash<QString, NodePtr> mApplications;
    QHash<QString, int> mCreated;
};
