#pragma once

#include "ui/TranslucentPanelBacking.h"

#include <QWidget>

#include <memory>

namespace brivane::ui {

// The translucent back layer of the program's panels. It hosts one material view and copies
// its four settings onto it at every update, in the order material, blending mode, state,
// emphasized, then the layer flag. Until the first update (when it is first shown, or an
// explicit updatePlatformView()) the hosted view blends within the window.
class TranslucentPanel : public QWidget {
    Q_OBJECT
public:
    using Material = TranslucentPanelBacking::Material;
    using BlendingMode = TranslucentPanelBacking::BlendingMode;
    using State = TranslucentPanelBacking::State;

    // Holds the hosted material view for the life of this placement.
    class Coordinator {
    public:
        explicit Coordinator(QWidget* host);
        TranslucentPanelBacking* visualEffectView() const noexcept { return visualEffectView_; }

    private:
        TranslucentPanelBacking* visualEffectView_;
    };

    TranslucentPanel(Material material, BlendingMode blendingMode, State state, bool emphasized,
                     QWidget* parent = nullptr);
    ~TranslucentPanel() override;

    Material material() const noexcept { return material_; }
    BlendingMode blendingMode() const noexcept { return blendingMode_; }
    State state() const noexcept { return state_; }
    bool emphasized() const noexcept { return emphasized_; }

    // Changing a field updates the hosted view.
    void setMaterial(Material material);
    void setBlendingMode(BlendingMode mode);
    void setState(State state);
    void setEmphasized(bool emphasized);

    const Coordinator& coordinator() const noexcept { return *coordinator_; }
    // Copies all four settings and the layer flag onto the hosted view.
    void updatePlatformView();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::unique_ptr<Coordinator> makeCoordinator(QWidget* host);
    TranslucentPanelBacking* makeView();

    Material material_;
    BlendingMode blendingMode_;
    State state_;
    bool emphasized_;
    std::unique_ptr<Coordinator> coordinator_;
    TranslucentPanelBacking* view_;
    bool updated_ = false;
};

} // namespace brivane::ui
