#pragma once

#include "brivane/logger/Level.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace brivane::logger {

// A sink. The hub calls `log` only for levels the sink accepts, so a sink never tests the level again.
// The level set may change from any thread while the hub dispatches; it is kept as an atomic bit set.
class Sink {
  public:
    virtual ~Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    std::vector<Level> levels() const;
    void setLevels(const std::vector<Level>& levels);
    bool accepts(Level level) const noexcept {
        return (mask_.load(std::memory_order_relaxed) & bit(level)) != 0;
    }

    // Called once by the hub when the sink is registered.
    virtual void configure() {}
    virtual void log(const std::string& message, Level level) = 0;
    // Called on the hub's queue whenever it runs dry, so a sink may buffer between lines.
    virtual void flush() {}
    // The lines this sink took but could not keep (a full disk, a file that cannot be opened) since
    // the last call; the hub counts them with the lines it dropped. Called after flush().
    virtual std::uint64_t takeLostLineCount() { return 0; }
    // At exit: the lost lines the sink has not yet written a record about itself, forgotten by the
    // sink; the hub's exit report counts them instead.
    virtual std::uint64_t takeUnrecordedLostLines() { return 0; }

  protected:
    Sink() = default;

  private:
    static constexpr std::uint32_t bit(Level level) noexcept { return 1U << static_cast<unsigned>(level); }
    std::atomic<std::uint32_t> mask_{bit(Level::info)};
};

} // namespace brivane::logger
