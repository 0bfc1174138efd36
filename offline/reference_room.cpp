/*
 * Runs the reference manual: a contents list of aircraft or vehicles, and a page for each type
 * with text, drawings, charts and a model that can be turned. The contents room builds the shared
 * type list, stores the chosen type as the user's plane and goes to the page room, whose Enter
 * builds the page from that plane number; turning a page works the same way. Both rooms keep a
 * clean copy of their screen picture, and each redraw paints on a fresh copy of it before handing
 * it to the view. From a page the player can also load a theater and leave for a flight in the
 * type shown.
 */
#include "offline/reference_room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "aircraft/aircraft_types.h"
#include "core/matrix.h"
#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_orders.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "offline/ops_room.h"
#include "frontend/shell.h"
#include "frontend/side_names.h"
#include "offline/takeoff_settings.h"
#include "missions/mission.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "platform/base/string_table.h"
#include "platform/gfx/draw.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/part_animations.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "screen/fade_palette.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

// Filled when the contents room is entered and read by TurnPage, so its order is the order of the
// pages.
std::vector<int> g_ReferenceTypes;

namespace {

constexpr UINT_PTR kModelTimer = 16;
constexpr UINT kCustomizeTakeoffCommand = 5998;
// This index also lies in the renderer's ramps (ramp 10, shade 4, as 10 * 16 + 4 = 164), so
// RefModelColours gives it the ground's colour, and a model pixel of that index shows as ground
// too.
constexpr int kModelBackground = 164;

const platform::StringResource kReferenceStrings[] = {
    {5258, "Take a Checkride"},
    {5415, "Zoom In"},
    {5487, "Back"},
    {5488, "More"},
    {5920, "Aircraft Manual"},
    {5921, "Vehicle Manual"},
    {5922, "Table of Contents"},
    {5923, "+"},
    {5924, "-"},
    {5925, "L"},
    {5926, "R"},
    {5927, "Take a Test Drive"},
    {5928, "Next"},
    {5929, "Performance\nTable"},
    {5930, "Comparison\nCharts"},
    {5931, "Speed"},
    {5932, "Turn"},
    {5933, "Climb"},
    {5934, "Specifications"},
    {5935, "Contents"},
    {5952, "Back"},
    {5953, "No data available."},
    {6011, "This is the reference manual's table of contents. Click on a name to open its page."},
    {6012, "This is the reference manual. Click on a drawing to enlarge it; turn the model with the "
           "buttons beside it or by dragging it with the mouse."},
};

// Hot spot callbacks are plain functions without an object, so they find the room through this
// pointer. Enter sets it and the destructor clears it; the callbacks do nothing while it is null.
CReferenceRoom* g_pReferenceRoom = nullptr;

RECT RefRect(const DesignRect& d) { return RECT{d.left, d.top, d.right, d.bottom}; }

CPolyRegion* RefRegion(int l, int t, int r, int b) {
    auto* region = new CPolyRegion;
    region->SetRect(l, t, r, b);
    return region;
}

// Right and bottom edges are outside, so a point on a shared border belongs to one rectangle only.
bool RefInside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The palette index nearest a colour of the front-end palette.
uint8_t RefNearest(uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0, bestDist = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        RGBTRIPLE c;
        if (!g_Palette.GetEntry(i, c)) continue;
        const int dr = c.rgbtRed - red, dg = c.rgbtGreen - green, db = c.rgbtBlue - blue;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equally near colours. If no entry can
        // be read, the result is 0.
        if (d < bestDist) bestDist = d, best = i;
    }
    return static_cast<uint8_t>(best);
}

// The renderer's colours are 16 ramps of 16 shades (darkest first, ramp 0 grey); the model
// is shown in the front-end palette's nearest colours of them, on a dark ground.
void RefModelColours(std::array<uint8_t, 256>& lut) {
    static const uint8_t kHues[16][3] = {
        {255, 255, 255}, {255, 64, 64},  {255, 160, 64}, {255, 240, 80}, {140, 230, 60},
        {60, 200, 90},   {80, 220, 220}, {100, 160, 255}, {70, 90, 240}, {160, 90, 240},
        {240, 90, 200},  {170, 120, 70}, {120, 150, 90}, {200, 200, 170}, {90, 120, 150},
        {230, 200, 150}};
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i) {
            // The darkest shade is one sixteenth of the hue and shade 15 the full hue: a component
            // of 64 gives 4 at shade 0, 32 at shade 7 and 64 at shade 15.
            auto c = [&](int k) { return uint8_t(kHues[r][k] * (i + 1) / 16); };
            lut[size_t(r * 16 + i)] = RefNearest(c(0), c(1), c(2));
        }
    // Must come after the loop, which also writes this entry as part of its ramp.
    lut[kModelBackground] = RefNearest(40, 44, 52);
}

gfx::Font RefFont() { return gfx::Font::Points("Arial", 9); }

// The larger of the two heights is taken, so that lines in this font don't overlap.
int RefLineHeight() { return std::max<int>(g_TextHeight, gfx::GetTextMetrics(RefFont()).height); }

// Copies row by row because the rows of a DIB can be padded and stored bottom up. One byte per
// pixel is assumed.
void RefDibToSurface(CDIB& dib, gfx::Surface8& s) {
    s.Create(dib.GetWidth(), dib.GetHeight());
    for (int y = 0; y < s.Height(); ++y)
        if (const uint8_t* row = dib.GetPixelAddress(0, y)) std::memcpy(s.Row(y), row, size_t(s.Width()));
}

// Whole surface rows are copied, so the target picture must be 8-bit and at least as wide as the
// surface.
void RefSurfaceToDib(const gfx::Surface8& s, CDIB& dib) {
    for (int y = 0; y < s.Height(); ++y)
        if (uint8_t* row = dib.GetPixelAddress(0, y)) std::memcpy(row, s.Row(y), size_t(s.Width()));
}

