#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace brivane::test {

// Runs a task to its end in a nested event loop and hands back its value, or rethrows its
// exception. (QCoro::waitFor loses a task's exception and then never returns.) A task that has
// not ended after a minute is reported as a failure instead of hanging the test.
template <typename T> T runTask(QCoro::Task<T> task) {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value.emplace();
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = wrapper();
    if (!done) {
        QTimer::singleShot(60000, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    if (!done) {
        throw std::runtime_error("The task did not finish within a minute.");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}

} // namespace brivane::test
