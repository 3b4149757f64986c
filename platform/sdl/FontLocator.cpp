/*
 * Picks the font file and face for text, asking fontconfig what is installed. Find takes a
 * readable configured file as it is, then tries the Chinese patterns in turn and at last a plain
 * sans-serif, logging when Chinese will be missing. Lookups run inside a Session, and their
 * results are copied into a FontChoice, so nothing returned points into fontconfig once it is shut
 * down.
 */
#include "platform/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "platform/Log.h"

namespace pelvora {
namespace {

// Coverage is judged by this one character, not by the whole script.
constexpr FcChar32 kZhong = 0x4E2D;

// fontconfig is needed only while a font file is looked for: its configuration and caches are
// released afterwards (also so that leak checks see nothing left).
class Session {
 public:
  // Only the outermost session starts fontconfig: a nested one finds depth_ above zero and just
  // counts itself, and the last to end shuts it down.
  Session() : ok_(depth_ > 0 || FcInit()) {
    if (ok_) ++depth_;
  }
  ~Session() {
    if (ok_ && --depth_ == 0) FcFini();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool ok() const { return ok_; }

 private:
  static inline int depth_ = 0;
  bool ok_;
};

// The best match for a fontconfig pattern, checked for Chinese coverage.
std::optional<FontChoice> Match(const char* pattern, bool needChinese) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return std::nullopt;
  // Both substitutions must come before FcFontMatch: they apply the configuration's rules and fill
  // in the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  std::optional<FontChoice> out;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcCharSet* cs = nullptr;
    // fontconfig returns its closest font even when that lacks the language asked for, so the
    // character set is looked up here.
    bool chinese = FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, kZhong);
    if (chinese || !needChinese) out = FontChoice{reinterpret_cast<const char*>(file), index, chinese};
  }
  // `file` points into this pattern, so the path must already have been copied.
  FcPatternDestroy(match);
  return out;
}

}  // namespace

bool FontLocator::CoversChinese(const std::string& path, int index) {
  Session fc;
  if (!fc.ok()) return false;
  FcBlanks* blanks = nullptr;
  int count = 0;
  FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), index, blanks, &count);
  if (!p) return false;
  FcCharSet* cs = nullptr;
  bool covers = FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, kZhong);
  FcPatternDestroy(p);
  return covers;
}

std::optional<FontChoice> FontLocator::Find(const std::string& configured) {
  if (!configured.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(configured, ec)) {
      FontChoice c{configured, 0, CoversChinese(configured, 0)};
      if (!c.coversChinese) {
        Log::Warning("The font " + configured + " has no Chinese characters; Chinese text will show as boxes.");
      }
      return c;
    }
    Log::Warning("The font " + configured + " cannot be read; looking for an installed font instead.");
  }
  Session fc;
  if (!fc.ok()) {
    Log::Error("fontconfig cannot start; no font for text.");
    return std::nullopt;
  }
  for (const char* pattern : {"sans-serif:lang=zh-cn", "sans-serif:lang=zh-tw", ":lang=zh"}) {
    if (auto c = Match(pattern, true)) return c;
  }
  if (auto c = Match("sans-serif", false)) {
    Log::Warning("No installed font covers Chinese, so Chinese text will show as boxes; using " + c->path +
                 ". Install a Chinese font (fonts-wqy-microhei) or pass one with --font.");
    return c;
  }
  Log::Error("No font found through fontconfig; text will not be drawn.");
  return std::nullopt;
}

}  // namespace pelvora
