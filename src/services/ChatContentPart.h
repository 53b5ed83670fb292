#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace brivane::services {

// One part of a chat message's content: a text, or a picture given by its address.
class ChatContentPart {
  public:
    enum class Type { text, imageUrl };
    enum class Detail { automatic, low, high };

    static ChatContentPart text(QString text);
    static ChatContentPart image(QString imageAddress, Detail detail);

    // "data:image/jpeg;base64," and the standard Base64 of the bytes (padded, no line breaks). The
    // prefix names JPEG whatever the bytes hold; empty bytes give the bare prefix.
    static QString jpegImageAddress(const QByteArray& bytes);

    Type type() const noexcept { return type_; }
    const QString& textValue() const noexcept { return value_; }    // text parts
    const QString& imageAddress() const noexcept { return value_; } // image parts
    Detail detail() const noexcept { return detail_; }

    // {"type":"text","text":...} or {"type":"image_url","image_url":{"url":...,"detail":...}}
    QJsonObject toJson() const;

  private:
    ChatContentPart(Type type, QString value, Detail detail)
        : type_(type), value_(std::move(value)), detail_(detail) {}

    Type type_;
    QString value_;
    Detail detail_;
};

} // namespace brivane::services
