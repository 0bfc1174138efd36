// The flight-screen view base: the work surfaces of the flight and film screens, addressed
// by a small index, their locks, the copies between them and the end-of-frame blit queue,
// and the screen's 256-colour palette.
//
// Every surface is an 8-bit system-memory surface. Surface 0 is the screen page: a frame
// reaches the window only when the page is presented (PresentPage) through the
// FramePresenter the window installs. In safe mode the frame is drawn into surface 2 and
// reaches surface 0 through the queued blits run by BltBatch at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/palette.h"
#include "platform/gfx/surface.h"
#include "render/palette_effects.h"

namespace gfx {
class RenderDevice;
}

// Surface indexes.
enum FlightSurface : int {
    kSurfacePrimary = 0,
    kSurfaceSafe = 2,
    kSurface3D = 3,
    kSurfaceArtFirst = 4,      // 4 .. 3 + art page count
    kSurfaceArtScratch = 16,
    kSurfaceDash = 17,
    kSurfaceFullDash = 18,
    kSurfaceHorizon = 19,
    kSurfaceFullBuff = 20,
    kSurface8BitScratch = 21,
    kSurfaceTextString = 22,
    kSurfaceCount = 23,
};

// Results of the view's operations, with the names ReportError writes.
enum DDResult : int {
    kDDOk = 0,
    kDDErrGeneric = 1,
    kDDErrInvalidParams = 2,
    kDDErrOutOfMemory = 3,
    kDDErrSurfaceLost = 4,
    kDDErrSurfaceBusy = 5,
    kDDErrNoSurface = 6,
    kDDErrInvalidRect = 7,
    kDDErrNotLocked = 8,
    kDDErrNoPresenter = 9,
    kDDErrPresentFailed = 10,
};
// The symbolic name of a result ("Unknown Error Code" for any other value).
const char* DDResultName(int code);

// What the window implements to show a page.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // Shows the page through the palette; false when it could not be shown.
    virtual bool PresentFrame(const gfx::Surface8& page, const gfx::Palette& palette) = 0;
};

// What a lock hands out: the first pixel, the memory kind (0x800 system memory) and the
// row pitch in bytes; bits null and pitch 0 on failure.
struct SurfaceBits {
    uint8_t* bits = nullptr;
    int32_t kind = 0;
    int32_t pitch = 0;
};

// Sizes of the surfaces of one display.
struct ViewSurfaceSizes {
    int32_t screenWidth = 640, screenHeight = 480;
    int32_t width3D = 640, height3D = 480;   // 3D surface, art pages and art scratch
    int32_t dashWidth = 640, dashHeight = 250;
    int32_t fullDashWidth = 0, fullDashHeight = 0;  // 0: the full-screen layout is not allowed
    int32_t fullBuffWidth = 0, fullBuffHeight = 0;
    int32_t textBandHeight = 16;
    int32_t artPages = 1;  // 1..12
};

class CDDView {
public:
    static constexpr int kQueueSize = 60;
    static constexpr int kSystemMemory = 0x800;
    // BltSurface flags.
    static constexpr int kBltCopy = 0, kBltColourKey = 1, kBltForced = 2, kBltStretch = 4, kBltFill = 8;

    CDDView();
    virtual ~CDDView();
    CDDView(const CDDView&) = delete;
    CDDView& operator=(const CDDView&) = delete;

    // Starts the display: checks the shake limits (0..100 each; false without touching
    // anything otherwise) and creates every surface. resolution 2 is 800x600, 3 is
    // 1024x768, anything else 640x480 (the sizes say the rest).
    bool Initialize3D(int resolution, int maxVDelta, int maxHDelta, const ViewSurfaceSizes& sizes);
    void Shutdown3D();
    bool Started() const { return started_; }

    void SetSafeMode(bool on) { safeMode_ = on; }
    bool SafeMode() const { return safeMode_; }
    void SetPresenter(FramePresenter* presenter) { presenter_ = presenter; }

    int32_t ScreenWidth() const { return screenWidth_; }
    int32_t ScreenHeight() const { return screenHeight_; }
    int GetResolutionIndex() const { return resolutionIndex_; }
    int ArtPageCount() const { return artPages_; }

    // Index -1 is surface 0; index 0 is surface 2 in safe mode, else surface 0. Null for an
    // index that holds no surface.
    gfx::Surface8* GetSurface(int index);
    // Locks a surface (index mapped as GetSurface); on failure bits and pitch are 0.
    bool GetBits(int index, SurfaceBits* out);
    void ReleaseBits(int index);

    // Copies, colour-keys, stretches or fills between surfaces (flags above; a plain copy of
    // a rectangle is CopySurfaceRect). Rectangles null mean the whole surface; with kBltFill
    // the source is ignored. True on success.
    bool BltSurface(int src, int dst, const gfx::Rect* srcRect, const gfx::Rect* dstRect, int colour, int flags);