// Stretches a picture into a rectangle of the surface (nearest pixel), clipped.
void RefStretch(const CDlgDib& pic, gfx::Surface8& s, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || pic.GetWidth() <= 0 || pic.GetHeight() <= 0) return;
    for (int y = 0; y < h; ++y) {
        const int sy = r.top + y;
        if (sy < 0 || sy >= s.Height()) continue;
        for (int x = 0; x < w; ++x) {
            const int sx = r.left + x;
            if (sx < 0 || sx >= s.Width()) continue;
            // The division maps the target pixel back to the picture: with a picture 100 wide
            // drawn 200 wide, x 199 reads column 99, so the last column is never passed.
            const int c = pic.GetPixel(x * pic.GetWidth() / w, y * pic.GetHeight() / h);
            // A negative value from GetPixel leaves the surface as it was at this place.
            if (c >= 0) s.Row(sy)[sx] = static_cast<uint8_t>(c);
        }
    }
}

// A picture that loads but has no width counts as missing, so callers need only test for null.
std::unique_ptr<CDlgDib> RefLoadPicture(const std::string& name) {
    auto pic = std::make_unique<CDlgDib>();
    if (!pic->Load(name) || pic->GetWidth() <= 0) return nullptr;
    return pic;
}

// The type table the book reads (capabilities, names, sizes); the flight loads the same.
void RefEnsureCatalogue() {
    // The catalogue is loaded once and kept. A failure is only written to stderr, and the room
    // opens all the same.
    std::string error;
    if (!PlaneCatalogueLoaded() && LoadBuiltInPlaneCatalogue(&error) != 0)
        std::fprintf(stderr, "reference book: %s\n", error.c_str());
}

void RefPresent(CDIB* dib) {
    CDIBView* view = GetFrontEndView();
    if (!view || !dib) return;
    // The corners are the last pixels of the picture, not one past them, hence the - 1.
    view->AddDirtyRect(RECT{0, 0, dib->GetWidth() - 1, dib->GetHeight() - 1});
    view->PaintDirty();
}

// The model's shapes are read from the support directory, as a flight reads them.
void RefInstallShapeOpener() {
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        // Files opened for writing or appending go to the temporary directory, which keeps the
        // support directory for reading.
        const bool writing = std::strchr(mode, 'w') || std::strchr(mode, 'a');
        return FOpenDataFile(writing ? kDirTemp : kDirSupport, name, mode, nullptr);
    });
}

void RefTab0(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->SelectTab(0); }
void RefTab1(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->SelectTab(1); }
void RefTab2(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->SelectTab(2); }
// The chart numbers 0 climb, 1 turn and 2 speed are also the indexes of m_nChartSpot and of the
// file endings in OpenChart, so they have to change together.
void RefClimb(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenChart(0); }
void RefTurn(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenChart(1); }
void RefSpeed(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenChart(2); }
// The slots 0 side, 1 top and 2 front match the order of m_pDrawing and the tables in OpenZoom.
void RefSide(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenZoom(0); }
void RefTop(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenZoom(1); }
void RefFront(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->OpenZoom(2); }
void RefBack(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->TurnPage(-1); }
void RefNext(int32_t, int32_t, int32_t) { if (g_pReferenceRoom) g_pReferenceRoom->TurnPage(1); }
// A callback receives no data of its own, so each action number gets its own function from the
// template.
template <int A>
void RefModel(int32_t, int32_t, int32_t) {
    if (g_pReferenceRoom) g_pReferenceRoom->RotateModel(A);
}
void RefCheckRide(int32_t, int32_t, int32_t) {
    if (g_pReferenceRoom) g_pReferenceRoom->OnCheckRide();
}

}  // namespace

// Both rooms call this from their constructors; the flag makes the registration happen once.
void RegisterReferenceStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterDefaultStrings(kReferenceStrings);
        RegisterSideNames();
    });
}

// ---- CZoomWnd ----

CZoomWnd::CZoomWnd() = default;

// Returns 0 without making a window when the background has no name or doesn't load, or when an
// inset is named but doesn't load. An inset without a name is allowed and leaves the background
// alone.
int CZoomWnd::Create(const std::string& background, const std::string& inset, const DesignRect& insetRect) {
    const char digit = ArtSetDigit(g_User.GetScreenResolution());
    m_strBackgroundName = background.empty() ? "" : WithArtDigit(background, digit, false);
    m_strInsetName = WithArtDigit(inset, digit, true);
    m_insetRect = insetRect;
    if (m_strBackgroundName.empty()) return 0;
    std::unique_ptr<CDlgDib> back = RefLoadPicture(m_strBackgroundName);
    if (!back) return 0;
    std::unique_ptr<CDlgDib> in = m_strInsetName.empty() ? nullptr : RefLoadPicture(m_strInsetName);
    if (!m_strInsetName.empty() && !in) return 0;
    CDIBView* view = GetFrontEndView();
    RECT client{0, 0, 1024, 768};
    if (view) view->GetClientRect(&client);
    const int w = std::max<int>(1, client.right - client.left), h = std::max<int>(1, client.bottom - client.top);
    // The background stretched over the window with the inset stretched into its place,
    // composed into the popup's own picture.
    gfx::Surface8 s(w, h);
    RefStretch(*back, s, RECT{0, 0, w, h});
    if (in) RefStretch(*in, s, RefRect(ScaleDesignRect(insetRect, w, h, false)));
    if (!m_Picture.Create(w, h)) return 0;
    // Both pictures are copied as palette indexes without translation, so a single palette has to
    // serve the whole composition; the inset's name decides whether it is the inset's.
    const CDlgDib& colours = in && InsetNameGivesPalette(m_strInsetName) ? *in : *back;
    m_Picture.SetPixels(s, colours);
    DibPopupParams p;
    p.picture = m_strBackgroundName;  // named, so that the popup paints its picture
    p.left = 0, p.top = 0, p.right = w, p.bottom = h;
    p.style = WS_CHILD;
    return CDibPopupWnd::Create(p);
}

int CZoomWnd::InitPicture() {
    // The picture is composed already (Create); only the room cursor is taken.
    m_hCursor = LoadCursor(kCursorHotSpot);
    if (!m_hCursor) m_hCursor = LoadStandardCursor(IDC_HAND);
    RECT client{};
    GetClientRect(&client);
    // The Back area is scaled from the design size like the inset, so it stays over the same part
    // of the stretched background.
    const DesignRect back = ScaleDesignRect({960, 713, 1023, 767}, client.right, client.bottom, false);
    AddHotSpot(RefRegion(back.left, back.top, back.right, back.bottom), 5952, IDOK);
    return 1;
}

