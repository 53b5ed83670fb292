#pragma once

#include "brivane/logger/LogClock.h"
#include "brivane/logger/Sink.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator statistics; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace brivane::logger::test_support {

// How long a test waits for another thread before it fails with a message instead of hanging.
inline constexpr std::chrono::seconds kThreadWait{30};

// A clock the test moves by hand.
class FakeClock final : public LogClock {
  public:
    explicit FakeClock(TimePoint start) : now_(start) {}
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(TimePoint at) {
        std::lock_guard lock(mutex_);
        now_ = at;
    }
    void advance(std::chrono::seconds by) {
        std::lock_guard lock(mutex_);
        now_ += by;
    }

  private:
    mutable std::mutex mutex_;
    TimePoint now_;
};

// 2024-01-02 03:04:05 UTC, the moment the examples use.
inline TimePoint exampleMoment() {
    return std::chrono::sys_days{std::chrono::year{2024} / 1 / 2} + std::chrono::hours{3} +
           std::chrono::minutes{4} + std::chrono::seconds{5};
}

inline void useUtc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// A sink that records what it receives. Distinct Tags make distinct sink types.
template <int Tag> class RecordingSink final : public Sink {
  public:
    void configure() override { ++configured; }
    void log(const std::string& message, Level level) override {
        std::lock_guard lock(mutex);
        received.emplace_back(message, level);
        if (order != nullptr) {
            std::lock_guard orderLock(*orderMutex);
            order->push_back(Tag);
        }
    }
    std::vector<std::pair<std::string, Level>> messages() {
        std::lock_guard lock(mutex);
        return received;
    }

    std::atomic<int> configured{0};
    std::vector<int>* order = nullptr;
    std::mutex* orderMutex = nullptr;

  private:
    std::mutex mutex;
    std::vector<std::pair<std::string, Level>> received;
};

// Bytes the program holds on its heap now, as the allocator counts them (the sanitizer's allocator in
// sanitizer builds). Tests compare two readings to see what a piece of work keeps.
inline std::size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A fresh folder under the system's temporary directory, removed afterwards.
class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
        std::string pattern = (under / "brivane-test-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        path_ = made != nullptr ? made : "";
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace brivane::logger::test_support
