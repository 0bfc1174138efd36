// The view context: the view port, projection and view matrices that every drawing routine
// of both renderers reads for the current frame.
#pragma once

#include <cstdint>

#include "render/raster.h"

struct ViewContext {
    int32_t viewMatrix[16] = {};   // 16.16, camera axes as columns
    float viewMatrixF[16] = {};    // hardware path: camera axes as rows, no translation
    int32_t terrainEye[3] = {};    // world position of the view for this frame
    float clipLeftF = 0, clipRightF = 0, clipTopF = 0, clipBottomF = 0;  // right, bottom + 1
    float nearF = 50.0f, farF = 3200.0f;
    float centreXF = 0, centreYF = 0;
    float aspectF = 1.0f;
    float zoomF = 1.0f;
    int32_t clipLeft = 0, clipRight = -1, clipTop = 0, clipBottom = -1;  // inclusive
    int32_t nearPlane = 0x320000, farPlane = 0xC800000;  // 16.16
    int32_t centreX = 0, centreY = 0;
    int32_t zoom = 0x10000;    // 16.16; 0 reads as 0x10000
    int32_t aspect = 0x10000;  // 16.16 width / height
    RenderTarget* target = nullptr;
    RasterBitmap bitmap;
    RenderTarget renderTarget;
    int32_t frameTick = 0;
    int32_t zoomInt = 1;
    uint32_t flags = 0;  // bit 16: the camera matrix is a still picture's own
};

// The one view context of the program.
extern ViewContext g_ViewContext;
