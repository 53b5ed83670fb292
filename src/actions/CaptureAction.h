#pragma once

#include "actions/RewriteStyle.h"

#include <QString>

namespace brivane::actions {

// The action the user asked for on a captured picture.
class CaptureAction {
  public:
    enum class Kind { Translate, Rewrite, Explain, Answer };

    // `toLang` is the picker's label without its flag, so it begins with a blank: " English".
    static CaptureAction Translate(QString toLang) {
        return CaptureAction(Kind::Translate, std::move(toLang), {});
    }
    static CaptureAction Rewrite(RewriteStyle style) { return CaptureAction(Kind::Rewrite, {}, style); }
    static CaptureAction Explain() { return CaptureAction(Kind::Explain, {}, {}); }
    static CaptureAction Answer() { return CaptureAction(Kind::Answer, {}, {}); }

    Kind kind() const noexcept { return kind_; }
    const QString& toLang() const noexcept { return toLang_; } // Translate only
    RewriteStyle style() const noexcept { return style_; }     // Rewrite only

    // The instruction text sent with the picture.
    QString instruction() const;

  private:
    CaptureAction(Kind kind, QString toLang, RewriteStyle style)
        : kind_(kind), toLang_(std::move(toLang)), style_(style) {}

    Kind kind_;
    QString toLang_;
    RewriteStyle style_;
};

} // namespace brivane::actions
