#pragma once

#include "services/SupabaseAuthClient.h"
#include "services/SupabaseHttp.h"

#include <QJsonObject>

#include <memory>

namespace brivane::services {

// Tables through the backend's REST interface, as the signed-in user.
class SupabaseRestClient {
  public:
    SupabaseRestClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth);

    // Inserts one row and reads back exactly one object of the `select` columns. Zero or several
    // rows, a refusal, or an answer that is not one JSON object are thrown.
    QCoro::Task<QJsonObject> insertReturningSingle(QString table, QJsonObject row, QString select);

  private:
    std::shared_ptr<SupabaseHttp> http_;
    SupabaseAuthClient& auth_;
};

} // namespace brivane::services
