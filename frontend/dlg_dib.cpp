/*
 * Parses bitmap files into two memory blocks, header plus colours and pixel rows, then looks up or
 * paints their pixels and shows one picture in a child window. Load opens a plain or LZ32 file,
 * ReadFile or ReadLZFile wraps it in a Source, and one Read parses both kinds. The size, depth and
 * colours are not kept apart: the getters decode them from the header block's bytes whenever they
 * are asked. Read and Create build new blocks on the side and swap them in last, so a failure
 * leaves the old picture whole.
 */
#include "frontend/dlg_dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/data_file.h"
#include "core/system.h"
#include "platform/base/lz32.h"
#include "platform/ui/backend.h"

namespace {

// Bitmap fields are little-endian and may sit at odd offsets, so they are put together byte by
// byte: 0x42, 0x4D gives 0x4D42.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Why a read failed; kept for the debugger, never shown to the user.
const char* g_lastTrace = "";
int Fail(const char* why) {
    g_lastTrace = why;
    return 0;
}

// Rows are padded to whole 32-bit words: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 = 1 word,
// so 4 bytes; 33 pixels of 1 bit take 2 words, 8 bytes.
int32_t StrideOf(int32_t width, uint16_t bitCount) {
    return static_cast<int32_t>(((static_cast<int64_t>(width) * bitCount + 31) / 32) * 4);
}

// Pictures with a colour table, whose pixels are colour indices.
bool IsIndexed(uint16_t bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8; }

// The colour index of pixel x of a stored row: the leftmost pixel sits in the high bits.
int IndexAt(const uint8_t* row, int32_t x, uint16_t bitCount) {
    switch (bitCount) {
        // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        // An even x takes the high half of its byte, an odd x the low half: pixel 3 is the low
        // half of byte 1.
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        default: return row[x];
    }
}

}  // namespace

// The byte source a read goes through: a plain file or an LZ32 handle.
class CDlgDib::Source {
public:
    virtual ~Source() = default;
    virtual int64_t Tell() = 0;
    virtual bool SeekTo(int64_t pos) = 0;
    // Returns the bytes got, which may be fewer than count; CDlgDib::Read treats a short result as
    // a failure.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
};

namespace {

class FileSource : public CDlgDib::Source {
public:
    explicit FileSource(CFile* f) : f_(f) {}
    int64_t Tell() override { return f_->GetPosition(); }
    bool SeekTo(int64_t pos) override { return f_->Seek(pos, 0) == pos; }
    uint32_t Read(void* buffer, uint32_t count) override { return f_->Read(buffer, count); }

private:
    // Borrowed: the caller of ReadFile keeps the file and closes it.
    CFile* f_;
};

class LzSource : public CDlgDib::Source {
public:
    explicit LzSource(int h) : h_(h) {}
    int64_t Tell() override { return LZSeek(h_, 0, 1); }
    bool SeekTo(int64_t pos) override {
        // LZSeek takes a signed 32-bit offset, so a position outside that range is refused before
        // the cast could change it.
        return pos >= 0 && pos <= INT32_MAX && LZSeek(h_, static_cast<int32_t>(pos), 0) == pos;
    }
    uint32_t Read(void* buffer, uint32_t count) override {
        uint32_t total = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        // LZRead takes a signed count, so a request goes in chunks of at most 1 GiB. A short chunk
        // is followed by another try; zero or a negative error code ends the loop, and only bytes
        // really read are counted.
        while (total < count) {
            int32_t chunk = static_cast<int32_t>(std::min<uint32_t>(count - total, 1u << 30));
            int32_t n = LZRead(h_, out + total, chunk);
            if (n <= 0) break;
            total += static_cast<uint32_t>(n);
        }
        return total;
    }

private:
    int h_;
};

}  // namespace

// Gives the getters a header to decode before anything is loaded or after a failed Load. Within a
// constructor this is CDlgDib's own Create, even for a derived class.
CDlgDib::CDlgDib() { Create(16, 16); }

CDlgDib::~CDlgDib() = default;

