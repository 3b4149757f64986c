#include "platform/sdl/PicturePlan.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::vector<fs::path> Layouts() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(fs::path(Resources::Root()) / "scenes", ec)) {
    if (f.path().extension() == ".json") out.push_back(f.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<Vec2> Size(const Json& v) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  float w = v[0].get<float>(), h = v[1].get<float>();
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  return Vec2{w, h};
}

// Every picture named beside a size, anywhere in the layout.
// Sizes are kept in eighths of a pixel, as the raster cache tells looks apart: a rounded size
// would prepare a raster the first frame never asks for.
using Sized = std::set<std::pair<std::string, std::pair<long, long>>>;

void Walk(const Json& v, float pixelsPerUnit, Sized& out,
          std::set<int>& texts) {
  if (v.is_array()) {
    for (const Json& e : v) Walk(e, pixelsPerUnit, out, texts);
    return;
  }
  if (!v.is_object()) return;
  if (v.contains("size") && v["size"].is_number() && v.contains("offset")) {
    // A label: its letters' height in world units.
    int pixels = static_cast<int>(std::lround(v["size"].get<float>() * pixelsPerUnit));
    if (pixels >= 2 && pixels <= 512) texts.insert(pixels);
  }
  if (auto size = v.contains("size") ? Size(v["size"]) : std::nullopt) {
    auto add = [&](const Json& name) {
      if (!name.is_string() || name.get<std::string>().empty()) return;
      out.insert({name.get<std::string>(), {std::lround(size->x * pixelsPerUnit * 8), std::lround(size->y * pixelsPerUnit * 8)}});
    };
    for (const char* key : {"sprite", "ready"}) {
      if (v.contains(key)) add(v[key]);
    }
    if (v.contains("sprites") && v["sprites"].is_array()) {
      for (const Json& name : v["sprites"]) add(name);
    }
  }
  for (const auto& [key, member] : v.items()) Walk(member, pixelsPerUnit, out, texts);
}

}  // namespace

std::vector<PicturePlan::Item> PicturePlan::ForScreen(int screenHeight) {
  std::vector<Item> items;
  Sized sized;
  std::set<int> texts;
  for (const fs::path& p : Layouts()) {
    auto text = Resources::ReadFile(p.string());
    if (!text) continue;
    Json layout = Json::parse(*text, nullptr, false);
    if (layout.is_discarded() || !layout.is_object() || !layout.contains("camera")) continue;
    const Json& camera = layout["camera"];
    if (!camera.is_object() || !camera.contains("orthographicSize") || !camera["orthographicSize"].is_number()) continue;
    float size = camera["orthographicSize"].get<float>();
    if (!(size > 0)) continue;
    Walk(layout, static_cast<float>(screenHeight) / (2 * size), sized, texts);
  }
  for (int pixels : texts) items.push_back({"", {static_cast<float>(pixels), 0}});
  for (const auto& [picture, pixels] : sized) {
    if (pixels.first > 0 && pixels.second > 0) {
      items.push_back({picture, {static_cast<float>(pixels.first) / 8, static_cast<float>(pixels.second) / 8}});
    }
  }
  // Then every picture once at its own size, a raster near enough for sizes no layout gives.
  fs::path art = fs::path(Resources::Root()) / "art";
  std::vector<std::string> own;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(art, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".svg") continue;
    std::string name = fs::relative(it->path(), art, ec).replace_extension().generic_string();
    // Pictures the tests draw are no scene's.
    if (!ec && name.rfind("test/", 0) != 0) own.push_back(name);
  }
  std::sort(own.begin(), own.end());
  for (std::string& name : own) items.push_back({std::move(name), {}});
  return items;
}

}  // namespace pelvora
