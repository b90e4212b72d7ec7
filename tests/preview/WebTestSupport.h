// Helpers for the tests that drive the web engine: evaluating a script synchronously, waiting for
// smooth scrolling to settle and reading files back with command line tools.
#pragma once

#include <QProcess>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace webtest {

inline QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [result](const QVariant &value) {
        *result = {true, value};
    });
    [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return result->first; }, 5000);
    return result->second;
}

// Waits until the page's vertical scroll position has stopped changing (smooth scrolling).
inline double settledScrollY(QWebEnginePage *page)
{
    double last = -1;
    for (int i = 0; i < 40; ++i) {
        const double y = evaluate(page, QStringLiteral("window.scrollY")).toDouble();
        if (y == last)
            return y;
        last = y;
        QTest::qWait(50);
    }
    return last;
}

// Runs a command line tool and returns its standard output; empty when it is missing or failed.
inline QByteArray toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace webtest
