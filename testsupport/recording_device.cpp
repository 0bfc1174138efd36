/*
 * Logs device calls as text in the order they arrive, while draws also copies each draw's vertices
 * and states holds the last value of each render state. Nothing is rasterised: BeginScene stores
 * one colour and ReadPixels fills the whole picture with it. The const queries leave no line in
 * the log.
 */
#include "testsupport/recording_device.h"

#include <algorithm>

namespace gfx {

void RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
    calls.push_back("state " + std::to_string(static_cast<int>(state)) + " " + std::to_string(value));
    states[static_cast<size_t>(state)] = value;
}

void RecordingDevice::DrawPrimitive(Primitive type, const TLVertex* vertices, int count) {
    calls.push_back("draw " + std::to_string(static_cast<int>(type)) + " " + std::to_string(count));
    draws.push_back({type, std::vector<TLVertex>(vertices, vertices + count)});
}

uint32_t RecordingDevice::CreateTexture() {
    // 0 means textureRoom is used up; handles count up from 1, and a refused call is not logged.
    if (textureRoom <= 0) return 0;
    --textureRoom;
    ++created;
    const uint32_t h = nextHandle_++;
    calls.push_back("create " + std::to_string(h));
    return h;
}

void RecordingDevice::LoadTexture(uint32_t handle, const uint8_t*, const uint32_t*, bool) {
    calls.push_back("load " + std::to_string(handle));
}

void RecordingDevice::ReleaseTexture(uint32_t handle) {
    ++released;
    calls.push_back("release " + std::to_string(handle));
}

void RecordingDevice::BeginScene(uint32_t colour) {
    calls.push_back("begin " + std::to_string(colour));
    pictureColour = colour;
    // The defaults go straight into states, adding no "state" lines, and the fog colour keeps its
    // value.
    for (size_t i = 0; i < kDefaultStates.size(); ++i)
        if (i != static_cast<size_t>(RenderState::kFogColor)) states[i] = kDefaultStates[i];
}

void RecordingDevice::EndScene() { calls.push_back("end"); }

void RecordingDevice::ReadPixels(std::vector<uint32_t>* rgb) const {
    rgb->assign(size_t(std::max(pictureWidth, 0)) * size_t(std::max(pictureHeight, 0)), pictureColour);
}

int RecordingDevice::CountCalls(const std::string& prefix) const {
    int n = 0;
    // The prefix "load 3" also counts "load 30".
    for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

}  // namespace gfx
