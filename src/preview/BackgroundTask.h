#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

/// Runs work that would freeze a window (rendering a long document, converting it) on the shared
/// thread pool and hands the result to the main thread. The result is dropped when `receiver` is
/// gone by then.
class BackgroundTask {
public:
    template<typename Result>
    static void run(QObject *receiver, std::function<Result()> work, std::function<void(Result)> done)
    {
        QPointer<QObject> guard(receiver);
        QThreadPool::globalInstance()->start(
            [guard, work = std::move(work), done = std::move(done)]() mutable {
                auto result = std::make_shared<Result>(work());
                if (!guard)
                    return;
                QMetaObject::invokeMethod(
                    guard.data(), [done = std::move(done), result] { done(std::move(*result)); },
                    Qt::QueuedConnection);
            });
    }
};
