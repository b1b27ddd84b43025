/*
 * Loads skin pictures from the program's skins folder into 32-bit pixel bitmaps and draws them
 * with AlphaBlend. Decoding tries the program's own PNG decoder on the whole file and falls back
 * to GDI+. Shared loads go through a process-wide map, so a picture decoded ahead by DecodeShared
 * is taken by the first image that asks and then dropped from the map. Each image keeps the recipe
 * it came from: its path and whether it was shared, or the image and part it was cropped from.
 * That recipe lets Release free its bitmap and Restore rebuild it.
 */
#include "controls/skin_image_win.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "config/folders.h"
#include "controls/once_map.h"
#include "controls/png_decode.h"
#include "platform/platform.h"

namespace ui {

namespace {

using Picture = std::shared_ptr<const SkinPixels>;

// Decodes `path` with GDI+ into the premultiplied pixels `target(width, height)` provides (null
// when it cannot).
template <typename Target>
bool DecodeWithGdiplus(const std::wstring& path, Target target, PngAlpha alpha) {
  // PARGB asks GDI+ for premultiplied pixels and ARGB for straight ones; AlphaBlend with
  // AC_SRC_ALPHA takes premultiplied ones.
  const Gdiplus::PixelFormat format =
      alpha == PngAlpha::kStraight ? PixelFormat32bppARGB : PixelFormat32bppPARGB;
  Gdiplus::Bitmap decoded(path.c_str());
  if (decoded.GetLastStatus() != Gdiplus::Ok) return false;
  const int width = static_cast<int>(decoded.GetWidth());
  const int height = static_cast<int>(decoded.GetHeight());
  if (width <= 0 || height <= 0) return false;
  // The target supplies a buffer of width * height 32-bit pixels, so GDI+ writes into it with no
  // extra copy.
  uint32_t* pixels = target(width, height);
  if (!pixels) return false;
  Gdiplus::BitmapData data = {};
  data.Width = static_cast<UINT>(width);
  data.Height = static_cast<UINT>(height);
  // Rows are packed at 4 bytes a pixel: a 10-pixel-wide picture has a 40-byte stride.
  data.Stride = width * 4;
  data.PixelFormat = format;
  data.Scan0 = pixels;
  Gdiplus::Rect all(0, 0, width, height);
  // Reads straight into the target, converted to the asked alpha form on the way.
  if (decoded.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, format,
                       &data) != Gdiplus::Ok)
    return false;
  // With a user buffer the pixels are already in the target once the lock succeeded; unlocking
  // ends the read.
  decoded.UnlockBits(&data);
  return true;
}

// Larger than any skin picture; a file beyond it is left to GDI+ whole.
constexpr size_t kMaxOwnDecodeBytes = 64u << 20;

// Our skins' pictures (8-bit RGB or RGBA PNG) are decoded here in a few milliseconds; GDI+,
// which under Wine takes tens of milliseconds a picture and more to start its codecs, reads only
// the forms our decoder refuses.
template <typename Target>
bool DecodeInto(const std::wstring& path, Target target, PngAlpha alpha = PngAlpha::kPremultiplied) {
  std::vector<uint8_t> bytes;
  // If the file cannot be read within the size limit, or the decoder refuses it, GDI+ decodes it
  // from the path.
  if (plat::ReadWholeFile(std::u16string(path.begin(), path.end()), bytes, kMaxOwnDecodeBytes) &&
      DecodePng(bytes.data(), bytes.size(), target, alpha))
    return true;
  return DecodeWithGdiplus(path, target, alpha);
}

Picture DecodePicture(const std::wstring& path, PngAlpha alpha = PngAlpha::kPremultiplied) {
  // Each decode fills a new picture, which callers then see only as const.
  auto picture = std::make_shared<SkinPixels>();
  const bool decoded = DecodeInto(
      path,
      [&picture](int width, int height) {
        picture->width = width;
        picture->height = height;
        picture->pixels.resize(static_cast<size_t>(width) * height);
        return picture->pixels.data();
      },
      alpha);
  // A failed decode gives null, not an empty picture.
  return decoded ? picture : nullptr;
}

// Never destroyed, so that no image loaded or released during static destruction finds it
// gone. It holds a picture only from its decode until an image takes it.
OnceMap<std::wstring, Picture>& Pictures() {
  static auto* cache = new OnceMap<std::wstring, Picture>;
  return *cache;
}

Picture Decoded(const std::wstring& path) {
  return Pictures().Get(path, [&path] { return DecodePicture(path); });
}

}  // namespace

