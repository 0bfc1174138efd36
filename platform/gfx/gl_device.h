// The OpenGL device of the hardware renderer: an OpenGL context on a wxGLCanvas, drawing
// into an off-screen picture of the display mode's size (640 x 480), which the caller reads
// back as 16-bit 5-6-5 pixels or 0x00RRGGBB and presents like the software picture.
//
// Vertices are screen-space (pixel centres at whole coordinates), drawn in order without a
// depth test and without clipping by depth; the diffuse colour is multiplied by the texture, the specular colour added,
// and the specular alpha is the fog factor (0xff no fog). Textures are kept by the OpenGL
// driver, so the device counts as drawing from system memory: every texture its own handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/render_device.h"

class CWnd;

namespace gfx {

class GlDevice : public RenderDevice {
public:
    // Opens a context on a canvas inside parent's window, or inside a small window of the
    // device's own when parent is null. Null when no context opens (no display, no driver,
    // the window layer not started, no off-screen picture of that size).
    static std::unique_ptr<GlDevice> Open(CWnd* parent, int width, int height);
    ~GlDevice() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The driver's renderer and version texts.
    std::string RendererName() const { return renderer_; }

    // Starts a frame: the context current, the picture cleared to colour (0x00RRGGBB), the
    // states at their defaults (kDefaultStates: no texture, no blending, no fog, no colour
    // key, linear filtering).
    void BeginScene(uint32_t colour) override;
    // Ends the frame (every command finished).
    void EndScene() override;
    // The picture, rows top first.
    void ReadPixels(std::vector<uint32_t>* rgb) const override;
    int PictureWidth() const override { return width_; }
    void ReadPixels565(std::vector<uint16_t>* pixels) const;

    void SetRenderState(RenderState state, uint32_t value) override;
    void DrawPrimitive(Primitive type, const TLVertex* vertices, int count) override;
    int TextureBits() const override { return 16; }
    int64_t FreeTextureMemory() const override { return 0; }
    uint32_t CreateTexture() override;
    void LoadTexture(uint32_t handle, const uint8_t* texels, const uint32_t* palette, bool colourKey) override;
    void ReleaseTexture(uint32_t handle) override;

    struct Impl;

private:
    explicit GlDevice(std::unique_ptr<Impl> impl, int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_, height_;
    std::string renderer_;
};

// Whether an OpenGL device of that size opens on this machine (opened and closed again),
// and the driver's renderer text when it does.
bool ProbeOpenGl(int width, int height, std::string* renderer);

}  // namespace gfx
