/*
 * Owns the 8-bit surfaces of a flight view and does the locking, copying, queued copying and
 * presenting on them. Initialize3D must succeed before the surfaces are there; after that callers
 * name them by index, and MapIndex turns the two page indices into real slots. Copies queued for
 * the current page wait until BltBatch replays them onto the primary surface, which PresentPage
 * hands to the presenter. With a render device set, BeginFrame and EndFrame bracket a hardware
 * scene and read its picture back.
 */
#include "screen/dd_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_reporter.h"
#include "platform/gfx/render_device.h"
#include "render/hw_batch.h"

CDDView* g_pFlightView = nullptr;

namespace {

struct ResultName {
    int code;
    const char* name;
};
constexpr ResultName kResultNames[] = {
    {kDDOk, "DD_OK"},
    {kDDErrGeneric, "DDERR_GENERIC"},
    {kDDErrInvalidParams, "DDERR_INVALIDPARAMS"},
    {kDDErrOutOfMemory, "DDERR_OUTOFMEMORY"},
    {kDDErrSurfaceLost, "DDERR_SURFACELOST"},
    {kDDErrSurfaceBusy, "DDERR_SURFACEBUSY"},
    {kDDErrNoSurface, "DDERR_NOTFOUND"},
    {kDDErrInvalidRect, "DDERR_INVALIDRECT"},
    {kDDErrNotLocked, "DDERR_NOTLOCKED"},
    {kDDErrNoPresenter, "DDERR_NOHWND"},
    {kDDErrPresentFailed, "DDERR_SURFACEISOBSCURED"},
};

// A rectangle wholly outside comes out inverted: left 250, right 300 on a surface 200 wide gives
// 250 and 200. Callers must test for empty.
gfx::Rect ClipRect(const gfx::Rect& r, const gfx::Surface8& s) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.Width()), std::min(r.bottom, s.Height())};
}

}  // namespace

const char* DDResultName(int code) {
    for (const ResultName& r : kResultNames)
        if (r.code == code) return r.name;
    return "Unknown Error Code";
}

CDDView::CDDView() = default;

CDDView::~CDDView() {
    // Another view may have become the active one, so the global is cleared only when it points
    // here.
    if (g_pFlightView == this) g_pFlightView = nullptr;
}

// The ranges are checked before the shutdown, so a refused call leaves the present surfaces alone.
// When a surface can't be created the function returns with started_ still false.
bool CDDView::Initialize3D(int resolution, int maxVDelta, int maxHDelta, const ViewSurfaceSizes& sizes) {
    if (maxVDelta < 0 || maxVDelta > 100 || maxHDelta < 0 || maxHDelta > 100) return false;
    Shutdown3D();
    maxVDelta_ = maxVDelta;
    resolutionIndex_ = resolution == 2 ? 1 : (resolution == 3 ? 2 : 0);
    screenWidth_ = sizes.screenWidth;
    screenHeight_ = sizes.screenHeight;
    artPages_ = std::clamp(sizes.artPages, 1, 12);
    auto create = [this](int index, int32_t w, int32_t h) {
        auto s = std::make_unique<gfx::Surface8>();
        if (!s->Create(w, h) || w <= 0 || h <= 0) {
            ReportError("CreateSurface : ", kDDErrOutOfMemory);
            return false;
        }
        surfaces_[static_cast<size_t>(index)] = std::move(s);
        return true;
    };
    // Each step runs only while `ok` holds, so the first failure stops the creation of further
    // surfaces.
    bool ok = create(kSurfacePrimary, screenWidth_, screenHeight_);
    if (safeMode_) ok = ok && create(kSurfaceSafe, screenWidth_, screenHeight_);
    ok = ok && create(kSurface3D, sizes.width3D, sizes.height3D);
    for (int i = 0; ok && i < artPages_; ++i) ok = create(kSurfaceArtFirst + i, sizes.width3D, sizes.height3D);
    ok = ok && create(kSurfaceArtScratch, sizes.width3D, sizes.height3D);
    ok = ok && create(kSurfaceDash, sizes.dashWidth, sizes.dashHeight);
    // A width of 0 means no full-screen dash and is no failure. Otherwise the width is rounded up
    // to a multiple of 4: 637 gives 640.
    if (ok && sizes.fullDashWidth > 0)
        ok = create(kSurfaceFullDash, (sizes.fullDashWidth + 3) & ~3, sizes.fullDashHeight);
    ok = ok && create(kSurfaceHorizon, 200, 200);
    if (ok && sizes.fullBuffWidth > 0) ok = create(kSurfaceFullBuff, sizes.fullBuffWidth, sizes.fullBuffHeight);
    // At least one row, because `create` refuses a height of 0.
    ok = ok && create(kSurfaceTextString, screenWidth_, std::max(1, sizes.textBandHeight));
    if (!ok) return false;
    page_ = 0;
    queueCount_ = {0, 0};
    if (!palette_) palette_ = std::make_unique<gfx::Palette>();
    started_ = true;
    return true;
}