int CDlgDib::Create(int width, int height, int) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return Fail("Bad DIB size");
    // At 8 bits a pixel is one byte, so rounding the width up to a multiple of four gives the row
    // size: 5 becomes 8. With both sides at most 16384 the total is at most 268,435,456 bytes,
    // which fits 32 bits.
    const uint32_t stride = static_cast<uint32_t>((width + 3) & ~3);
    const uint32_t size = stride * static_cast<uint32_t>(height);
    // The zeroed block leaves the compression and colour count fields at 0, meaning uncompressed
    // and the full 256 colours.
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kInfoSize]());
    if (!info) return Fail("Out of memory for DIB header");
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[size]());
    if (!bits) return Fail("Out of memory for DIB bits");
    PutLe32(info.get(), kHeaderSize);
    PutLe32(info.get() + 4, static_cast<uint32_t>(width));
    PutLe32(info.get() + 8, static_cast<uint32_t>(height));
    PutLe16(info.get() + 12, 1);
    PutLe16(info.get() + 14, 8);
    for (int i = 0; i < 256; ++i) {
        uint8_t* q = info.get() + kHeaderSize + 4 * i;
        q[0] = q[1] = q[2] = static_cast<uint8_t>(i);
        q[3] = 0;
    }
    m_pInfo = std::move(info);
    m_pBits = std::move(bits);
    m_nBitsSize = size;
    return 1;
}

int CDlgDib::SetPixels(const gfx::Surface8& pixels, const CDlgDib& colours) {
    if (!m_pInfo || !m_pBits || GetBitCount() != 8) return 0;
    // A source deeper than 8 bits has no colours to give, so this picture keeps its own.
    if (colours.m_pInfo && colours.GetBitCount() <= 8)
        std::memcpy(m_pInfo.get() + kHeaderSize, colours.m_pInfo.get() + kHeaderSize, size_t(4 * 256));
    // The copied table is a full one, so any smaller count is reset to 0, which GetNumColors reads
    // as 256 at this depth.
    PutLe32(m_pInfo.get() + 32, 0);
    const int32_t w = std::min(GetWidth(), pixels.Width()), h = std::min(GetHeight(), pixels.Height());
    const int32_t stride = GetStride();
    // The surface's top row goes to the last stored row: in a picture 16 high, y = 0 lands in row
    // 15. Pixels beyond the smaller size keep their old values.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(m_pBits.get() + size_t(GetHeight() - 1 - y) * size_t(stride), pixels.Row(y), size_t(w));
    return 1;
}

int CDlgDib::ReadLZFile(int lzHandle) {
    LzSource source(lzHandle);
    int result = Read(source);
    LZClose(lzHandle);
    return result;
}

int CDlgDib::ReadFile(CFile* file) {
    if (!file || !file->IsOpen()) return Fail("No file");
    FileSource source(file);
    return Read(source);
}

int CDlgDib::Load(const std::string& fileName) {
    CFile file;
    int lz = -1;
    int error = 0;
    // The plain file first, then its compressed twin (the name ending in '_').
    int opened = g_System.OpenDataFile(kDirPictures, fileName, &file, &lz, CFile::modeRead, 1, CSystem::kNamePlain, 1,
                                       CSystem::kCdSearch, &error);
    if (opened == 0)
        opened = g_System.OpenDataFile(kDirPictures, fileName, &file, &lz, CFile::modeRead, 1,
                                       CSystem::kNameCompressed, 1, CSystem::kCdSearch, &error);
    // The open result selects the reader: 2 for an LZ32 handle, 1 for a plain file. Anything else
    // leaves the current picture in place.
    if (opened == 2) return ReadLZFile(lz);
    if (opened == 1) {
        int result = ReadFile(&file);
        file.Close();
        return result;
    }
    return 0;
}

