#include "render/hw_overlays.h"

#include <cmath>

#include "render/hw_batch.h"

int32_t SectorGridLinesHW(int32_t eye, float origin, float sign, float scale, float lo, float hi, float* out,
                          int32_t max) {
    const float step = 32768.0f * scale;
    if (!(step > 0.5f) || max <= 0) return 0;
    const float first = origin + sign * float((0x7FFF - eye / 16) & 0x7FFF) * scale;
    int32_t n = 0;
    // Back to the first line inside the range, then every step on.
    float p = first - std::floor((first - lo) / step) * step;
    for (; p <= hi && n < max; p += step)
        if (p >= lo) out[n++] = p;
    return n;
}

int32_t DrawSectorGridHW(const ViewContext& ctx, const int32_t eye[3]) {
    if (eye[2] < 16) return 0;
    const float halfW = (ctx.clipRightF - ctx.clipLeftF) / 2, halfH = (ctx.clipBottomF - ctx.clipTopF) / 2;
    const float scale = halfW / float(eye[2] / 16);
    constexpr int kMax = 64;
    float xs[kMax], ys[kMax];
    const int32_t nx = SectorGridLinesHW(eye[0], ctx.clipLeftF + halfW, 1.0f, scale, ctx.clipLeftF, ctx.clipRightF - 1, xs, kMax);
    const int32_t ny = SectorGridLinesHW(eye[1], ctx.clipTopF + halfH, -1.0f, scale, ctx.clipTopF, ctx.clipBottomF - 1, ys, kMax);
    int32_t drawn = 0;
    for (int32_t i = 0; i < nx; ++i)
        drawn += D3DBatchLine(xs[i], ctx.clipTopF, xs[i], ctx.clipBottomF - 1, 0) == 0;
    for (int32_t i = 0; i < ny; ++i)
        drawn += D3DBatchLine(ctx.clipLeftF, ys[i], ctx.clipRightF - 1, ys[i], 0) == 0;
    return drawn;
}
