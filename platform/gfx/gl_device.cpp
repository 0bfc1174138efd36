/*
 * Renders pre-transformed vertices with OpenGL into an off-screen framebuffer and copies the
 * picture back to memory. Open creates the canvas, context and buffers; BeginScene makes the
 * context current, binds the framebuffer and resets the state. SetRenderState and DrawPrimitive
 * act on whatever context is current, so they belong between BeginScene and EndScene. The reading
 * and texture methods make the context current themselves. Impl remembers the blend factors and
 * filters, because OpenGL takes the factors in pairs and stores filters in each texture.
 */
#include "platform/gfx/gl_device.h"

// Has to come before any header that brings in the OpenGL ones: it makes glext.h declare the
// framebuffer functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/ui/wnd.h"

namespace gfx {

// Open can give up at several points and then destroys a half-built Impl, so the destructor has to
// cope with members that are still null or 0.
struct GlDevice::Impl {
    wxFrame* frame = nullptr;  // the device's own window, when it has no parent
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    bool colourKey = false;
    bool fog = false;
    // The filters of the device: OpenGL keeps them per texture, so each texture bound takes
    // them.
    GLint magFilter = GL_LINEAR, minFilter = GL_LINEAR;
    // Kept as a pair because glBlendFunc sets both factors, while the render states change one at
    // a time.
    GLenum src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;

    bool MakeCurrent() const { return canvas && context && context->SetCurrent(*canvas); }
    // The OpenGL objects can be deleted only while their context is current, so they go first,
    // then the context, then the window. Destroying the frame takes its child canvas along; a
    // canvas in a parent's window is destroyed alone.
    ~Impl() {
        if (MakeCurrent()) {
            if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
            if (colour) glDeleteRenderbuffers(1, &colour);
            if (depth) glDeleteRenderbuffers(1, &depth);
        }
        // Reset by hand, since members are otherwise destroyed after this body, when the canvas
        // has already been given up.
        context.reset();
        if (frame)
            frame->Destroy();
        else if (canvas)
            canvas->Destroy();
    }
};

namespace {

// Values not listed count as source alpha.
GLenum GlDeviceBlend(uint32_t v) {
    switch (v) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_SRC_ALPHA;
    }
}

// Run at the start of each scene, so that no state carries over from the one before. The copies in
// m are reset together with the OpenGL state they mirror.
void GlDeviceDefaults(GlDevice::Impl& m) {
    glDisable(GL_DEPTH_TEST);
    // Vertices are drawn unclipped whatever their depth (the pipeline writes camera depths).
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    // Adds the secondary colour after texturing. With lighting off, the specular colours set in
    // DrawPrimitive would have no effect without it.
    glEnable(GL_COLOR_SUM);
    glShadeModel(GL_SMOOTH);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Linear fog from 0 to 1 over the fog coordinate leaves a share of 1 - coordinate of the
    // pixel's own colour. DrawPrimitive supplies that coordinate per vertex.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 1.0f);
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    // When the alpha test is on, pixels with alpha 0 are dropped; LoadTexture gives that alpha to
    // colour-keyed texels.
    glAlphaFunc(GL_GREATER, 0.0f);
    m.src = GL_SRC_ALPHA;
    m.dst = GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(m.src, m.dst);
    m.fog = m.colourKey = false;
    m.magFilter = m.minFilter = GL_LINEAR;
}

}  // namespace

GlDevice::GlDevice(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}

GlDevice::~GlDevice() = default;

