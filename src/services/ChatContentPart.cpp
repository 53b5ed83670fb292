/*
 * Builds the JSON form of one chat content part: a text part carries its text, and an image part
 * carries its address plus a detail level turned into the service's word for it. The constructor
 * is private and both factories set all fields, so a text part always holds Detail::automatic.
 */
#include "services/ChatContentPart.h"

namespace brivane::services {

namespace {
QString detailText(ChatContentPart::Detail detail) {
    switch (detail) {
    case ChatContentPart::Detail::automatic:
        return QStringLiteral("auto");
    case ChatContentPart::Detail::low:
        return QStringLiteral("low");
    case ChatContentPart::Detail::high:
        return QStringLiteral("high");
    }
    // Reached only for a Detail value outside the three enumerators, such as one cast from an
    // integer; it falls back to "auto", the same as automatic.
    return QStringLiteral("auto");
}
} // namespace

ChatContentPart ChatContentPart::text(QString text) {
    return ChatContentPart(Type::text, std::move(text), Detail::automatic);
}

ChatContentPart ChatContentPart::image(QString imageAddress, Detail detail) {
    return ChatContentPart(Type::imageUrl, std::move(imageAddress), detail);
}

QString ChatContentPart::jpegImageAddress(const QByteArray& bytes) {
    return QStringLiteral("data:image/jpeg;base64,") +
           QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding));
}

QJsonObject ChatContentPart::toJson() const {
    if (type_ == Type::text) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("text"), value_}};
    }
    // Every type other than text takes this branch, so imageUrl parts end up here.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("image_url")},
        {QStringLiteral("image_url"),
         QJsonObject{{QStringLiteral("url"), value_}, {QStringLiteral("detail"), detailText(detail_)}}}};
}

} // namespace brivane::services
