/*
 * Finds the widgets of the start-up screen by path in its template and turns text notices about
 * unpacking, downloading and loading into status text, bar and dialog. UpdateStart, UpdateProgress
 * and UpdateDownload only store numbers in the shared statics, and OnUpdate draws them while
 * m_updateing or m_updateAsset is set; the other notices write to the widgets directly. The dialog
 * buttons and the end of an update lead back to the GameManager, which starts the game through
 * StartLoader. A widget that was not found stays null, and the code that uses it skips it.
 */
#include "update/ui_loading.h"

#include <cmath>
#include <fmt/format.h>

#include "assets/kv_asset_cache_mgr.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "framework/text_fields.h"
#include "framework/util.h"
#include "sdk/sdk_manager.h"
#include "ui/kv_util_screen.h"
#include "ui/ui_manager.h"
#include "update/game_manager.h"

namespace Tessel {

namespace {

// A null root gives null without a log line, so when the dialog itself is absent only that is
// logged, not each lookup below it.
engine::SceneObject* Child(engine::SceneObject* root, const char* path) {
  if (!root) return nullptr;
  engine::Transform* t = root->transform()->Find(path);
  if (!t) engine::Log::Errorf("UILoading: the template has no child \"{}\"", path);
  return t ? t->sceneObject() : nullptr;
}

template <class T>
T* ChildComponent(engine::SceneObject* root, const char* path) {
  engine::SceneObject* o = Child(root, path);
  return o ? o->GetComponent<T>() : nullptr;
}

// Looked up at each use rather than kept; the result can be null and callers test it.
GameManager* Driver() { return AppFacade::Instance().GetManager<GameManager>(ManagerName::Game); }

// The dialog child of the screen.
constexpr const char* kDialog = "dialog";

}  // namespace

// The statics survive the screen, so without this a new run would start with the old counts, and a
// flag left true would make OnUpdate draw them. Members of an instance, such as lastDownFileName,
// are not touched.
void UILoading::ResetShared() {
  m_downloadTotal = 0;
  m_downloadSize = m_alreadyDown = m_currFileDown = m_filedDownsize = 0;
  m_downspeed = "0 Mb/s";
  m_updateing = m_loading = m_updateAsset = false;
  m_starttime = 0;
  m_curUpdate = 0;
}

void UILoading::OnCreate() {
  ComponentSingleton<UILoading>::OnCreate();
  engine::SceneObject* self = sceneObject();
  if (auto* ui = dynamic_cast<UIManager*>(AppFacade::Instance().GetManager<UIManager>(ManagerName::UI))) {
    ui->Init();
    if (engine::RectTransform* root = ui->getSubRoot("UIFixedRoot")) transform()->SetParent(root, false);
  }
  // Anchors at (0,0) and (1,1) tie the rect to all four edges of its parent; the offsets then pull
  // it in by v on each side. With v = (40, 0), 40 units stay free at the left and at the right.
  if (auto* rt = dynamic_cast<engine::RectTransform*>(transform())) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetLocalPosition({0, 0, 0});
    rt->SetLocalScale({1, 1, 1});
    glm::vec2 v = KvUtil::AdpScreen();
    rt->SetOffsetMax({-v.x, -v.y});
    rt->SetOffsetMin(v);
  }
  m_tips = ChildComponent<engine::Text>(self, "progress/Tips");
  m_slider = ChildComponent<engine::Image>(self, "progress/progress");
  m_progress = Child(self, "progress");
  m_rec = Child(self, "progress/start/efftct");
  m_percent = ChildComponent<engine::Text>(self, "progress/progress/Image/Text");
  m_dialog = Child(self, kDialog);
  m_msgtxt = ChildComponent<engine::Text>(m_dialog, "Info/Text");
  m_retry = Child(m_dialog, "Info/Button");
  m_confirm = Child(m_dialog, "Info/Start");
  // The button listeners hold a Ref and test it before use, so a click that arrives after the
  // screen is gone does nothing.
  engine::Ref<UILoading> me(this);
  if (m_retry)
    if (auto* b = m_retry->GetComponent<engine::Button>())
      b->onClick.AddListener([me] {
        if (me) me->PressRetry();
      });
  if (m_confirm)
    if (auto* b = m_confirm->GetComponent<engine::Button>())
      b->onClick.AddListener([me] {
        if (me) me->PressConfirm();
      });
  if (auto* version = ChildComponent<engine::Text>(self, "version")) version->SetText("ver:" + Util::getAppVersion());
  qelsdk::SDKManager::analyzeShuShu("shushu", "event_start_loading_ui");
  m_inited = true;
}

void UILoading::OnStart() {
  engine::Ref<UILoading> me(this);
  // The sprite may arrive after Hide has destroyed the screen, hence the test of the Ref. The
  // background is switched on even when no sprite came, and then shows what the template holds.
  KvAssetCacheMgr::Instance().LoadByIO("vrn_loading.png", [me](std::shared_ptr<engine::Sprite> sprite) {
    if (!me) return;
    if (engine::SceneObject* bg = Child(me->sceneObject(), "bg")) {
      if (sprite)
        if (auto* img = bg->GetComponent<engine::Image>()) img->SetSprite(sprite);
      bg->SetActive(true);
    }
  });
}