std::shared_ptr<const SkinPixels> DecodedSkin(const std::u16string& name) { return Decoded(SkinPath(name)); }

void ForgetDecodedSkins() { Pictures().Clear(); }

// This result is not cached: each call decodes the file again, with straight alpha.
std::shared_ptr<const SkinPixels> DecodeSkinStraight(const std::u16string& name) {
  return DecodePicture(SkinPath(name), PngAlpha::kStraight);
}

std::wstring SkinPath(const std::u16string& name) {
  // The name is appended to the program folder followed by skins\, so u"bar.png" becomes the
  // folder plus skins\bar.png. Each char16_t copies to one 16-bit wchar_t.
  std::u16string path = g_ProgramFolder + u"skins\\" + name;
  return std::wstring(path.begin(), path.end());
}

SkinImage::SkinImage(SkinImage&& other) noexcept { *this = std::move(other); }

SkinImage& SkinImage::operator=(SkinImage&& other) noexcept {
  if (this != &other) {
    // This image's bitmap is freed first. The context is moved and the other fields swapped, so
    // `other` is left holding the cleared values.
    Reset();
    m_context = std::move(other.m_context);
    std::swap(m_pixels, other.m_pixels);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_path, other.m_path);
    std::swap(m_shared, other.m_shared);
    std::swap(m_cropSource, other.m_cropSource);
    std::swap(m_cropPart, other.m_cropPart);
    std::swap(m_released, other.m_released);
  }
  return *this;
}

void SkinImage::Reset() {
  m_context.Free();
  m_pixels = nullptr;
  m_width = m_height = 0;
  m_path.clear();
  m_shared = false;
  m_cropSource = nullptr;
  m_released = false;
}

void SkinImage::Release() {
  // Only an image with a recipe (a path or a crop source) is released; one filled by Allocate or
  // CopyPixels alone keeps its pixels, since nothing could rebuild it.
  if (!m_pixels || (m_path.empty() && !m_cropSource)) return;
  m_context.Free();
  m_pixels = nullptr;
  m_released = true;
}

bool SkinImage::Restore() {
  // An image that was not released has nothing to rebuild.
  if (!m_released) return !empty();
  // Each load starts with a Reset, which forgets the recipe: keep it aside.
  const std::wstring path = m_path;
  const SkinImage* source = m_cropSource;
  const RECT part = m_cropPart;
  // A shared image decodes through the map again, because LoadShared erased its entry.
  if (!path.empty()) return m_shared ? LoadShared(path) : Load(path);
  return CropFrom(*source, part);
}

// The image is reset first, so a failed allocation leaves it empty.
bool SkinImage::Allocate(int width, int height) {
  Reset();
  if (width <= 0 || height <= 0) return false;
  uint32_t* pixels = nullptr;
  if (!m_context.Hold(nullptr, CreatePixelBitmap(width, height, &pixels))) return false;
  m_pixels = pixels;
  m_width = width;
  m_height = height;
  return true;
}

bool SkinImage::Load(const std::wstring& path) {
  Reset();
  const bool decoded = DecodeInto(
      path, [this](int width, int height) { return Allocate(width, height) ? m_pixels : nullptr; });
  if (!decoded) {
    // A decode that fails after allocating leaves a partly written bitmap, which this second Reset
    // drops.
    Reset();
    return false;
  }
  GdiFlush();
  m_path = path;
  return true;
}

