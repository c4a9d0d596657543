#pragma once

#include <QDebug>

#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

// The process-wide services (settings, roster, station link, cloud client ...) and their order.
//
// Each service class keeps its accessor: X::instance() returns the one X of the process, through
// Services::instanceOf. The program's main() owns a Services object and asks it for every
// long-lived service in the order they depend on each other; when the event loop has ended it
// destroys them in reverse, so that threads are stopped and joined, files closed and links shut
// while everything they use still exists, and before the application object goes.
//
// A program or test that never owns a service gets one made on its first use, kept until the
// process ends.
class Services
{
public:
    Services() = default;
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;
    ~Services() { destroyAll(); }

    // Makes T through its accessor and owns it from now on. One that something made before (a
    // window or another service reaching it through its accessor) is taken over, but the order
    // it was meant to follow is broken: said in the log, so it is found.
    template <class T> T *own()
    {
        if (state<T>() == Live)
            qWarning().noquote() << QStringLiteral("service made before its owner: ") +
                                        QString::fromLatin1(typeid(T).name());
        T *service = T::instance();
        mTeardown.push_back([service] {
            slot<T>() = nullptr;
            state<T>() = Gone;
            delete service;
        });
        return service;
    }

    // Makes a T that has no accessor (it is handed to whoever uses it) and owns it in the same
    // order as the others.
    template <class T, class... Args> T *make(Args &&...args)
    {
        T *service = new T(std::forward<Args>(args)...);
        mTeardown.push_back([service] { delete service; });
        return service;
    }

    // Frees T at this point of the teardown if something has made it by then, without making it
    // now: for a service that costs to build and is made on first use.
    template <class T> void ownWhenMade()
    {
        mTeardown.push_back([] {
            T *service = slot<T>();
            slot<T>() = nullptr;
            state<T>() = Gone;
            delete service;
        });
    }

    // A step of shutdown that must run between two services' destruction: it runs when the
    // services owned after this call are gone and before those owned earlier go.
    void atTeardown(std::function<void()> step) { mTeardown.push_back(std::move(step)); }

    // Destroys the owned services, the last owned first.
    void destroyAll()
    {
        shuttingDownFlag() = !mTeardown.empty();
        while (!mTeardown.empty()) {
            const std::function<void()> teardown = std::move(mTeardown.back());
            mTeardown.pop_back();
            teardown();
        }
        shuttingDownFlag() = false;
    }

    // True while destroyAll() runs: what a service does on its way out may then wait for its
    // threads, since nothing else remains to be done.
    static bool shuttingDown() { return shuttingDownFlag(); }

    // The service of type T, made by make() on first use.
    template <class T, class Make> static T *instanceOf(Make make)
    {
        T *&service = slot<T>();
        if (!service) {
            // A late user at shutdown gets a fresh object, but it is a fault in the order: said
            // in the log, so it is found.
            if (state<T>() == Gone)
                qWarning().noquote() << QStringLiteral("service used after shutdown: ") +
                                            QString::fromLatin1(typeid(T).name());
            service = make();
            state<T>() = Live;
        }
        return service;
    }

private:
    enum State { Unmade, Live, Gone };

    static bool &shuttingDownFlag()
    {
        static bool value = false;
        return value;
    }

    template <class T> static T *&slot()
    {
        static T *service = nullptr;
        return service;
    }
    template <class T> static State &state()
    {
        static State value = Unmade;
        return value;
    }

    std::vector<std::function<void()>> mTeardown;
};