// Redraws from the statics on each call. m_alreadyDown grows only when a file is finished, so the
// bar moves file by file: 512 KB of 2048 KB gives 0.25. When both flags are set, the asset step is
// drawn last and wins.
void UILoading::OnUpdate() {
  if (m_updateing) {
    // Under 1 KB to fetch the total is 0 KB: show the bar empty rather than divide by zero.
    float done = std::floor(m_alreadyDown);
    SetBar(m_downloadSize > 0 ? done / m_downloadSize : 0.0f);
    SetStatus(fmt::format("正在更新...{}kb/{}kb,下载速度{}", done, m_downloadSize, m_downspeed));
  }
  if (m_updateAsset) {
    // UpdateAsset sets m_downloadSize to 100, so m_curUpdate, which the scripts can write, counts
    // as a percentage: 45 fills the bar to 0.45.
    SetBar(m_downloadSize > 0 ? m_curUpdate / m_downloadSize : 0.0f);
    SetStatus("正在加载...");
  }
}

void UILoading::SetStatus(const std::string& text) {
  if (m_tips) m_tips->SetText(text);
}

// Takes a fraction from 0 to 1 and does not clamp it. 0.25 puts the glow at x = 256 on its 1024
// unit path and shows "25.00%".
void UILoading::SetBar(float f) {
  if (m_slider) m_slider->SetFillAmount(f);
  if (m_rec) m_rec->transform()->SetLocalPosition({f * 1024.0f, 0, 0});
  if (m_percent) m_percent->SetText(fmt::format("{:.2f}%", f * 100.0f));
}

// Shows exactly one of the two buttons: confirm leads to GotoUpdate, retry to ResetUpdate. The
// dialog is switched on last, when its text and buttons are already set.
void UILoading::ShowDialog(const std::string& text, bool confirm) {
  if (m_msgtxt) m_msgtxt->SetText(text);
  if (m_confirm) m_confirm->SetActive(confirm);
  if (m_retry) m_retry->SetActive(!confirm);
  if (m_dialog) m_dialog->SetActive(true);
}

void UILoading::HideDialog() {
  if (m_dialog) m_dialog->SetActive(false);
}

// The argument is the visibility itself: true shows the progress group, false hides it.
void UILoading::HideProgress(bool show) {
  if (m_progress) m_progress->SetActive(show);
}

void UILoading::OnExtractStart(const std::string&) { SetStatus("开始释放资源，该过程不会消耗流量，请玩家耐心等待！"); }

// Expects "done,count": "3,12" fills a quarter of the bar, and a count of 0 leaves it empty. Fewer
// than two fields, or text that is not a number, throws.
void UILoading::OnExtractProgress(const std::string& data) {
  SetStatus("正在释放资源，该过程不会消耗流量，请玩家耐心等待！");
  auto f = SplitFields(data, ',');
  if (f.size() < 2) throw std::invalid_argument("OnExtractProgress: '" + data + "' is not \"i,n\"");
  int i = std::stoi(f[0]), n = std::stoi(f[1]);
  SetBar(n != 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f);
}

void UILoading::OnExtractFinish(const std::string&) { SetStatus("资源释放完毕！"); }

void UILoading::OnLoadingStart(const std::string&) {
  SetStatus("正在加载模块，该过程不会消耗流量，请玩家耐心等待！");
  if (m_slider) m_slider->SetFillAmount(0);
  m_loading = true;
}

void UILoading::OnLoadingProgress(const std::string& data) {
  SetStatus("正在加载模块，该过程不会消耗流量，请玩家耐心等待！");
  auto f = SplitFields(data, ',');
  if (f.size() < 2) throw std::invalid_argument("OnLoadingProgress: '" + data + "' is not \"a,b\"");
  float a = std::stof(f[0]), b = std::stof(f[1]);
  float fill = b != 0 ? a / b : 0.0f;
  // Moves the bar and the glow but leaves the percentage text alone, which is why SetBar is not
  // used here.
  if (m_slider) m_slider->SetFillAmount(fill);
  if (m_rec) m_rec->transform()->SetLocalPosition({fill * 1024.0f, 0, 0});
}

void UILoading::OnLoadingFinish(const std::string&) {
  SetStatus("进入游戏！");
  Hide();
}

// Destroys the scene object rather than hiding it, so a later screen is a new instance that looks
// up its widgets again in OnCreate.
void UILoading::Hide() {
  qelsdk::SDKManager::analyzeShuShu("shushu", "event_end_loading_ui");
  engine::Engine::Get().Destroy(sceneObject());
  engine::Resources::UnloadUnusedAssets();
}

void UILoading::UpdateCheck(const std::string&) { SetStatus("正在检查更新！"); }

