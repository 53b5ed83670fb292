#pragma once

#include "capture/RewriteStyle.h"

#include <QString>

namespace brivane::capture {

// The action the user asked for on a captured picture.
class OAIPromts {
public:
    enum class Kind { Translate, Rewrite, Explain, Answer };

    // `toLang` is the picker's label without its flag, so it begins with a blank: " English".
    static OAIPromts Translate(QString toLang) { return OAIPromts(Kind::Translate, std::move(toLang), {}); }
    static OAIPromts Rewrite(RewriteStyle style) { return OAIPromts(Kind::Rewrite, {}, style); }
    static OAIPromts Explain() { return OAIPromts(Kind::Explain, {}, {}); }
    static OAIPromts Answer() { return OAIPromts(Kind::Answer, {}, {}); }

    Kind kind() const noexcept { return kind_; }
    const QString& toLang() const noexcept { return toLang_; }  // Translate only
    RewriteStyle style() const noexcept { return style_; }      // Rewrite only

    // The instruction text sent with the picture.
    QString instruction() const;

private:
    OAIPromts(Kind kind, QString toLang, RewriteStyle style) : kind_(kind), toLang_(std::move(toLang)), style_(style) {}

    Kind kind_;
    QString toLang_;
    RewriteStyle style_;
};

} // namespace brivane::capture
