#pragma once

#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/LogFileRecord.h"
#include "brivane/logger/sinks/FileSink.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace brivane::test {

// A file sink over a temporary Documents folder, registered with the program's log hub for the life
// of this object, at every level; records() reads what it wrote back as the log window does.
class LogFileCapture {
  public:
    LogFileCapture();
    ~LogFileCapture();
    LogFileCapture(const LogFileCapture&) = delete;
    LogFileCapture& operator=(const LogFileCapture&) = delete;

    // Every record written so far, after the hub has delivered everything submitted before.
    std::vector<logger::LogFileRecord> records() const;
    // The records whose body contains `part`.
    std::vector<logger::LogFileRecord> recordsContaining(const std::string& part) const;

  private:
    QTemporaryDir documents_;
    std::shared_ptr<logger::FileLoggerManager> manager_;
    std::shared_ptr<logger::FileSink> sink_;
};

} // namespace brivane::test
