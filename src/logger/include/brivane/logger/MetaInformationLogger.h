#pragma once

#include "brivane/logger/Level.h"
#include "brivane/logger/LogSourceDelegate.h"
#include "brivane/logger/MetaInformationProvider.h"
#include "brivane/logger/MetaInformationType.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brivane::logger {

// Logs one message describing the program and the machine, through its delegate (the hub):
// "Meta information: " followed by the text form of the gathered map, for example
// Meta information: ["Language": "de", "ModelType": "x86_64"].
class MetaInformationLogger {
  public:
    using Map = std::map<std::string, std::string>;

    explicit MetaInformationLogger(std::shared_ptr<const MetaInformationProvider> provider =
                                       std::make_shared<MetaInformationProvider>());
    MetaInformationLogger(const MetaInformationLogger&) = delete;
    MetaInformationLogger& operator=(const MetaInformationLogger&) = delete;

    void setDelegate(std::weak_ptr<LogSourceDelegate> delegate);

    // Gathers the named facts (all of them for an empty list) on the caller's thread and hands the
    // message to the delegate at `level`. Does nothing once the delegate is gone.
    void logMetaInformation(std::vector<MetaInformationType> types, Level level);

    // The facts named in `types`, keyed by their keys; repeats count once and an empty list gives an
    // empty map. Facts the program does not have are left out.
    Map metaInformation(const std::vector<MetaInformationType>& types) const;

    // ["key": "value", ...] with quotation marks, backslashes and control characters escaped;
    // "[:]" for an empty map.
    static std::string describe(const Map& map);

  private:
    std::shared_ptr<const MetaInformationProvider> provider_;
    mutable std::mutex mutex_;
    std::weak_ptr<LogSourceDelegate> delegate_;
};

} // namespace brivane::logger