// The palette and the render device are kept, so a later Initialize3D goes on with the same
// palette.
void CDDView::Shutdown3D() {
    for (auto& s : surfaces_) s.reset();
    locks_ = {};
    queueCount_ = {0, 0};
    started_ = false;
}

// The picture read from the previous device is dropped, so it can't be taken for one of the new
// device.
void CDDView::SetHardwareDevice(gfx::RenderDevice* device) {
    hwDevice_ = device;
    hwPicture_.clear();
    hwPictureWidth_ = 0;
    hwWindow_ = HardwareWindow{};
}

bool CDDView::BeginFrame(uint32_t colour) {
    if (!hwDevice_) return false;
    hwDevice_->BeginScene(colour);
    // The device's states are its defaults again; the batch gives it back what it remembers.
    if (D3DBatchDevice() == hwDevice_) D3DBatchBeginFrame();
    return true;
}

bool CDDView::EndFrame() {
    if (!hwDevice_) return false;
    // Batched geometry must be flushed while the scene is still open, and the pixels are read only
    // after it has ended.
    FlushD3DBatch();
    hwDevice_->EndScene();
    hwDevice_->ReadPixels(&hwPicture_);
    hwPictureWidth_ = hwDevice_->PictureWidth();
    return !hwPicture_.empty();
}

// -1 is the primary surface in either mode, while 0 becomes the separate page in safe mode. Other
// values pass through unchecked; GetSurface tests the range.
int CDDView::MapIndex(int index) const {
    if (index == -1) return kSurfacePrimary;
    if (index == 0) return safeMode_ ? kSurfaceSafe : kSurfacePrimary;
    return index;
}

gfx::Surface8* CDDView::GetSurface(int index) {
    const int i = MapIndex(index);
    if (i < 0 || i >= kSurfaceCount) return nullptr;
    return surfaces_[static_cast<size_t>(i)].get();
}

// The output is cleared first, so after a failure it holds null and pitch 0. Each success needs a
// ReleaseBits, since BltSurface refuses a locked surface.
bool CDDView::GetBits(int index, SurfaceBits* out) {
    out->bits = nullptr;
    out->pitch = 0;
    gfx::Surface8* s = GetSurface(index);
    if (!s) return false;
    // Makes the next failLocks_ calls fail, one used up per call: at 2, two calls fail and the
    // third locks.
    if (failLocks_ > 0) {
        --failLocks_;
        ReportError("Lock : ", kDDErrSurfaceBusy);
        return false;
    }
    gfx::LockedBits bits;
    if (!s->Lock(bits)) {
        ReportError("Lock : ", kDDErrSurfaceBusy);
        return false;
    }
    out->bits = bits.bits;
    out->kind = kSystemMemory;
    out->pitch = bits.pitch;
    // Stored under the mapped index, so that 0 and -1 share one record when both mean the primary
    // surface.
    locks_[static_cast<size_t>(MapIndex(index))] = *out;
    return true;
}

void CDDView::ReleaseBits(int index) {
    gfx::Surface8* s = GetSurface(index);
    if (!s) return;
    s->Unlock();
    locks_[static_cast<size_t>(MapIndex(index))] = SurfaceBits{};
}

