#pragma once

#include <QLabel>

namespace brivane::ui {

// The program's icon as the login and onboarding windows head their content: 100 x 100 (the place
// is kept also when the artwork is missing) over a soft black shadow straight below it.
class ShadowedAppIcon final : public QLabel {
    Q_OBJECT
  public:
    static constexpr int kSize = 100;

    explicit ShadowedAppIcon(QWidget* parent = nullptr);
};

} // namespace brivane::ui