int CDlgDib::Read(Source& source) {
    // Offsets in the file header count from the bitmap's own start, so the position is kept and
    // added to each seek; a bitmap may thus begin partway into a file.
    const int64_t start = source.Tell();
    if (start < 0) return Fail("Failed to read file header");
    uint8_t fileHeader[14];
    if (source.Read(fileHeader, 14) < 14) return Fail("Failed to read file header");
    // 19778 is 0x4D42, the letters "BM" read as a little-endian number.
    if (Le16(fileHeader) != 19778) return Fail("Not a bitmap file");
    const uint32_t fileSize = Le32(fileHeader + 2);
    const uint32_t bitsOffset = Le32(fileHeader + 10);

    // The header's size first: a small OS/2 picture's whole file can be shorter than a
    // Windows header.
    uint8_t header[kHeaderSize] = {};
    if (source.Read(header, 4) < 4) return Fail("Failed to read BITMAPINFOHEADER");
    const uint32_t headerSize = Le32(header);
    bool os2 = false;
    if (headerSize == kHeaderSize && source.Read(header + 4, kHeaderSize - 4) < kHeaderSize - 4) {
        return Fail("Failed to read BITMAPINFOHEADER");
    }
    if (headerSize == 12) {
        os2 = true;
        uint8_t core[12];
        // The 12 bytes include the size field already read, so the source goes back to just after
        // the file header. The 16-bit fields are then widened into a Windows header, and the rest
        // of the code handles one layout.
        if (!source.SeekTo(start + 14) || source.Read(core, 12) < 12) return Fail("Failed to read BITMAPCOREHEADER");
        std::memset(header, 0, sizeof header);
        PutLe32(header, kHeaderSize);
        PutLe32(header + 4, Le16(core + 4));
        PutLe32(header + 8, Le16(core + 6));
        PutLe16(header + 12, Le16(core + 8));
        PutLe16(header + 14, Le16(core + 10));
    } else if (headerSize != kHeaderSize) {
        return Fail(" File is not Windows or PM DIB format");
    }
    const int32_t width = static_cast<int32_t>(Le32(header + 4));
    const int32_t height = static_cast<int32_t>(Le32(header + 8));
    const uint16_t bitCount = Le16(header + 14);
    // A picture this code can hold and paint: positive sides of a sane size (rows stored
    // bottom first), and no compression.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return Fail("Bad DIB size");
    if (!os2 && Le32(header + 16) != 0) return Fail("Compressed DIB");

    // A count given in a Windows header wins over the depth; without one, 4 bits give 1 << 4 = 16.
    // Other depths without a count have no table to read.
    uint32_t colours = 0;
    if (!os2 && Le32(header + 32) != 0) {
        colours = Le32(header + 32);
    } else if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        colours = 1u << bitCount;
    }
    // The block holds 256 colours; a count above that would write past it.
    if (colours > 256) return Fail("Failed to read color table");

    // Zeroed, so table entries past the file's colour count are black rather than stray memory.
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kInfoSize]());
    if (!info) return Fail("Out of memory for DIB header");
    std::memcpy(info.get(), header, kHeaderSize);
    uint8_t* table = info.get() + kHeaderSize;
    if (os2) {
        // OS/2 colours are three bytes each; a zero fourth byte brings them to the four-byte
        // layout the table uses.
        for (uint32_t i = 0; i < colours; ++i) {
            uint8_t triple[3];
            if (source.Read(triple, 3) < 3) return Fail("Failed to read RGBTRIPLE");
            table[4 * i] = triple[0];
            table[4 * i + 1] = triple[1];
            table[4 * i + 2] = triple[2];
            table[4 * i + 3] = 0;
        }
    } else if (colours && source.Read(table, colours * 4) < colours * 4) {
        return Fail("Failed to read color table");
    }

    // The rows must all be there: a file that promises fewer bytes than its picture needs
    // would have the painter read past the block.
    const uint64_t needed = static_cast<uint64_t>(StrideOf(width, bitCount)) * static_cast<uint64_t>(height);
    // Checked before the subtraction, which is unsigned and would wrap to a huge size.
    if (fileSize <= bitsOffset) return Fail("Failed to read bits");
    const uint32_t size = fileSize - bitsOffset;
    if (size > kMaxBits || size < needed) return Fail("Failed to read bits");
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[size]);
    if (!bits) return Fail("Out of memory for DIB bits");
    // Seeking to the stated offset skips any gap between the colours and the rows. The full read
    // also catches a file shorter than its header claims.
    if (!source.SeekTo(start + bitsOffset) || source.Read(bits.get(), size) < size) return Fail("Failed to read bits");

    m_pInfo = std::move(info);
    m_pBits = std::move(bits);
    m_nBitsSize = size;
    return 1;
}

int32_t CDlgDib::GetWidth() const { return static_cast<int32_t>(Le32(m_pInfo.get() + 4)); }
int32_t CDlgDib::GetHeight() const { return static_cast<int32_t>(Le32(m_pInfo.get() + 8)); }
uint16_t CDlgDib::GetBitCount() const { return Le16(m_pInfo.get() + 14); }
int32_t CDlgDib::GetStride() const { return StrideOf(GetWidth(), GetBitCount()); }

