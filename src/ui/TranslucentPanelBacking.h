#pragma once

#include <QWidget>

namespace brivane::ui {

// Stand-in for the system's translucent material view: a rounded fill in the window colour,
// semi-transparent while the effect is active. Behind-window blending shows the desktop
// through it where a compositor makes the window translucent; without one it is opaque.
class TranslucentPanelBacking : public QWidget {
    Q_OBJECT
public:
    // Values as the system numbers them.
    enum class Material { titlebar = 3, selection = 4, menu = 5, popover = 6, sidebar = 7, headerView = 10,
                          sheet = 11, windowBackground = 12, hudWindow = 13, fullScreenUI = 15, toolTip = 17,
                          contentBackground = 18, underWindowBackground = 21, underPageBackground = 22 };
    enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
    enum class State { followsWindowActiveState = 0, active = 1, inactive = 2 };

    static constexpr double kCornerRadius = 12.0;

    explicit TranslucentPanelBacking(QWidget* parent = nullptr);

    Material material() const noexcept { return material_; }
    BlendingMode blendingMode() const noexcept { return blendingMode_; }
    State state() const noexcept { return state_; }
    bool isEmphasized() const noexcept { return emphasized_; }
    bool wantsLayer() const noexcept { return wantsLayer_; }

    void setMaterial(Material material);
    void setBlendingMode(BlendingMode mode);
    void setState(State state);
    void setEmphasized(bool emphasized);
    void setWantsLayer(bool wantsLayer);

    // Whether the material shows its translucent, active look now.
    bool isEffectActive() const;
    // The fill painted now.
    QColor fillColor() const;

signals:
    // Emitted by every setter, also when the value stays the same, with the setting's name.
    void settingAssigned(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Material material_ = Material::windowBackground;
    BlendingMode blendingMode_ = BlendingMode::behindWindow;
    State state_ = State::followsWindowActiveState;
    bool emphasized_ = false;
    bool wantsLayer_ = false;
};

} // namespace brivane::ui