bool SkinImage::LoadShared(const std::wstring& path) {
  const Picture picture = Decoded(path);
  // The image copies the pixels below, so the map no longer holds this picture after the load.
  Pictures().Erase(path);
  if (!picture) {
    Reset();
    return false;
  }
  // On failure, Allocate has already reset the image.
  if (!CopyPixels(picture->pixels.data(), picture->width, picture->height)) return false;
  m_path = path;
  m_shared = true;
  return true;
}

void ReleaseImages(std::initializer_list<SkinImage*> images) {
  for (SkinImage* image : images) image->Release();
}

void RestoreImages(std::initializer_list<SkinImage*> images) {
  for (SkinImage* image : images) image->Restore();
}

bool SkinImage::LoadSkin(const std::u16string& name) { return LoadShared(SkinPath(name)); }

bool SkinImage::CopyPixels(const uint32_t* pixels, int width, int height) {
  if (!Allocate(width, height)) return false;
  // The source must hold width * height pixels.
  std::memcpy(m_pixels, pixels, static_cast<size_t>(width) * height * 4);
  return true;
}

bool SkinImage::CropFrom(const SkinImage& source, const RECT& part) {
  Reset();
  const int width = part.right - part.left;
  const int height = part.bottom - part.top;
  // The part must lie wholly inside the source: in a 16×16 source, a part from (8,0) to (16,8) is
  // accepted, while one whose right edge is 17 is refused.
  if (!source.m_pixels || width <= 0 || height <= 0 || part.left < 0 || part.top < 0 ||
      part.right > source.m_width || part.bottom > source.m_height)
    return false;
  if (!Allocate(width, height)) return false;
  // The copy goes row by row because the part's rows are not contiguous in the source; row r
  // starts at (top + r) * sourceWidth + left.
  for (int row = 0; row < height; ++row)
    std::memcpy(m_pixels + static_cast<size_t>(row) * width,
                source.m_pixels + static_cast<size_t>(part.top + row) * source.m_width + part.left,
                static_cast<size_t>(width) * 4);
  // Restore crops again from this pointer later, so the source must still exist then.
  m_cropSource = &source;
  m_cropPart = part;
  return true;
}

// The picture is decoded ahead and left in the map for a later LoadShared of the same path.
void SkinImage::DecodeShared(const std::wstring& path) { Decoded(path); }

uint32_t SkinImage::StraightPixel(int x, int y) const {
  if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const uint32_t p = m_pixels[static_cast<size_t>(y) * m_width + x];
  const uint32_t a = p >> 24;
  // Fully transparent pixels come back as 0 and opaque ones unchanged, with no division.
  if (a == 0 || a == 255) return a == 0 ? 0 : p;
  // This undoes premultiplication with rounding, capped at 255: with a = 128 and c = 64, (16320 +
  // 64) / 128 = 128.
  auto straight = [a](uint32_t c) { return (c * 255 + a / 2) / a > 255 ? 255 : (c * 255 + a / 2) / a; };
  return (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) |
         straight(p & 0xFF);
}

void SkinImage::Draw(HDC dc, int x, int y) const {
  Draw(dc, RECT{x, y, x + m_width, y + m_height}, RECT{0, 0, m_width, m_height});
}

void SkinImage::Draw(HDC dc, const RECT& target) const { Draw(dc, target, RECT{0, 0, m_width, m_height}); }

void SkinImage::Draw(HDC dc, const RECT& target, const RECT& source) const {
  if (!m_pixels || !dc) return;
  // A constant alpha of 255 with AC_SRC_ALPHA blends each pixel by its own premultiplied alpha.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The target and source rects may differ in size, in which case AlphaBlend stretches the
  // picture.
  AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             m_context.dc(), source.left, source.top, source.right - source.left, source.bottom - source.top,
             blend);
}

}  // namespace ui
