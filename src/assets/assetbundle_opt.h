#pragma once
// One open, counted bundle of the bundle loader.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/asset_bundle.h"

// Content kind of a bundle, from its name prefix ("tex_", "dyn_", "font_").
enum class eAssetType : int32_t {
  None = 0,
  eFont = 1,
  eTexture = 2,
  eDynTexture = 3,
  eTemplate = 4,  // object-template bundle; no load assigns it
  eOther = 5,
};

class AssetbundleOpt {
 public:
  AssetbundleOpt(std::string name, std::shared_ptr<engine::AssetBundle> bundle)
      : m_name(std::move(name)), m_bundle(std::move(bundle)) {}

  std::string m_name;
  std::shared_ptr<engine::AssetBundle> m_bundle;
  int32_t m_bundleRef = 0;
  double m_endTime = 0;
  eAssetType mAbType = eAssetType::None;

  const std::string& Name() const { return m_name; }
  const std::shared_ptr<engine::AssetBundle>& Main() const { return m_bundle; }
  double Time() const { return m_endTime; }
  void SetTime(double t) { m_endTime = t; }
  eAssetType AssetType() const { return mAbType; }
  void SetAssetType(eAssetType t) { mAbType = t; }
  // The bundle is still open (text loads and scripts can close it behind the record's back).
  bool IsOpen() const { return m_bundle && m_bundle->isLoaded(); }

  void AddRef() { ++m_bundleRef; }
  // True when the count has fallen to 0 or below.
  bool CutRef() { return --m_bundleRef <= 0; }
  // Count and time back to 0, then the bundle closes; `b` also destroys what was taken out.
  void Unload(bool b) {
    m_bundleRef = 0;
    m_endTime = 0;
    if (m_bundle) m_bundle->Unload(b);
  }

  template <class T>
  std::shared_ptr<T> Load(const std::string& spName) const {
    return IsOpen() ? m_bundle->LoadAsset<T>(spName) : nullptr;
  }
};
