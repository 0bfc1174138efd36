// A render device for tests: it records the calls made to it and keeps a plain picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/render_device.h"

namespace gfx {

// Keeps every call in order, as text ("state 5 2", "draw 6 4", "create 3", "load 3"), and
// the vertices of every draw.
class RecordingDevice : public RenderDevice {
public:
    struct Draw {
        Primitive type;
        std::vector<TLVertex> vertices;
    };
    int textureBits = 8;
    int64_t freeTextureMemory = 2 * 1024 * 1024;
    int textureRoom = 1 << 30;  // textures CreateTexture still makes

    std::vector<std::string> calls;
    std::vector<Draw> draws;
    // The value each state was last set to.
    std::array<uint32_t, 16> states{};
    int created = 0, released = 0;
    // The picture: pictureWidth x pictureHeight in the colour of the last BeginScene.
    int pictureWidth = 0, pictureHeight = 0;
    uint32_t pictureColour = 0;

    void SetRenderState(RenderState state, uint32_t value) override;
    void DrawPrimitive(Primitive type, const TLVertex* vertices, int count) override;
    int TextureBits() const override { return textureBits; }
    int64_t FreeTextureMemory() const override { return freeTextureMemory; }
    uint32_t CreateTexture() override;
    void LoadTexture(uint32_t handle, const uint8_t* texels, const uint32_t* palette, bool colourKey) override;
    void ReleaseTexture(uint32_t handle) override;
    void BeginScene(uint32_t colour) override;  // "begin <colour>"; the states their defaults
    void EndScene() override;                   // "end"
    void ReadPixels(std::vector<uint32_t>* rgb) const override;
    int PictureWidth() const override { return pictureWidth; }
    // The calls made since the last Clear.
    void Clear() { calls.clear(); draws.clear(); }
    int CountCalls(const std::string& prefix) const;

private:
    uint32_t nextHandle_ = 1;
};

}  // namespace gfx
