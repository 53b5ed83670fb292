#pragma once

#include "capture/AnswerStream.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace brivane::capture {

// Starts one streaming chat request with an instruction and a JPEG picture. Every request gets a
// client of its own that lives as long as the returned stream.
class AnswerStreamFactory {
  public:
    virtual ~AnswerStreamFactory() = default;
    virtual std::unique_ptr<AnswerStream> open(const QString& instruction, const QByteArray& jpeg) = 0;
};

} // namespace brivane::capture
