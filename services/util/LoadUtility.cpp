/*
 * Moves text records, pictures and packaged XML between disk and memory. The header's JSON
 * templates build and parse the records, while WriteText and ReadText here do the disk work for
 * them. No state is kept between calls; results come back as values, and the reasons for failures
 * go to the log.
 */
#include "services/util/LoadUtility.h"

#include <filesystem>

#include "platform/Resources.h"
#include "services/config/SDKData.h"
#include "services/util/JsonText.h"
#include "services/util/SafePath.h"

namespace pelvora {

namespace fs = std::filesystem;

std::string LoadUtility::PersistentDataPath() { return SDKData::Settings()->dataFolder; }

bool LoadUtility::WriteText(const std::string& path, const std::string& text) {
  std::string why;
  if (!SafePath::WriteReplacing(path, text, why)) {
    Log::Error("LoadUtility: " + why);
    return false;
  }
  return true;
}

std::optional<std::string> LoadUtility::ReadText(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  auto text = Resources::ReadFile(path);
  if (!text) {
    Log::Error("LoadUtility: " + path + " cannot be read");
    return std::nullopt;
  }
  // Runs on the raw text, so ReadParsed never builds a value from over-deep input. With the
  // default limit, 64 nested arrays pass and the 65th opening bracket refuses the file.
  if (JsonText::TooDeep(*text)) {
    Log::Error("LoadUtility: " + path + " is nested too deep");
    return std::nullopt;
  }
  return text;
}

bool LoadUtility::DirectorJson(const std::string& path) {
  std::error_code ec;
  // Removing a file that is not there sets no error, so a missing file also answers true.
  fs::remove(path, ec);
  if (ec) {
    Log::Error("LoadUtility: " + path + " cannot be deleted: " + ec.message());
    return false;
  }
  return true;
}

std::string LoadUtility::CreateFolder(const std::string& path, const std::string& FolderName) {
  std::string joined = path + FolderName;
  std::error_code ec;
  if (!fs::is_directory(joined, ec)) fs::create_directories(joined, ec);
  // An error from create_directories ends this test early, so ec still holds that reason for the
  // log line.
  if (ec || !fs::is_directory(joined, ec)) {
    Log::Error("LoadUtility: the folder " + joined + " cannot be made" + (ec ? ": " + ec.message() : std::string()));
    return {};
  }
  return joined;
}

std::optional<LoadedSprite> LoadUtility::ReadSprite(const std::string& path) {
  fs::path folder = fs::path(PersistentDataPath()) / "CusPNG";
  std::error_code ec;
  // Only a gate: one regular file ending in exactly ".png" directly in the folder opens it, and
  // `path` itself need not be that file.
  bool anyPng = false;
  if (fs::is_directory(folder, ec)) {
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".png") {
        anyPng = true;
        break;
      }
    }
  }
  if (!anyPng) return std::nullopt;
  auto bytes = Resources::ReadFile(path);
  if (!bytes) {
    Log::Error("LoadUtility: " + path + " cannot be read");
    return std::nullopt;
  }
  std::string why;
  auto image = ImageCodec::DecodeBytes(*bytes, why);
  if (!image) {
    Log::Error("LoadUtility: " + path + ": " + why);
    return std::nullopt;
  }
  LoadedSprite sprite;
  sprite.width = static_cast<float>(image->width);
  sprite.height = static_cast<float>(image->height);
  sprite.texture = std::move(*image);
  return sprite;
}

std::optional<XmlDocument> LoadUtility::GetXMLInStreaming(const std::string& name) {
  std::string why;
  auto path = SafePath::Resolve(Resources::Root(), name, why);
  if (!path) {
    // A refused name may hold control bytes, so it is made printable here; a name that passed
    // cannot, and the lines below log it as it is.
    Log::Error("LoadUtility: the packaged file \"" + SafePath::Printable(name) + "\" is refused: " + why);
    return std::nullopt;
  }
  auto text = Resources::ReadFile(*path);
  if (!text) {
    Log::Error("LoadUtility: the packaged file " + name + " cannot be read");
    return std::nullopt;
  }
  auto doc = XmlDocument::Parse(*text, why);
  if (!doc) Log::Error("LoadUtility: " + name + " is not XML: " + why);
  return doc;
}

}  // namespace pelvora
