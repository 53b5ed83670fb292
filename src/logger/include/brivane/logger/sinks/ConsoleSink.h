#pragma once

#include "brivane/logger/Sink.h"

#include <cstdio>

namespace brivane::logger {

// Writes each message to standard output after its line prefix.
class ConsoleSink final : public Sink {
  public:
    explicit ConsoleSink(std::FILE* out = stdout) : out_(out) {}

    void log(const std::string& message, Level level) override;
    void flush() override;

  private:
    std::FILE* out_;
};

} // namespace brivane::logger