    // The end-of-frame queue of the current page: a copy of srcRect of surface srcSurface
    // onto dstRect of the screen page (a fill with `colour` when flags has kBltFill). A blit
    // past the 60th of a page is dropped (false).
    bool QueueBlt(const gfx::Rect& dstRect, const gfx::Rect& srcRect, int srcSurface, int flags, int colour = 0);
    // As QueueBlt, only when both pages' queues have room.
    bool QueueColorFill(const gfx::Rect& dstRect, const gfx::Rect& srcRect, int srcSurface, int flags, int colour = 0);
    int QueuedBlits(int page) const { return queueCount_[page & 1]; }
    // Replays the current page's queue onto surface 0 and empties it.
    void BltBatch();
    void ClearPageQueue() { queueCount_[page_] = 0; }

    // Presents surface 0 (the window shows it; there is no second page to flip to).
    int PresentPage();
    // In safe mode, replays the current page's queued blits (BltBatch); nothing otherwise.
    void FlushBltQueue() {
        if (safeMode_) BltBatch();
    }
    // The finished frame: the queued blits flushed, then the page presented.
    int PresentWorldFrame() {
        FlushBltQueue();
        return PresentPage();
    }
    int CurrentPage() const { return page_; }
    int PresentCount() const { return presents_; }

    // Clamped to 0..MaxVDelta and 0..MaxHDelta, the limits Initialize3D was given.
    int SetVDelta(int value);
    int GetVDelta() const { return vDelta_; }
    int MaxVDelta() const { return maxVDelta_; }

    // Palette: a new palette of the given entries becomes the view's (the previous one is
    // freed); SetDDPaletteEntries sets all 256 entries of the view's palette.
    bool InitPalette(const PaletteBuffer& palette);
    void SetDDPaletteEntries(const PaletteBuffer& palette);
    const gfx::Palette* GetPalette() const { return palette_.get(); }

    // Writes "prefix" and the result's name to the error log (and keeps it as the last
    // report, for the flight screen's tests and the frame watch).
    void ReportError(const std::string& prefix, int code);
    const std::string& LastReport() const { return lastReport_; }
    int Reports() const { return reports_; }

    // The hardware path (g_Hardware3D): the device the 3D view is drawn with (the OpenGL one in
    // the program, the recording one in tests), not owned
    // (null on the software path). The composer fills the 3D window of the 3D surface with
    // kHardwareKeyColour, draws the scene between BeginFrame (the picture cleared to colour,
    // 0x00RRGGBB, the scene opened, the vertex batch's states given back to the device: see
    // D3DBatchBeginFrame) and EndFrame (the vertex batch drawn, the scene ended and
    // the picture read back), and says where the window lies on the page; the window's
    // presenter shows the picture wherever the page still holds the key colour there.
    static constexpr uint8_t kHardwareKeyColour = 1;
    void SetHardwareDevice(gfx::RenderDevice* device);
    gfx::RenderDevice* HardwareDevice() const { return hwDevice_; }
    bool BeginFrame(uint32_t colour);
    bool EndFrame();
    // The picture of the last EndFrame (0x00RRGGBB, rows top first, the device's size), and
    // the page rectangle that shows it from picture position (fromX, fromY).
    const std::vector<uint32_t>& HardwarePicture() const { return hwPicture_; }
    int32_t HardwarePictureWidth() const { return hwPictureWidth_; }
    struct HardwareWindow {
        gfx::Rect area;
        int32_t fromX = 0, fromY = 0;
    };
    void SetHardwareWindow(const HardwareWindow& w) { hwWindow_ = w; }
    const HardwareWindow& GetHardwareWindow() const { return hwWindow_; }

    // Fault injection of the tests: the next n locks, blits and presents fail.
    void FailNextLocks(int n) { failLocks_ = n; }

private:
    int MapIndex(int index) const;
    struct QueueEntry {
        gfx::Rect dst, src;
        int srcSurface = 0, flags = 0, colour = 0;
    };
    bool AppendToQueue(int page, const QueueEntry& e);

    std::array<std::unique_ptr<gfx::Surface8>, kSurfaceCount> surfaces_{};
    std::array<SurfaceBits, kSurfaceCount> locks_{};
    std::array<std::array<QueueEntry, kQueueSize>, 2> queues_{};
    std::array<int, 2> queueCount_{};
    std::unique_ptr<gfx::Palette> palette_;
    FramePresenter* presenter_ = nullptr;
    std::string lastReport_;
    int reports_ = 0;
    int page_ = 0;
    int presents_ = 0;
    int32_t screenWidth_ = 0, screenHeight_ = 0;
    int resolutionIndex_ = 0;
    int artPages_ = 1;
    int maxVDelta_ = 0, vDelta_ = 0;
    int failLocks_ = 0;
    gfx::RenderDevice* hwDevice_ = nullptr;
    std::vector<uint32_t> hwPicture_;
    int32_t hwPictureWidth_ = 0;
    HardwareWindow hwWindow_;
    bool started_ = false;
    bool safeMode_ = true;
};

// The active flight or film view (null while none).
extern CDDView* g_pFlightView;
