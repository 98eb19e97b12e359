#pragma once
// The loading screen shown from start-up until the scripts take over: status line, progress
// bar with percentage and glow, version, background picture, and a dialog that asks before
// a large download or offers a retry after a network failure.
#include <string>

#include "framework/component_singleton.h"

namespace engine {
class SceneObject;
class Image;
class Text;
class Button;
}  // namespace engine

namespace Tessel {

class UILoading : public ComponentSingleton<UILoading> {
 public:
  COVE_TYPE_NAME(UILoading)

  // Shared by all instances; they outlive the screen.
  static inline int32_t m_downloadTotal = 0;
  static inline float m_downloadSize = 0;  // KB
  static inline float m_alreadyDown = 0;
  static inline float m_currFileDown = 0;
  static inline float m_filedDownsize = 0;
  static inline std::string m_downspeed = "0 Mb/s";
  static inline bool m_updateing = false;
  static inline bool m_loading = false;
  static inline double m_starttime = 0;
  static inline bool m_updateAsset = false;
  static inline float m_curUpdate = 0;
  // Back to the initial values (a new run in tests).
  static void ResetShared();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void HideProgress(bool show);
  void OnExtractStart(const std::string& data);
  void OnExtractProgress(const std::string& data);
  void OnExtractFinish(const std::string& data);
  void OnLoadingStart(const std::string& data);
  void OnLoadingProgress(const std::string& data);
  void OnLoadingFinish(const std::string& data);
  void Hide();
  void UpdateCheck(const std::string& data);
  void UpdateStart(const std::string& data);
  void UpdateAsset(const std::string& data);
  void UpdateAssetFinish() { m_updateAsset = false; }
  void UpdateAsk(const std::string& data);
  void UpdateProgress(const std::string& data);
  void UpdateDownload(const std::string& data);
  void UpdateFailure(const std::string& data);
  void UpdateFinish(const std::string& data);

  // What the screen shows, for tests and the terminal.
  std::string StatusText() const;
  std::string PercentText() const;
  float Fill() const;
  bool DialogShown() const;
  std::string DialogText() const;
  bool RetryShown() const;
  bool ConfirmShown() const;
  void PressRetry();
  void PressConfirm();

 private:
  void SetStatus(const std::string& text);
  void SetBar(float f);
  void ShowDialog(const std::string& text, bool confirm);
  void HideDialog();
  void StartLoader();

  bool m_inited = false;
  engine::Text* m_tips = nullptr;
  engine::Image* m_slider = nullptr;
  engine::SceneObject* m_progress = nullptr;
  engine::SceneObject* m_rec = nullptr;
  engine::Text* m_percent = nullptr;
  engine::SceneObject* m_dialog = nullptr;
  engine::Text* m_msgtxt = nullptr;
  engine::SceneObject* m_retry = nullptr;
  engine::SceneObject* m_confirm = nullptr;
  std::string lastDownFileName;
};

// What the scripts call with a text (which they may leave out) is bound by the binding.
template <class D>
void Describe(D& d, engine::Of<UILoading>) {
  d.template Base<engine::Component>("Component")
      .template StaticField<&UILoading::m_curUpdate>("m_curUpdate")
      .template Method<&UILoading::HideProgress>("HideProgress")
      .template Method<&UILoading::Hide>("Hide")
      .template Method<&UILoading::UpdateAssetFinish>("UpdateAssetFinish");
}

}  // namespace Tessel
