// The 3D device of the hardware renderer: screen-space vertices drawn primitive by
// primitive with a small set of render states, and 256 x 256 palettized textures named by
// handle. The OpenGL device (gl_device.h) draws them; the recording device below keeps every
// call for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// A transformed and lit vertex: screen position in pixels, depth 0..1, reciprocal w, diffuse
// and specular colours as 0xAARRGGBB (the specular alpha is the fog factor, 0xff no fog) and
// texture coordinates.
struct TLVertex {
    float sx = 0, sy = 0, sz = 0, rhw = 0;
    uint32_t color = 0, specular = 0;
    float tu = 0, tv = 0;
};

enum class Primitive : int32_t { kPointList = 1, kLineStrip = 3, kTriangleFan = 6 };

enum class RenderState : int32_t {
    kTextureHandle,
    kTextureMag,  // kFilterNearest or kFilterLinear
    kTextureMin,
    kSrcBlend,  // a Blend value
    kDestBlend,
    kAlphaBlendEnable,
    kDitherEnable,
    kFogEnable,
    kFogColor,  // 0x00RRGGBB
    kStippledAlpha,
    kColorKeyEnable,
};
enum : uint32_t { kFilterNearest = 1, kFilterLinear = 2 };
enum : uint32_t { kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6 };

constexpr int kTextureSize = 256;

// The render states a frame begins with (by RenderState; kFogColor is kept from the last
// frame): no texture, linear filtering, alpha blending factors but blending off, dithering,
// no fog, no stippling, no colour key.
constexpr std::array<uint32_t, 11> kDefaultStates = {0, kFilterLinear, kFilterLinear, kBlendSrcAlpha, kBlendInvSrcAlpha,
                                                     0, 1, 0, 0, 0, 0};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual void DrawPrimitive(Primitive type, const TLVertex* vertices, int count) = 0;

    // Textures. Bits per texel of the device's texture format (8 = palettized) and the free
    // texture memory in bytes.
    virtual int TextureBits() const = 0;
    virtual int64_t FreeTextureMemory() const = 0;
    // A new texture; 0 when the device has no room for one.
    virtual uint32_t CreateTexture() = 0;
    // Fills a texture from kTextureSize x kTextureSize palette indices (rows top first) and a
    // 256-entry 0x00RRGGBB palette; with colourKey, index 0 is transparent.
    virtual void LoadTexture(uint32_t handle, const uint8_t* texels, const uint32_t* palette, bool colourKey) = 0;
    virtual void ReleaseTexture(uint32_t handle) = 0;

    // The frame of a device that keeps a picture of its own: begun with the picture cleared
    // to colour (0x00RRGGBB) and the render states at their defaults (kDefaultStates; the fog
    // colour kept), ended with every command finished, and read back (0x00RRGGBB, rows top
    // first, PictureWidth() a row). A device without a picture reads back nothing.
    virtual void BeginScene(uint32_t /*colour*/) {}
    virtual void EndScene() {}
    virtual void ReadPixels(std::vector<uint32_t>* rgb) const { rgb->clear(); }
    virtual int PictureWidth() const { return 0; }
};

}  // namespace gfx