int CDlgDib::GetNumColors() const {
    const uint32_t used = Le32(m_pInfo.get() + 32);
    // A stored count comes before the depth: an 8-bit picture that states 16 reports 16, not 256.
    if (used) return static_cast<int>(used);
    switch (GetBitCount()) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

int CDlgDib::GetPixel(int32_t x, int32_t y) const {
    if (!IsIndexed(GetBitCount()) || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return -1;
    const size_t row = static_cast<size_t>(GetHeight() - 1 - y);
    return IndexAt(m_pBits.get() + row * static_cast<size_t>(GetStride()), x, GetBitCount());
}

// Table entries are stored blue, green, red, so they are reordered here. A result of 0 may also be
// a real black pixel; GetPixel's -1 tells the two apart.
uint32_t CDlgDib::GetPixelColour(int32_t x, int32_t y) const {
    int index = GetPixel(x, y);
    if (index < 0) return 0;
    const uint8_t* q = GetColorTable() + 4 * index;
    return (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
}

int CDlgDib::Paint(CWnd& wnd, const RECT& dest, const RECT& src, int mode, int ctrlId) {
    const int32_t w = GetWidth(), h = GetHeight();
    // Outside mode 1 only dest's left and top count; the size comes from m_nPaintWidth and
    // m_nPaintHeight.
    const int32_t destW = mode == 1 ? dest.right - dest.left : m_nPaintWidth;
    const int32_t destH = mode == 1 ? dest.bottom - dest.top : m_nPaintHeight;
    const int32_t srcW = src.right - src.left, srcH = src.bottom - src.top;
    const uint16_t bitCount = GetBitCount();
    if (!IsIndexed(bitCount) || destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0 || destW > kMaxSide ||
        destH > kMaxSide)
        return 0;
    // The colours of the picture's own table, as 32-bit pixels.
    uint32_t table[256];
    // All 256 entries are converted whatever the picture's colour count, so any index a pixel can
    // hold has a colour.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* q = GetColorTable() + 4 * i;
        table[i] = (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
    }
    // Nearest-pixel stretch of src onto destW x destH; source pixels outside the picture
    // paint black, as GDI leaves them.
    std::vector<uint32_t> out(static_cast<size_t>(destW) * static_cast<size_t>(destH), 0);
    const int32_t stride = GetStride();
    for (int32_t y = 0; y < destH; ++y) {
        // Scaling 10 source rows to 20 takes y = 5 to row 2 and y = 19 to row 9; rounding down
        // keeps the result inside src. The product is 64-bit so that a large src cannot overflow
        // it.
        const int32_t sy = src.top + static_cast<int32_t>(static_cast<int64_t>(y) * srcH / destH);
        if (sy < 0 || sy >= h) continue;
        const uint8_t* row = m_pBits.get() + static_cast<size_t>(h - 1 - sy) * static_cast<size_t>(stride);
        uint32_t* o = out.data() + static_cast<size_t>(y) * static_cast<size_t>(destW);
        for (int32_t x = 0; x < destW; ++x) {
            const int32_t sx = src.left + static_cast<int32_t>(static_cast<int64_t>(x) * srcW / destW);
            if (sx >= 0 && sx < w) o[x] = table[IndexAt(row, sx, bitCount)];
        }
    }
    ui::ImageView view{out.data(), destW, destH, destW * 4, nullptr};
    ui::PaintImage(wnd, ctrlId, view, RECT{0, 0, destW, destH}, dest.left, dest.top);
    // The result counts source rows clipped to the picture, not painted window rows: src rows 10
    // to 40 of a picture 30 high give 20, whatever the stretch.
    const int32_t top = std::max(0, src.top), bottom = std::min(h, src.bottom);
    return bottom > top ? bottom - top : 0;
}

// ---- CDIBWnd ----

CDIBWnd::CDIBWnd() {
    BindMessage(WM_PAINT, &CDIBWnd::OnPaint);
    // Each handler captures its own message number, so OnMouse can forward the right one.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnMouse(msg, w, l); });
    // The picture takes its mouse as its parent's, the cursor too: the parent chooses it.
    BindMessage(WM_SETCURSOR, [this](WPARAM w, LPARAM l) -> LRESULT {
        CWnd* parent = GetParent();
        return parent ? parent->SendMessage(WM_SETCURSOR, w, l) : 0;
    });
}

// The style is not used, and the id is kept here because CreateWnd is not given it.
bool CDIBWnd::CreateWindow(DWORD, const RECT& rect, CWnd* parent, UINT id) {
    m_id = id;
    return CreateWnd(parent, "", rect, true);
}

bool CDIBWnd::Create(const std::string& fileName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Loaded before the window exists, so its first paint already has the picture.
    m_dib.Load(fileName);
    return CreateWindow(style, rect, parent, id);
}

LRESULT CDIBWnd::OnPaint(WPARAM, LPARAM) {
    // The update region is not tracked by the window layer: the whole picture is painted.
    // On a true-colour display the picture's own colours are shown, so the front-end
    // palette needs no selecting here.
    RECT r{0, 0, m_dib.GetWidth(), m_dib.GetHeight()};
    // Source and destination are the same rectangle, so mode 1 paints pixel for pixel.
    m_dib.Paint(*this, r, r, 1);
    return 0;
}

LRESULT CDIBWnd::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The point stays in this window's own client coordinates.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (CWnd* parent = GetParent())
        parent->SendMessage(msg, wParam, MAKELPARAM(x, y));
    return 0;
}