// Expects "count|bytes" and keeps the size in whole KB: "3|2097152" gives 2048, and "1|1000" gives
// 0. Setting m_updateing makes OnUpdate start drawing, and m_alreadyDown restarts at 0 so that
// files of an earlier attempt are not counted.
void UILoading::UpdateStart(const std::string& data) {
  auto f = SplitFields(data, '|');
  if (f.size() < 2) throw std::invalid_argument("UpdateStart: '" + data + "' is not \"count|bytes\"");
  m_downloadTotal = std::stoi(f[0]);
  m_downloadSize = std::floor(static_cast<float>(std::stoll(f[1])) / 1024.0f);
  m_updateing = true;
  if (m_slider) m_slider->SetFillAmount(0);
  m_alreadyDown = 0;
}

void UILoading::UpdateAsset(const std::string&) {
  m_downloadSize = 100;
  m_updateAsset = true;
  if (m_slider) m_slider->SetFillAmount(0);
  m_alreadyDown = 0;
  m_curUpdate = 0;
  SetStatus("正在加载...");
}

void UILoading::UpdateAsk(const std::string& data) {
  ShowDialog(fmt::format("需要更新{:.2f}MB数据才可以进入游戏，请确认下载。", std::stod(data)), true);
}

// The first field is the amount of the current file in KB, the unit of the totals it is added to.
// The third is the speed text, which keeps its last value when the field is left out; the second
// is not read.
void UILoading::UpdateProgress(const std::string& data) {
  auto f = SplitFields(data, '|');
  if (f.size() > 2) m_downspeed = f[2];
  m_currFileDown = std::stof(f[0]);
}

// Adds the finished file's last reported amount to the total: files of 300 and 500 KB take it to
// 300, then 800. Only the latest name is remembered, so a duplicate is caught when it directly
// follows the first notice.
void UILoading::UpdateDownload(const std::string& data) {
  if (data == lastDownFileName) return;  // the same notice through a second view
  m_alreadyDown += m_currFileDown;
  lastDownFileName = data;
}

// Sorts the cause by its text, and the number at the end of each message tells the cases apart. An
// empty text is no failure: it starts the game as UpdateFinish does. Other texts leave the screen
// as it is.
void UILoading::UpdateFailure(const std::string& data) {
  if (data.find("unreachable") != std::string::npos) {
    ShowDialog("连接服务器失败，请检查当前网络状态。（1）", false);
  } else if (data.find("Timed out") != std::string::npos) {
    ShowDialog("连接服务器失败，请检查当前网络状态。（2）", false);
  } else if (data == "Error") {
    ShowDialog("连接服务器失败，请检查当前网络状态。（3）", false);
  } else if (data.empty()) {
    SetStatus("更新完成");
    StartLoader();
  } else if (data == "Md5Error") {
    // A file did not verify: offer the retry (it checks the manifest again and fetches
    // what is still wrong) instead of leaving the player on a screen that never moves.
    ShowDialog("连接服务器失败，请检查当前网络状态。（3）", false);
  }
}

// "NOT" means there was nothing to update; anything else is a completed update. Both clear
// m_updateing, or the next OnUpdate would overwrite the final bar and status.
void UILoading::UpdateFinish(const std::string& data) {
  if (data == "NOT") {
    m_updateing = false;
    if (m_slider) m_slider->SetFillAmount(1);
    if (m_percent) m_percent->SetText("");
    SetStatus("检查更新完毕，准备进入游戏。");
  } else {
    m_alreadyDown = m_downloadSize;
    m_updateing = false;
    if (m_slider) m_slider->SetFillAmount(1);
    if (m_rec) m_rec->transform()->SetLocalPosition({1024.0f, 0, 0});
    if (m_percent) m_percent->SetText(fmt::format("{:.2f}%", 100.0));
    SetStatus("更新完成，准备进入游戏。");
  }
  StartLoader();
}

void UILoading::StartLoader() {
  if (GameManager* gm = Driver())
    gm->StartAssetLoader(this);
  else
    engine::Log::Error("UILoading: no GameManager to start the game with");
}

void UILoading::PressRetry() {
  if (GameManager* gm = Driver()) gm->ResetUpdate();
  HideDialog();
}

void UILoading::PressConfirm() {
  if (GameManager* gm = Driver()) gm->GotoUpdate();
  HideDialog();
}

// These getters read the widgets themselves, so they report what was last set there, and an absent
// widget gives an empty text, 0 or false.
std::string UILoading::StatusText() const { return m_tips ? m_tips->text() : ""; }
std::string UILoading::PercentText() const { return m_percent ? m_percent->text() : ""; }
float UILoading::Fill() const { return m_slider ? m_slider->fillAmount() : 0; }
bool UILoading::DialogShown() const { return m_dialog && m_dialog->activeSelf(); }
std::string UILoading::DialogText() const { return m_msgtxt ? m_msgtxt->text() : ""; }
// HideDialog switches off only the dialog, so the button's own flag stays set after it closes; ask
// DialogShown as well to know whether the player can see it.
bool UILoading::RetryShown() const { return m_retry && m_retry->activeSelf(); }
bool UILoading::ConfirmShown() const { return m_confirm && m_confirm->activeSelf(); }

}  // namespace Tessel