// A null rectangle means the whole surface. The flags are tried in the order fill, stretch, colour
// key, and a plain copy is what remains.
bool CDDView::BltSurface(int src, int dst, const gfx::Rect* srcRect, const gfx::Rect* dstRect, int colour, int flags) {
    gfx::Surface8* d = GetSurface(dst);
    if (!d) return false;
    if (d->IsLocked()) {
        ReportError("BltSurface : ", kDDErrSurfaceBusy);
        return false;
    }
    const gfx::Rect dr = dstRect ? *dstRect : d->Bounds();
    if (flags & kBltFill) {
        // The source named is ignored: a fill of the destination rectangle.
        const gfx::Rect r = ClipRect(dr, *d);
        if (r.IsEmpty()) return false;
        d->Fill(&r, static_cast<uint8_t>(colour));
        return true;
    }
    gfx::Surface8* s = GetSurface(src);
    if (!s || s->IsLocked()) return false;
    const gfx::Rect sr = srcRect ? *srcRect : s->Bounds();
    if (flags & kBltStretch) {
        // Equal sizes need no stretching and fall through, so there the colour key still works.
        // When the sizes differ the key is ignored.
        if (sr.Width() != dr.Width() || sr.Height() != dr.Height()) return gfx::StretchBlit(*d, dr, *s, sr);
    }
    // Only the left and top of the destination are used here; the size comes from the source
    // rectangle.
    if (flags & kBltColourKey) return gfx::BlitKeyed(*d, dr.left, dr.top, *s, sr, static_cast<uint8_t>(colour));
    return gfx::Blit(*d, dr.left, dr.top, *s, sr);
}

bool CDDView::AppendToQueue(int page, const QueueEntry& e) {
    int& n = queueCount_[static_cast<size_t>(page)];
    if (n >= kQueueSize) return false;
    queues_[static_cast<size_t>(page)][static_cast<size_t>(n++)] = e;
    return true;
}

bool CDDView::QueueBlt(const gfx::Rect& dstRect, const gfx::Rect& srcRect, int srcSurface, int flags, int colour) {
    return AppendToQueue(page_, QueueEntry{dstRect, srcRect, srcSurface, flags, colour});
}

bool CDDView::QueueColorFill(const gfx::Rect& dstRect, const gfx::Rect& srcRect, int srcSurface, int flags,
                             int colour) {
    // Refused when either page's queue is full, even if the current page still has room.
    if (queueCount_[0] >= kQueueSize || queueCount_[1] >= kQueueSize) return false;
    return AppendToQueue(page_, QueueEntry{dstRect, srcRect, srcSurface, flags, colour});
}

// Replays the entries in the order they were queued. One that fails is reported and the rest still
// run, and the queue is emptied either way.
void CDDView::BltBatch() {
    const int n = queueCount_[static_cast<size_t>(page_)];
    for (int i = 0; i < n; ++i) {
        const QueueEntry& e = queues_[static_cast<size_t>(page_)][static_cast<size_t>(i)];
        if (!BltSurface(e.srcSurface, -1, &e.src, &e.dst, e.colour, e.flags))
            ReportError("BltBatch : ", kDDErrInvalidRect);
    }
    queueCount_[static_cast<size_t>(page_)] = 0;
}

// The first thing that is lacking sets the result: the page or palette, then the presenter, then
// the presenting itself. Only a success is counted.
int CDDView::PresentPage() {
    gfx::Surface8* page = GetSurface(-1);
    int rc = kDDOk;
    if (!page || !palette_) rc = kDDErrNoSurface;
    else if (!presenter_) rc = kDDErrNoPresenter;
    else if (!presenter_->PresentFrame(*page, *palette_)) rc = kDDErrPresentFailed;
    if (rc == kDDOk) ++presents_;
    return rc;
}

int CDDView::SetVDelta(int value) {
    vDelta_ = std::clamp(value, 0, maxVDelta_);
    return 1;
}

// Starting from a new object means that no entry of the old palette survives, even when the given
// one carries fewer. SetDDPaletteEntries alone leaves entries past the count unchanged.
bool CDDView::InitPalette(const PaletteBuffer& palette) {
    // The new palette replaces the old one, which is freed with it.
    palette_ = std::make_unique<gfx::Palette>();
    SetDDPaletteEntries(palette);
    return true;
}

void CDDView::SetDDPaletteEntries(const PaletteBuffer& palette) {
    if (!palette_) palette_ = std::make_unique<gfx::Palette>();
    // Every entry the palette carries, 255 included.
    const int count = std::clamp<int>(palette.count, 0, gfx::Palette::kSize);
    std::vector<gfx::PaletteEntry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[static_cast<size_t>(i)] = {palette.rgb[i][0], palette.rgb[i][1], palette.rgb[i][2], 0};
    if (count > 0) palette_->SetEntries(0, count, entries.data());
}

// Keeps the last message and a running count besides writing the log.
void CDDView::ReportError(const std::string& prefix, int code) {
    lastReport_ = prefix + DDResultName(code);
    ++reports_;
    g_ErrorReporter.WriteLog(lastReport_ + "\n");
}