// ---- CReferenceRoom ----

CReferenceRoom::CReferenceRoom() {
    RegisterReferenceStrings();
    RegisterTakeoffStrings();
    RegisterBriefingStrings();
    // Held as a member so that another loader can be put in its place; the takeoff dialog is given
    // the same one. OnCheckRide treats an empty loader as a failed load.
    m_loadTheater = TakeoffLoadTheater;
    RegisterRoom("reference", this);
    m_strTitle = "Reference Manual";
    m_nHelpContext = 145;
    m_nMusicState = 3;
    m_bStretchPicture = 1;
}

CReferenceRoom::~CReferenceRoom() {
    for (auto& z : m_zoom)
        if (z && z->IsWindow()) z->DestroyWindow();
    // Cleared only if it still points here, so another room that has been entered since keeps its
    // callbacks.
    if (g_pReferenceRoom == this) g_pReferenceRoom = nullptr;
}

// The order matters. The hot spots, model and raw text depend only on the type, but LayOut needs
// the screen size that the base Enter provides, and wrapping needs the text width that LayOut
// sets. The first drawing comes last.
void CReferenceRoom::Enter() {
    g_pReferenceRoom = this;
    RefEnsureCatalogue();
    m_nType = g_User.GetPlane();
    if (m_nType < 0 || m_nType >= kPlaneTypeCount) m_nType = kFallbackPlaneType;
    const uint32_t caps = GetPlaneCapabilities(m_nType);
    // Plain pages, for ground vehicles and types with kCapGreatWar, have their own picture and no
    // tabs or charts; they stay on text section 0.
    m_bPlain = (caps & (kCapGroundVehicle | kCapGreatWar)) != 0;
    m_strPicture = m_bPlain ? "vref___X.dib" : "ref____X.dib";
    m_nTab = 0, m_nScroll = 0;
    // -1 means that the page has no such hot spot. Plain pages keep these values, so every use of
    // the indexes tests for it.
    m_nChartSpot[0] = m_nChartSpot[1] = m_nChartSpot[2] = -1;
    // Hot spots in the order of creation.
    AddCallbackHotSpotById(RefRegion(42, 22, 251, 131), &RefSide, 5415);
    AddCallbackHotSpotById(RefRegion(42, 442, 251, 514), &RefFront, 5415);
    AddCallbackHotSpotById(RefRegion(42, 162, 251, 411), &RefTop, 5415);
    AddCallbackHotSpotById(RefRegion(226, 562, 250, 596), &RefModel<1>, 5923);
    AddCallbackHotSpotById(RefRegion(252, 562, 272, 596), &RefModel<2>, 5924);
    AddCallbackHotSpotById(RefRegion(226, 619, 245, 660), &RefModel<4>, 5925);
    AddCallbackHotSpotById(RefRegion(258, 619, 276, 660), &RefModel<3>, 5926);
    AddCallbackHotSpotById(RefRegion(226, 683, 245, 724), &RefModel<5>, 5925);
    AddCallbackHotSpotById(RefRegion(258, 683, 276, 724), &RefModel<6>, 5926);
    {
        const POINT ride[] = {{271, 768}, {311, 640}, {336, 628}, {375, 650},
                              {410, 661}, {497, 732}, {449, 744}, {445, 768}};
        auto* region = new CPolyRegion;
        region->SetPoints(ride, 8);
        // The area is the same for all types; only the tip differs, a test drive for ground
        // vehicles and a checkride for the others.
        AddCallbackHotSpotById(region, &RefCheckRide, (caps & kCapGroundVehicle) ? 5927 : 5258);
    }
    if (!m_bPlain) {
        AddCallbackHotSpotById(RefRegion(701, 12, 857, 31), &RefTab0, 5934);
        AddCallbackHotSpotById(RefRegion(358, 26, 494, 61), &RefTab1, 5929);
        AddCallbackHotSpotById(RefRegion(551, 19, 671, 53), &RefTab2, 5930);
        m_nChartSpot[0] = AddCallbackHotSpotById(RefRegion(718, 33, 778, 62), &RefClimb, 5933);
        m_nChartSpot[2] = AddCallbackHotSpotById(RefRegion(833, 33, 889, 62), &RefSpeed, 5931);
        m_nChartSpot[1] = AddCallbackHotSpotById(RefRegion(939, 33, 1001, 62), &RefTurn, 5932);
    }
    AddCallbackHotSpotById(RefRegion(754, 732, 819, 759), &RefBack, 5952);
    AddRoomHotSpotById(RefRegion(826, 732, 889, 759), "reference-toc", 5935);
    AddCallbackHotSpotById(RefRegion(897, 732, 962, 759), &RefNext, 5928);

    // The model: its size, the renderer in software with a fresh shape set.
    m_model = ReferenceModel{};
    g_Hardware3D = 0;
    RefInstallShapeOpener();
    InitTextureCache();
    FreeAllShapes();
    // The type's size, taken once its shape is loaded; a type whose shape record gives none
    // takes the reach of its shape's points.
    m_model.size = 0;
    if (ObjectShape* shape = LoadObjectShape(ReferenceShapeType(m_nType)); shape && !shape->levels.empty()) {
        m_model.size = GetPlaneTypeSize(m_nType);
        if (m_model.size <= 0)
            for (const ShapePoint& p : shape->levels[0]->points)
                m_model.size = std::max({m_model.size, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
    m_model.size = std::max(1, m_model.size);
    m_cDigit = ArtSetDigit(g_User.GetScreenResolution());

    // The page: its prefix, text and drawings, and the class of its comparison charts.
    m_strPrefix = ReferencePagePrefix(m_nType);
    char name[64] = "Unknown.";
    // The text is written again because a failed call may have changed the buffer.
    if (LoadPlaneTypeName(m_nType, name, kSpecTitleChars + 1) <= 0) std::strcpy(name, "Unknown.");
    SpecSections raw = ReadSpecFile(FOpenDataFile(kDirPictures, m_strPrefix + "spc.txt", "rb", nullptr), name);
    const char* views[3] = {"sv", "tv", "fv"};
    for (int i = 0; i < 3; ++i) m_pDrawing[i] = RefLoadPicture(m_strPrefix + views[i] + m_cDigit + ".dib");
    m_strClass = m_bPlain ? "_____" : ComparisonClass(g_TheaterIndex, m_nType);

    // The base Enter fills in the screen rectangle, whose right and bottom are the last pixels;
    // LayOut adds 1 to get the size.
    m_rcScreen = RECT{0, 0, 0, 0};
    COfflineRoom::Enter();

    // Lay out and wrap the text for the screen.
    LayOut();
    const gfx::Font font = RefFont();
    // One character width is left free on each side, the same margins DrawPage uses. If the two
    // differ, wrapped lines no longer fit their rectangle.
    const int width = m_rcText.right - m_rcText.left - 2 * g_CharWidth;
    for (int s = 0; s < 3; ++s) {
        m_wrapped[s].clear();
        for (const std::string& line : raw[s])
            for (std::string& piece :
                 WrapSpecLine(line, width, [&font](const std::string& t) { return gfx::MeasureText(font, t).width; })) {
                // Size class 1, the one with the smallest model window, drops blank lines so that
                // the text takes fewer rows.
                if (g_User.GetScreenResolution() == 1 && piece.empty()) continue;
                m_wrapped[s].push_back(std::move(piece));
            }
    }
    // The page opens on tab 0, which has no charts. This gives the same state as SelectTab(0) but
    // without a redraw.
    for (int k = 0; k < 3; ++k)
        if (m_nChartSpot[k] >= 0) m_HotSpots[size_t(m_nChartSpot[k])]->m_bDisabled = 1;
    // Starts the model's timer and draws the whole page for the first time.
    RotateModel(7);
    g_GuideDlg.ShowGuide(6012);
}

void CReferenceRoom::LayOut() {
    const int w = m_rcScreen.right + 1, h = m_rcScreen.bottom + 1;
    // These rectangles repeat numbers from the hot spots in Enter, so a drawing or tab that moves
    // has to be changed in both places. The frame of tab 0 is deliberately its own, narrower
    // rectangle.
    m_rcDrawing[0] = RefRect(ScaleDesignRect({42, 22, 251, 131}, w, h, true));
    m_rcDrawing[1] = RefRect(ScaleDesignRect({42, 162, 251, 411}, w, h, true));
    m_rcDrawing[2] = RefRect(ScaleDesignRect({42, 442, 251, 514}, w, h, true));
    m_rcText = RefRect(ScaleDesignRect({378, 84, 1012, 647}, w, h, true));
    m_rcTab[0] = RefRect(ScaleDesignRect({749, 12, 810, 31}, w, h, true));
    m_rcTab[1] = RefRect(ScaleDesignRect({358, 26, 494, 61}, w, h, true));
    m_rcTab[2] = RefRect(ScaleDesignRect({551, 19, 671, 53}, w, h, true));
    // The model window by screen size class.
    switch (g_User.GetScreenResolution()) {
        case 1: m_rcModel = RECT{28, 345, 28 + 108, 345 + 112}; break;
        case 2: m_rcModel = RECT{35, 432, 35 + 135, 432 + 139}; break;
        default: m_rcModel = RECT{44, 552, 44 + 174, 552 + 179}; break;
    }
    // Screens of other sizes: the design rectangle.
    if (w != 640 && w != 800 && w != 1024) m_rcModel = RefRect(ScaleDesignRect({43, 551, 218, 730}, w, h, true));
    m_nModelWidth = m_rcModel.right - m_rcModel.left;
    m_nModelHeight = m_rcModel.bottom - m_rcModel.top;
    m_modelBuffer.assign(size_t(std::max(0, m_nModelWidth)) * size_t(std::max(0, m_nModelHeight)), kModelBackground);
    // Two rows are held back because the text starts one row below the top of its area. At a
    // height of 563 and a line height of 16, 563 / 16 = 35 leaves 33 lines, and the last one ends
    // 544 pixels down.
    m_nLinesPerPage = std::max(1, (m_rcText.bottom - m_rcText.top) / RefLineHeight() - 2);
}

// Keeps the picture as it was before any text or model was drawn on it. Redraw starts from this
// copy; otherwise the previous page's text would show through the new one.
void CReferenceRoom::OnScreenLoaded() {
    if (!m_pPicture) return;
    m_pClean = std::make_unique<CDIB>();
    if (m_pClean->Create(m_pPicture->GetWidth(), m_pPicture->GetHeight(), 0))
        m_pPicture->CopyTo(m_pClean.get(), 0, 0, gfx::Rect{0, 0, m_pPicture->GetWidth() - 1, m_pPicture->GetHeight() - 1});
}

void CReferenceRoom::Leave() {
    m_wrapped[0].clear();
    for (auto& d : m_pDrawing) d.reset();
    // The windows hold pictures composed for this type, so they can't be reused for the next one.
    for (auto& z : m_zoom) {
        if (z && z->IsWindow()) z->DestroyWindow();
        z.reset();
    }
    m_modelBuffer.clear();
    // The timer belongs to the view, which outlives the visit to this room, so it has to be
    // stopped here.
    StopModel();
    m_bDragging = 0;
    m_pClean.reset();
    COfflineRoom::Leave();
}

// Builds the complete page again each time, for a scrolled text as for a step of the model.
// Without a view or a clean copy it does nothing.
void CReferenceRoom::Redraw() {
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    if (!dib || !m_pClean) return;
    gfx::Surface8 s;
    RefDibToSurface(*m_pClean, s);
    DrawPage(s);
    RefSurfaceToDib(s, *dib);
    RefPresent(dib);
}

void CReferenceRoom::DrawPage(gfx::Surface8& s) {
    // A drawing that didn't load leaves the room's picture visible in its place.
    for (int i = 0; i < 3; ++i)
        if (m_pDrawing[i]) RefStretch(*m_pDrawing[i], s, m_rcDrawing[i]);
    const uint8_t black = RefNearest(0, 0, 0), frame = RefNearest(127, 0, 0);
    if (!m_bPlain) {
        const RECT& t = m_rcTab[m_nTab];
        gfx::FrameRect8(s, gfx::Rect{t.left, t.top, t.right, t.bottom}, frame);
    }
    // The text page.
    const std::vector<std::string>& lines = m_wrapped[size_t(m_nTab)];
    const gfx::Font font = RefFont();
    const int lh = RefLineHeight(), cw = std::max(1, int(g_CharWidth));
    const int left = m_rcText.left + cw, right = m_rcText.right - cw;
    for (int row = 0; row < m_nLinesPerPage; ++row) {
        const size_t at = size_t(m_nScroll + row);
        if (at >= lines.size()) break;
        // Row 0 is drawn one line height below the top: with the area at y 84 and lines of 16 it
        // starts at y 100.
        const int top = m_rcText.top + lh * (row + 1);
        // Only the first line of a section, its title, is centred. After scrolling, the top row
        // holds a later line and is set left like the rest.
        const unsigned align = at == 0 ? gfx::kTextCentre : gfx::kTextLeft;
        gfx::DrawText8(s, font, lines[at], gfx::Rect{left, top, right, top + lh}, black, align | gfx::kTextSingleLine);
    }
    // Draws the word with an arrow to its right, on a row of the text page. The rows used, the
    // first and the last, are the ones OnLButtonDown takes as click areas.
    auto marker = [&](int row, UINT textId, bool up) {
        const int top = m_rcText.top + lh * (row + 1);
        gfx::DrawText8(s, font, LoadString(textId), gfx::Rect{left, top, right - cw - 2, top + lh}, black,
                       gfx::kTextRight | gfx::kTextSingleLine);
        const int cx = right - cw / 2, cy = top + lh / 2;
        const int dy = up ? -lh / 3 : lh / 3;
        gfx::Line8(s, right - cw, cy, cx, cy + dy, black);
        gfx::Line8(s, cx, cy + dy, right, cy, black);
        gfx::Line8(s, cx, top + 2, cx, top + lh - 2, black);
    };
    if (m_nScroll > 0) marker(0, 5487, true);
    // With 33 lines a page and 70 lines, More shows at scroll 0 and 33 but not at 66, since 66 +
    // 33 is past the end.
    if (m_nScroll + m_nLinesPerPage < int(lines.size())) marker(m_nLinesPerPage - 1, 5488, false);
    RenderModelInto(s);
}

void CReferenceRoom::RenderModelInto(gfx::Surface8& s) {
    if (m_nModelWidth <= 0 || m_nModelHeight <= 0) return;
    std::fill(m_modelBuffer.begin(), m_modelBuffer.end(), uint8_t(kModelBackground));
    ++m_nRenders;
    const int shapeType = ReferenceShapeType(m_nType);
    if (ObjectShape* shape = LoadObjectShape(shapeType); shape && !shape->levels.empty()) {
        // The draw settings are global, so they are saved here and put back after the model is
        // drawn.
        const ObjectDrawSettings saved = g_ObjectDraw;
        g_ObjectDraw = DefaultObjectDrawSettings();
        SetRenderViewport(0, 0, m_nModelWidth, m_nModelHeight, m_nModelWidth, m_nModelHeight, m_modelBuffer.data(), 1);
        SetSceneCameraAngles(0, 0, 0);  // a still picture: the model turns, not the camera
        for (int32_t& e : g_ViewContext.terrainEye) e = 0;
        SetLightAngles(90, 90);
        UpdateCameraLight(g_ViewContext);
        int32_t radius = 1;
        // Takes the largest coordinate on any axis of the first detail level, a measure of the
        // shape's reach from its origin.
        for (const ShapePoint& p : shape->levels[0]->points)
            radius = std::max({radius, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        // Distance 0 shows the whole shape; + brings it nearer, - takes it farther.
        const int32_t e = 2 * m_model.size;
        // With a radius of 1000 and a size of 500, distance 0 gives 1000 * 6 / 5 = 1200. A
        // distance of 500 takes off 500 * 1000 * 6 / 5 / 2000 = 300, leaving 900. The first
        // argument of max stops the depth at 501.
        const int32_t depth =
            std::max<int32_t>(radius / 2 + 1, radius * 6 / 5 - m_model.distance * radius * 6 / 5 / std::max(1, 2 * e));
        // Never nearer than the renderer's near plane allows without cutting the shape.
        const int32_t nearest = radius + int32_t(g_ViewContext.nearF) + 1;
        auto draw = [&](int type) {
            // Every drawing gets its own zeroed part states, so no part position carries over from
            // an earlier one.
            std::vector<MovingPartState> parts(kPartStateCapacity);
            ShapeDrawObject object;
            object.shapeType = int16_t(type);
            object.heading = int16_t(m_model.heading * 10);
            object.pitch = int16_t(m_model.pitch * 10);
            object.roll = 0;
            object.parts = parts.data();
            object.flags = 0x400;
            // The larger value wins, so when depth falls below nearest, bringing the model closer
            // has no further effect.
            object.x = std::max(depth, nearest);
            DrawShapeSoftware(object, g_ViewContext, 0x10000);
        };
        draw(shapeType);
        // These two types are shown as two shapes: the following shape number is drawn with the
        // same angles and distance.
        if (shapeType == 30 || shapeType == 32) draw(shapeType + 1);
        g_ObjectDraw = saved;
    }
    // The buffer holds the renderer's colour indexes, which this table turns into front-end
    // palette indexes. If the shape didn't load, the buffer is all ground colour and the window
    // shows an empty ground.
    std::array<uint8_t, 256> lut{};
    RefModelColours(lut);
    for (int y = 1; y < m_nModelHeight; ++y) {
        const int sy = m_rcModel.top + y;
        if (sy < 0 || sy >= s.Height()) continue;
        // Limits the copy to the part of the window left of the surface's right edge.
        const int w = std::min<int>(m_nModelWidth, s.Width() - m_rcModel.left);
        const uint8_t* src = &m_modelBuffer[size_t(y) * size_t(m_nModelWidth)];
        for (int x = 0; x < w; ++x) s.Row(sy)[m_rcModel.left + x] = lut[src[x]];
    }
}

// Serves the buttons as well as the timer, which calls it with 0. During a drag no timer is
// started, so the model follows the mouse alone.
void CReferenceRoom::RotateModel(int action) {
    m_model.Step(action);
    if (!m_nModelTimer && !m_bDragging)
        if (CDIBView* view = GetFrontEndView()) m_nModelTimer = view->SetTimer(kModelTimer, 100) ? kModelTimer : 0;
    Redraw();
}

void CReferenceRoom::SelectTab(int tab) {
    if (m_bPlain || tab < 0 || tab > 2) return;
    m_nTab = tab;
    m_nScroll = 0;
    // Rows are tabs and columns are climb, turn and speed: the text tab has no charts, the
    // performance tab has climb and speed, and the comparison tab has all three unless the type
    // has none to compare.
    const bool on[3][3] = {{false, false, false}, {true, false, true}, {true, true, true}};
    for (int k = 0; k < 3; ++k) {
        if (m_nChartSpot[k] < 0) continue;
        bool enabled = on[tab][k];
        if (tab == 2 && ComparisonChartsDisabled(m_nType)) enabled = false;
        CHotSpot& h = *m_HotSpots[size_t(m_nChartSpot[k])];
        h.m_bDisabled = enabled ? 0 : 1;
        // The tip may be showing when its hot spot is switched off, so it is hidden here.
        if (!enabled && h.m_pTip) h.m_pTip->HideTip();
    }
    Redraw();
}

// With 33 lines a page, scrolling forward goes 0, 33, 66 while lines remain, and scrolling back
// stops at 0. When the position can't change, it returns without a redraw. The other tabs don't
// scroll.
void CReferenceRoom::ScrollPage(int direction) {
    if (m_nTab != 0) return;
    const int total = int(m_wrapped[0].size());
    if (direction < 0 && m_nScroll > 0) m_nScroll = std::max(0, m_nScroll - m_nLinesPerPage);
    else if (direction > 0 && m_nScroll + m_nLinesPerPage < total) m_nScroll += m_nLinesPerPage;
    else return;
    Redraw();
}

// The window is composed at the first click and then kept, so later clicks only show it again. If
// Create fails, the slot stays empty and the next click tries once more.
void CReferenceRoom::OpenZoom(int slot) {
    static const char* const kBack[3] = {"sidezm_X.dib", "topzm__X.dib", "frntzm_X.dib"};
    static const char* const kInset[3] = {"szX.dib", "tzX.dib", "fzX.dib"};
    static const DesignRect kRect[3] = {{154, 186, 920, 588}, {174, 25, 920, 729}, {154, 249, 920, 512}};
    if (slot < 0 || slot > 2) return;
    auto& z = m_zoom[size_t(slot)];
    if (!z) {
        auto wnd = std::make_unique<CZoomWnd>();
        if (!wnd->Create(kBack[slot], m_strPrefix + kInset[slot], kRect[slot])) return;
        z = std::move(wnd);
    }
    z->ShowWindow(SW_SHOW);
}

void CReferenceRoom::OpenChart(int kind) {
    static const char* const kEnd[3] = {"clX.dib", "tuX.dib", "spX.dib"};
    if (m_nTab == 0 || kind < 0 || kind > 2) return;
    // Slots 0 to 2 belong to the drawings, 3 to 5 to the performance charts and 6 to 8 to the
    // comparison charts. The turn chart of the comparison tab gets 3 + 3 + 1 = 7.
    const size_t slot = size_t(3 + (m_nTab == 2 ? 3 : 0) + kind);
    auto& z = m_zoom[slot];
    if (!z) {
        auto wnd = std::make_unique<CZoomWnd>();
        // Performance charts are named by the type's own prefix, comparison charts by its class,
        // which types can share.
        const std::string base = m_nTab == 1 ? m_strPrefix : m_strClass;
        // The chart is the background here, and the small picture in the lower right corner is the
        // inset. Unlike a missing drawing, a missing chart is reported to the player.
        if (!wnd->Create(base + kEnd[kind], "close__X.dib", {959, 735, 1023, 767})) {
            MessageBox(5953, MB_OK);
            return;
        }
        z = std::move(wnd);
    }
    z->ShowWindow(SW_SHOW);
}

// The new type travels through the user's plane number, which Enter reads back when the room is
// entered again.
void CReferenceRoom::TurnPage(int direction) {
    const int next = direction < 0 ? PreviousReferenceType(g_ReferenceTypes, m_nType)
                                   : NextReferenceType(g_ReferenceTypes, m_nType);
    g_User.SetPlane(int16_t(next));
    GoToRoom("reference");
}

void CReferenceRoom::OnLButtonDown(UINT flags, POINT pt) {
    COfflineRoom::OnLButtonDown(flags, pt);
    // The base class may have run a hot spot that left the room, and its layout must not be used
    // after that.
    if (!m_bActive) return;
    const int lh = RefLineHeight(), cw = std::max(1, int(g_CharWidth));
    // Matches the rows on which DrawPage puts Back and More, seven character widths wide. With the
    // text at y 84, lines of 16 and 33 lines a page, the first row is y 100 to 116 and the last y
    // 612 to 628.
    const RECT firstRow{m_rcText.right - cw - 6 * cw, m_rcText.top + lh, m_rcText.right, m_rcText.top + 2 * lh};
    const RECT lastRow{firstRow.left, m_rcText.top + lh * m_nLinesPerPage, m_rcText.right,
                       m_rcText.top + lh * (m_nLinesPerPage + 1)};
    if (m_nTab == 0 && RefInside(firstRow, pt)) ScrollPage(-1);
    else if (m_nTab == 0 && RefInside(lastRow, pt)) ScrollPage(1);
    if (RefInside(m_rcModel, pt)) {
        // The timer is stopped for the drag; otherwise the model would go on turning by itself
        // under the mouse.
        if (m_nModelTimer)
            if (CDIBView* view = GetFrontEndView()) view->KillTimer(kModelTimer);
        m_nModelTimer = 0;
        m_bDragging = 1;
        m_ptDrag = pt;
    }
}

void CReferenceRoom::OnMouseMove(UINT flags, POINT pt) {
    COfflineRoom::OnMouseMove(flags, pt);
    if (!m_bDragging) return;
    // One movement can give several steps; all are applied before the single redraw. Holding the
    // right button as well is passed on to the choice of steps.
    for (int action : ModelDragActions(pt.x - m_ptDrag.x, pt.y - m_ptDrag.y, (flags & MK_RBUTTON) != 0)) {
        m_model.Step(action);
    }
    // The next movement is measured from here, so no distance is counted twice.
    m_ptDrag = pt;
    Redraw();
}

void CReferenceRoom::OnLButtonUp(UINT, POINT) {
    if (m_bDragging) {
        m_bDragging = 0;
        m_model.action = -1;  // the model stays still until a button is used
        return;
    }
    // Letting go after a button action, 1 to 6, ends the motion and the timer. Any other action
    // leaves the timer running.
    if (m_model.action >= 1 && m_model.action <= 6) {
        if (m_nModelTimer)
            if (CDIBView* view = GetFrontEndView()) view->KillTimer(kModelTimer);
        m_nModelTimer = 0;
        m_model.action = -1;
    }
}

void CReferenceRoom::OnRButtonDown(UINT flags, POINT pt) {
    // The right button takes part in dragging the model, so over the model it must not open the
    // room's menu.
    if (m_bDragging || RefInside(m_rcModel, pt)) return;
    COfflineRoom::OnRButtonDown(flags, pt);
}

void CReferenceRoom::OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_PRIOR) ScrollPage(-1);
    else if (key == VK_NEXT) ScrollPage(1);
}

void CReferenceRoom::OnTimer(UINT_PTR id) {
    // A timer message can still be in the queue after KillTimer. Testing the member ignores it;
    // RotateModel would otherwise start the timer again.
    if (id == kModelTimer && m_nModelTimer) RotateModel(0);
    COfflineRoom::OnTimer(id);
}

// The member is reset even when there is no view left to kill the timer in, and a second call does
// no harm.
void CReferenceRoom::StopModel() {
    if (m_nModelTimer)
        if (CDIBView* view = GetFrontEndView()) view->KillTimer(kModelTimer);
    m_nModelTimer = 0;
}

void CReferenceRoom::BuildPopupMenu(CWnd*, CArenaMenu* menu) {
    if (menu) menu->AppendStringId(MF_STRING, kCustomizeTakeoffCommand, 5998);
}

bool CReferenceRoom::OnCmdMsg(UINT id) {
    if (id == kCustomizeTakeoffCommand) {
        OnCustomizeTakeoff();
        return true;
    }
    return COfflineRoom::OnCmdMsg(id);
}

// Despite its name this gives the objects file; callers derive the terrain file from it with
// TakeoffTerrainFile.
std::string CReferenceRoom::GetTerrainName() const {
    return CheckRideObjectFile(g_System.GetProfile().GetProfileString("Flight", "Terrain", ""), g_TheaterIndex);
}

// Each step can end the attempt and leave the player on the page: a theater that fails to load, or
// no field to start from. The field is settled before the country and the field's object lists,
// which are both looked up by it.
void CReferenceRoom::OnCheckRide() {
    StopModel();
    g_User.SetPlane(g_User.GetPlane());  // the plane's fuel and bomb defaults
    const std::string objects = GetTerrainName();
    const std::string terrain = TakeoffTerrainFile(objects);
    const int32_t result = m_loadTheater ? m_loadTheater(terrain, objects) : THEATER_OBJECTS_FAILED;
    // No versions are asked for: the identity bits only say that a file was read afresh.
    if ((result & ~(THEATER_TERRAIN_IDENTITY | THEATER_OBJECTS_IDENTITY)) != 0) {
        std::string text = TheaterLoadMessage(result, terrain, objects);
        if (text.empty()) text = LoadString(6001) + objects;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ODT_RepairAllObjects();
    int32_t field = g_System.GetProfile().GetProfileInt("Flight", "FieldNum", 0);
    // A field the theater does not have (the profile's from another theater) is searched
    // for like none: the flight would have nowhere to put the plane.
    if (field != 0 && ODT_GetAirfieldObject(field) == ODT_NO_AIRFIELD) field = 0;
    if (field == 0) {
        const bool vehicle = (GetPlaneCapabilities(m_nType) & kCapGroundVehicle) != 0;
        // The search runs over the fields of the theater just loaded, and the question in the
        // callback lets the player decide by Yes or No.
        field = FindCheckRideField(CheckRideAirfields(), vehicle,
                                   [] { return AfxMessageBox(LoadString(5954), MB_YESNO | MB_ICONQUESTION) == IDYES; });
    }
    if (field == 0) return;  // no field of a side: nothing to fly from
    g_User.SetField(int16_t(field));
    const int32_t country = ODT_GetObjectCountry(ODT_GetAirfieldObject(field));
    // A field without a country counts as country 1.
    g_User.SetCountry(int16_t(country != 0 ? country : 1));
    ODT_LoadObjectListBodies(ODT_GetAirfieldObject(field));
    g_User.SetBombLoad(g_User.GetBombLoad());
    g_User.SetTorpedo(g_User.GetTorpedo());
    g_User.SetBombing(2);
    g_User.SetContinuousBattle(0);
    g_User.CheckFlightWindowArt();
    LeaveForCheckRide(objects);
}

void CReferenceRoom::OnCustomizeTakeoff() {
    StopModel();
    // The dialog lists the fields of the loaded theater: the check ride's when none is loaded
    // (a flight frees the theater it flew in).
    if (g_LoadedObjectDataName.empty() || ODT_FirstAirfield() == ODT_NO_AIRFIELD) {
        const std::string objects = GetTerrainName();
        if (m_loadTheater) m_loadTheater(TakeoffTerrainFile(objects), objects);
    }
    CTakeoffSettingsDlg dlg(GetFrontEndView());
    // The dialog can load a theater itself, so the name of the loaded objects is preferred to the
    // profile's when leaving below.
    dlg.m_loadTheater = m_loadTheater;
    if (dlg.DoModal() != IDOK) return;  // the page stays as it was
    const int32_t field = g_User.GetField();
    ODT_LoadObjectListBodies(ODT_GetAirfieldObject(field));
    ODT_RepairAllObjects();
    g_User.CheckFlightWindowArt();
    LeaveForCheckRide(g_LoadedObjectDataName.empty() ? GetTerrainName() : g_LoadedObjectDataName);
}

void CReferenceRoom::LeaveForCheckRide(const std::string& objectFile) {
    // Tested before anything is changed, so a player whose controls aren't ready stays on the page
    // with no flight prepared.
    if (CheckControlsSetup() == 0) return;
    PktSetMode(0);
    MarkLocalFlight();
    SetFlightStartMode('P');
    g_OpsReferenceFlag = 1;  // the front end opens at this room after the flight
    g_CheckRideObjectFile = objectFile;
    g_GuideDlg.Close();
    // Everything the flight reads has to be set before this call, which switches to the flight.
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFlight);
}

// ---- CReferenceTocRoom ----

CReferenceTocRoom::CReferenceTocRoom() {
    RegisterReferenceStrings();
    RegisterRoom("reference-toc", this);
    m_strTitle = "Reference Manual Table of Contents";
    m_nHelpContext = 145;
    m_nMusicState = 3;
    m_strPicture = "reftoc_X.dib";
    m_bStretchPicture = 1;
}

void CReferenceTocRoom::Enter() {
    RefEnsureCatalogue();
    // Built anew on each entry because the theater, or the choice between vehicles and aircraft,
    // may have changed since the last one.
    g_ReferenceTypes = BuildReferenceTypes(
        g_TheaterIndex, g_ReferenceVehicles == 1, [](int force, int type) { return CMission::IsPlaneAllowed(force, type) != 0; },
        [](int type) { return GetPlaneCapabilities(type); });
    m_nHovered = -1;
    AddRoomHotSpotById(RefRegion(933, 730, 997, 755), "operations", 5764);
    m_rcScreen = RECT{0, 0, 0, 0};
    COfflineRoom::Enter();
    const int w = m_rcScreen.right + 1, h = m_rcScreen.bottom + 1;
    m_rcPage = RECT{w * 110 / 1024, h * 40 / 768, w * 990 / 1024, h * 720 / 768};
    // The 4 stands for the heading rows that Rows puts before the types; RowAt and Redraw count on
    // the same number.
    const int rows = int(g_ReferenceTypes.size()) + 4;
    m_nRowHeight = RefLineHeight() * 3 / 2;
    // At a screen height of 768 the page is 680 high. With lines of 16 a row takes 24, so 28 rows
    // fit in 672; 29 would need 696, and each row shrinks to 680 / 29 = 23.
    if ((m_rcPage.bottom - m_rcPage.top) < rows * m_nRowHeight)
        m_nRowHeight = std::max(1, (m_rcPage.bottom - m_rcPage.top) / rows);
    else
        m_rcPage.bottom = m_rcPage.top + rows * m_nRowHeight;
    m_rcPage.left += g_CharWidth;
    m_rcPage.right -= 2 * g_CharWidth;
    Redraw();
    g_GuideDlg.ShowGuide(6011);
}

void CReferenceTocRoom::OnScreenLoaded() {
    if (!m_pPicture) return;
    m_pClean = std::make_unique<CDIB>();
    if (m_pClean->Create(m_pPicture->GetWidth(), m_pPicture->GetHeight(), 0))
        m_pPicture->CopyTo(m_pClean.get(), 0, 0, gfx::Rect{0, 0, m_pPicture->GetWidth() - 1, m_pPicture->GetHeight() - 1});
}

std::vector<std::string> CReferenceTocRoom::Rows() const {
    std::vector<std::string> rows;
    rows.push_back(LoadString(g_ReferenceVehicles == 1 ? 5921 : 5920));
    // A theater outside 0 to 7 gives an empty text but keeps its row, so the types below don't
    // shift.
    rows.push_back(g_TheaterIndex >= 0 && g_TheaterIndex <= 7 ? LoadString(UINT(5955 + g_TheaterIndex)) : "");
    rows.push_back(LoadString(5922));
    rows.push_back("");
    for (int t : g_ReferenceTypes) {
        char name[81] = "Unknown.";
        if (LoadPlaneTypeName(t, name, sizeof name) <= 0) std::strcpy(name, "Unknown.");
        rows.push_back(name);
    }
    return rows;
}

int CReferenceTocRoom::RowAt(POINT pt) const {
    if (!RefInside(m_rcPage, pt) || m_nRowHeight <= 0) return -1;
    // With the page at y 40 and rows of 24, y 150 is row 110 / 24 = 4, the first type, and gives
    // 0. A point on a heading gives a negative row and so -1.
    const int row = (pt.y - m_rcPage.top) / m_nRowHeight - 4;
    return row >= 0 && row < int(g_ReferenceTypes.size()) ? row : -1;
}

void CReferenceTocRoom::Redraw() {
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    if (!dib || !m_pClean) return;
    gfx::Surface8 s;
    RefDibToSurface(*m_pClean, s);
    const uint8_t black = RefNearest(0, 0, 0), green = RefNearest(0, 128, 0);
    const std::vector<std::string> rows = Rows();
    const gfx::Font font = RefFont();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = m_rcPage.top + int(i) * m_nRowHeight;
        // The second test is needed because -1 means that nothing is hovered: without it the empty
        // fourth row, 3 - 4 = -1, would match.
        const bool hovered = int(i) - 4 == m_nHovered && m_nHovered >= 0;
        gfx::DrawText8(s, font, rows[i], gfx::Rect{m_rcPage.left, top, m_rcPage.right, top + m_nRowHeight},
                       hovered ? green : black, gfx::kTextCentre | gfx::kTextVCentre | gfx::kTextSingleLine);
    }
    RefSurfaceToDib(s, *dib);
    RefPresent(dib);
}

void CReferenceTocRoom::OnMouseMove(UINT flags, POINT pt) {
    COfflineRoom::OnMouseMove(flags, pt);
    const int row = RowAt(pt);
    // Redraws only when the pointer reaches another row, not at every movement.
    if (row != m_nHovered) {
        m_nHovered = row;
        Redraw();
    }
}

void CReferenceTocRoom::OnLButtonDown(UINT flags, POINT pt) {
    COfflineRoom::OnLButtonDown(flags, pt);
    // A hot spot handled by the base class may already have left this room, and then the click
    // must not choose a type as well.
    if (!m_bActive) return;
    const int row = RowAt(pt);
    if (row < 0) return;
    g_User.SetPlane(int16_t(g_ReferenceTypes[size_t(row)]));
    GoToRoom("reference");
}