// Returns null when any step fails; what was built so far is released by Impl's destructor. A
// running wxWidgets application is required, as windows are created here.
std::unique_ptr<GlDevice> GlDevice::Open(CWnd* parent, int width, int height) {
    if (!wxTheApp || width <= 0 || height <= 0) return nullptr;
    auto m = std::make_unique<Impl>();
    wxWindow* host = parent ? static_cast<wxWindow*>(parent->GetNativeHandle()) : nullptr;
    if (!host) {
        // A small window of its own: the context needs a shown window, the picture is
        // off-screen.
        m->frame = new wxFrame(nullptr, wxID_ANY, "OpenGL", wxDefaultPosition, wxSize(32, 32),
                               wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        host = m->frame;
    }
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    if (!wxGLCanvas::IsDisplaySupported(attributes)) return nullptr;
    m->canvas = new wxGLCanvas(host, attributes, wxID_ANY, wxDefaultPosition, wxSize(16, 16));
    if (m->frame) m->frame->Show();
    m->canvas->Show();
    // The window shown before the context is made: its own events only. A full yield would
    // run the program's idle pass, which may be what opens the device (a flight starting).
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        std::unique_ptr<wxEventLoopBase> temporary;
        // Without an active event loop, a temporary one is made just to handle the pending window
        // events; it ends with this block.
        if (!loop && wxTheApp->GetTraits()) {
            temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
            loop = temporary.get();
        }
        if (loop) loop->YieldFor(wxEVT_CATEGORY_UI);
    }
    wxGLContextAttrs contextAttributes;
    contextAttributes.PlatformDefaults().EndList();
    // The null argument means no sharing with another context, so texture handles are valid on
    // this device alone.
    m->context = std::make_unique<wxGLContext>(m->canvas, nullptr, &contextAttributes);
    if (!m->context->IsOK() || !m->MakeCurrent()) return nullptr;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atoi stops at the dot, so a version string starting with "4.6" counts as 4.
    if (!version || std::atoi(version) < 3) return nullptr;  // off-screen pictures need 3.0
    glGenFramebuffers(1, &m->framebuffer);
    glGenRenderbuffers(1, &m->colour);
    glGenRenderbuffers(1, &m->depth);
    // The buffers have the size of the picture; the canvas can stay at 16 x 16 because nothing is
    // drawn into it.
    glBindRenderbuffer(GL_RENDERBUFFER, m->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m->colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return nullptr;
    if (m->frame) m->frame->Hide();
    std::unique_ptr<GlDevice> d(new GlDevice(std::move(m), width, height));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d->renderer_ = std::string(renderer ? renderer : "OpenGL") + " (OpenGL " + version + ")";
    return d;
}

void GlDevice::BeginScene(uint32_t colour) {
    if (!impl_->MakeCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
    glViewport(0, 0, width_, height_);
    // The projection puts x = 0 in the middle of the first column, since the left edge is at -0.5.
    // Top and bottom are swapped to make y grow downwards. With near 0 and far -1 the normalised
    // depth is 2z - 1, so z = 0 ends at depth 0 and z = 1 at depth 1.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Screen pixels, rows top first, pixel centres at whole coordinates; depth 0..1.
    glOrtho(-0.5, width_ - 0.5, height_ - 0.5, -0.5, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GlDeviceDefaults(*impl_);
    // Filters belong to the texture bound, and one may still be bound from earlier; this brings it
    // in line with the defaults just stored.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glClearColor(((colour >> 16) & 255) / 255.0f, ((colour >> 8) & 255) / 255.0f, (colour & 255) / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDevice::EndScene() {
    // Waits until all drawing is complete.
    if (impl_->MakeCurrent()) glFinish();
}

void GlDevice::ReadPixels(std::vector<uint32_t>* rgb) const {
    // Sized and zeroed first, so the caller gets a black picture of the right size when the
    // context cannot be made current.
    rgb->assign(static_cast<size_t>(width_) * height_, 0);
    if (!impl_->MakeCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Turns the picture over: with a height of 240, row 0 of the result is row 239 of the data
    // read.
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src = &rows[static_cast<size_t>(height_ - 1 - y) * width_ * 4];  // GL rows bottom first
        uint32_t* dst = &(*rgb)[static_cast<size_t>(y) * width_];
        for (int x = 0; x < width_; ++x) dst[x] = (uint32_t(src[4 * x]) << 16) | (uint32_t(src[4 * x + 1]) << 8) | src[4 * x + 2];
    }
}

// Keeps the upper 5, 6 and 5 bits of red, green and blue, dropping the rest without rounding:
// 0xC86432 becomes 0xCB26.
void GlDevice::ReadPixels565(std::vector<uint16_t>* pixels) const {
    std::vector<uint32_t> rgb;
    ReadPixels(&rgb);
    pixels->resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        const uint32_t c = rgb[i];
        (*pixels)[i] = static_cast<uint16_t>(((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x001f));
    }
}

// Does not make the context current itself. State set here lasts until the next BeginScene.
void GlDevice::SetRenderState(RenderState state, uint32_t value) {
    Impl& m = *impl_;
    switch (state) {
        case RenderState::kTextureHandle:
            // The value is a handle from CreateTexture; 0 turns texturing off.
            if (value) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, value);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m.magFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m.minFilter);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            break;
        case RenderState::kTextureMag:
        case RenderState::kTextureMin: {
            // Stored for textures bound later and applied at once to the one bound now. Any value
            // but kFilterNearest means linear.
            const GLint f = value == kFilterNearest ? GL_NEAREST : GL_LINEAR;
            (state == RenderState::kTextureMag ? m.magFilter : m.minFilter) = f;
            glTexParameteri(GL_TEXTURE_2D, state == RenderState::kTextureMag ? GL_TEXTURE_MAG_FILTER : GL_TEXTURE_MIN_FILTER, f);
            break;
        }
        case RenderState::kSrcBlend: m.src = GlDeviceBlend(value); glBlendFunc(m.src, m.dst); break;
        case RenderState::kDestBlend: m.dst = GlDeviceBlend(value); glBlendFunc(m.src, m.dst); break;
        case RenderState::kAlphaBlendEnable: value ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
        case RenderState::kDitherEnable: value ? glEnable(GL_DITHER) : glDisable(GL_DITHER); break;
        case RenderState::kFogEnable: m.fog = value != 0; value ? glEnable(GL_FOG) : glDisable(GL_FOG); break;
        case RenderState::kFogColor: {
            const GLfloat c[4] = {((value >> 16) & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, (value & 255) / 255.0f, 1};
            glFogfv(GL_FOG_COLOR, c);
            break;
        }
        case RenderState::kStippledAlpha: break;  // blending is exact here
        // Colour keying is done by the alpha test: texels of index 0 loaded with colourKey have
        // alpha 0 and fail it.
        case RenderState::kColorKeyEnable: m.colourKey = value != 0; value ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST); break;
    }
}

// Types other than points and line strips are drawn as a triangle fan. The vertices are already in
// screen pixels, as the projection of BeginScene expects.
void GlDevice::DrawPrimitive(Primitive type, const TLVertex* v, int count) {
    GLenum mode = GL_TRIANGLE_FAN;
    if (type == Primitive::kPointList) mode = GL_POINTS;
    if (type == Primitive::kLineStrip) mode = GL_LINE_STRIP;
    glBegin(mode);
    for (int i = 0; i < count; ++i) {
        const TLVertex& p = v[i];
        // Colours are packed as 0xAARRGGBB, and the casts keep the low byte of each shift. All
        // attributes must be set before glVertex3f, which emits the vertex with the current
        // values.
        glColor4ub(static_cast<GLubyte>(p.color >> 16), static_cast<GLubyte>(p.color >> 8), static_cast<GLubyte>(p.color),
                   static_cast<GLubyte>(p.color >> 24));
        glSecondaryColor3ub(static_cast<GLubyte>(p.specular >> 16), static_cast<GLubyte>(p.specular >> 8),
                            static_cast<GLubyte>(p.specular));
        // The top byte of specular is the share of unfogged colour: 255 gives coordinate 0 and no
        // fog, 0 gives coordinate 1 and fog colour alone.
        glFogCoordf(1.0f - static_cast<float>(p.specular >> 24) / 255.0f);
        glTexCoord2f(p.tu, p.tv);
        glVertex3f(p.sx, p.sy, p.sz);
    }
    glEnd();
}

// Returns 0 without a context. OpenGL never hands out 0 as a texture name, and SetRenderState
// reads it as no texture. The new texture has no picture until LoadTexture.
uint32_t GlDevice::CreateTexture() {
    if (!impl_->MakeCurrent()) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    return t;
}

// Expects kTextureSize x kTextureSize indices and a palette of 0x00RRGGBB colours that covers
// every index used. With colourKey, index 0 becomes transparent whatever its colour.
void GlDevice::LoadTexture(uint32_t handle, const uint8_t* texels, const uint32_t* palette, bool colourKey) {
    if (!impl_->MakeCurrent()) return;
    std::vector<uint8_t> rgba(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
    for (size_t i = 0; i < static_cast<size_t>(kTextureSize) * kTextureSize; ++i) {
        const uint32_t c = palette[texels[i]];
        rgba[4 * i] = static_cast<uint8_t>(c >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(c >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(c);
        rgba[4 * i + 3] = colourKey && texels[i] == 0 ? 0 : 255;
    }
    GLint bound = 0;
    // The previous binding is put back at the end, so loading a texture during a scene does not
    // change the one being drawn with.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL's default minifying filter needs mipmaps. Only level 0 is loaded, so without this the
    // texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// OpenGL ignores 0 here, so the result of a failed CreateTexture may be passed in.
void GlDevice::ReleaseTexture(uint32_t handle) {
    if (!impl_->MakeCurrent()) return;
    const GLuint t = handle;
    glDeleteTextures(1, &t);
}

// Opens a complete device and closes it again on return, so success means that a picture of this
// size can be set up. The name is written only on success, and renderer may be null.
bool ProbeOpenGl(int width, int height, std::string* renderer) {
    std::unique_ptr<GlDevice> d = GlDevice::Open(nullptr, width, height);
    if (!d) return false;
    if (renderer) *renderer = d->RendererName();
    return true;
}

}  // namespace gfx
