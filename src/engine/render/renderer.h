#pragma once
// What every world-space renderer shares: a sorting layer and order, a shared material and
// the renderer's own copy of it, and the drawing step the render system calls for each
// camera that sees the renderer's object. Renderers draw back to front by sorting layer,
// then order in the layer, then distance from the camera (farther first); a sorting group
// above a renderer sorts the renderers below it as one, at the group's layer and order.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Material;
class RenderContext;
class SortingGroup;

// Sorting layers in drawing order (the first is drawn first). "Default" is always there.
namespace SortingLayers {
void Set(std::vector<std::string> names);
// The layer's place in the order; unknown names sort as "Default".
int IndexOf(const std::string& name);
}  // namespace SortingLayers

class Renderer : public Component {
 public:
  COVE_TYPE_NAME(Renderer)

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // The material as loaded (shared with every renderer that uses it); null when unset or destroyed.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // The renderer's own material: a copy of the shared one made on first use (a plain one when
  // there is none) that then replaces it, so changing it changes this renderer only.
  std::shared_ptr<Material> material();
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

  // The nearest enabled sorting group on the object or above it (null: none).
  SortingGroup* sortingGroup() const;

  // Draws with the context's camera; only called for active, enabled renderers on layers the
  // camera sees.
  virtual void Render(RenderContext& context) = 0;

  // Enabled renderers, in the order they were enabled.
  static const std::vector<Renderer*>& All();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> instance_;  // made by material(); destroyed with the renderer
};

template <class D>
void Describe(D& d, Of<Renderer>) {
  d.template Base<Component>("Component")
      .template Field<&Renderer::sortingLayerName>("sortingLayerName")
      .template Field<&Renderer::sortingOrder>("sortingOrder")
      // A template names the material it shares; scripts see the shared one and the renderer's own.
      .TemplateOnly()
      .template Property<&Renderer::sharedMaterial, &Renderer::SetSharedMaterial>("material")
      .ScriptOnly()
      .template Property<&Renderer::sharedMaterial, &Renderer::SetSharedMaterial>("sharedMaterial")
      .ScriptOnly()
      .template Property<&Renderer::material, &Renderer::SetMaterial>("material");
}

}  // namespace engine
