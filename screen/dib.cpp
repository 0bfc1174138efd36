/*
 * Builds and edits 8-bit bitmaps whose rows are exactly width bytes, stored top-down or bottom-up.
 * A file load runs through a byte source: headers are parsed and checked into local storage, then
 * the colour table and pixels are read, and only then does Install swap the new header and buffer
 * in together. Create ends in the same Install, so the cached width, height, direction and valid
 * flag follow the header in both cases. Pixel access goes through RowAddress, which hides the row
 * order, so copies and stretches between bitmaps of opposite direction need no special case. The
 * colours of a file go to the caller's palette, and remapping changes pixels and palette together.
 */
#include "screen/dib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "screen/dib_source.h"
#include "screen/fade_palette.h"

namespace {

// Fields are put together byte by byte, low byte first, so neither the buffer's alignment nor the
// host's byte order matters: bytes 0x42, 0x4D give 0x4D42.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Takes 64-bit values so that a negated height cannot overflow before it is tested. Zero passes
// here, which lets Create make an empty bitmap; Read refuses zero itself. The largest product,
// 65535 x 65535, does not fit an int32_t, so pixel counts are computed in wider types.
bool SizeOk(int64_t width, int64_t height) {
    return width >= 0 && width <= CDIB::kMaxSide && height >= 0 && height <= CDIB::kMaxSide;
}

// A plain stdio file positioned at the bitmap.
class FileSource : public CDIB::Source {
public:
    // The stream is borrowed: it is neither closed here nor rewound after the read.
    explicit FileSource(std::FILE* file) : file_(file) {}
    // Remembers where the bitmap begins, so offsets in its headers also work when it lies in the
    // middle of a larger file. Must run before Seek and Length, which count from start_.
    int64_t Start() override {
        start_ = std::ftell(file_);
        return start_;
    }
    bool Read(void* buffer, size_t count) override { return std::fread(buffer, 1, count, file_) == count; }
    bool Seek(int64_t offset) override { return std::fseek(file_, static_cast<long>(start_ + offset), SEEK_SET) == 0; }
    // Measures from the bitmap's start to the end of the file and puts the position back, because
    // the OS/2 colour table is read on from where the header ended.
    int64_t Length() override {
        const long here = std::ftell(file_);
        if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(file_);
        if (std::fseek(file_, here, SEEK_SET) != 0 || end < 0) return -1;
        return end - start_;
    }

private:
    std::FILE* file_;
    int64_t start_ = 0;
};

}  // namespace

CDIB::CDIB() = default;

CDIB::~CDIB() { FreeBits(); }

// Clearing the pointer makes a second call harmless, since deleting null does nothing.
void CDIB::FreeBits() {
    if (m_bOwnsBits) delete[] m_pBits;
    m_pBits = nullptr;
}

// A count stated in a 40-byte header wins over the one implied by the bit depth. Huge counts are
// held at INT32_MAX rather than turning negative, so the caller's limit of 256 still rejects them.
int32_t CDIB::NumColors(const BITMAPINFOHEADER& header) {
    if (header.biSize == kBitmapInfoHeaderSize && header.biClrUsed != 0)
        return header.biClrUsed > 0x7FFFFFFFu ? INT32_MAX : static_cast<int32_t>(header.biClrUsed);
    switch (header.biBitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// Frees the old pixels first, then derives the cached fields from the new header. The size must
// already be checked, as negating the smallest int32_t would overflow. A biHeight of -480 gives
// height 480, top-down.
void CDIB::Install(std::unique_ptr<BITMAPINFOHEADER> header, uint8_t* bits, bool owned) {
    FreeBits();
    m_pHeader = std::move(header);
    m_pBits = bits;
    m_bOwnsBits = owned ? 1 : 0;
    m_bTopDown = m_pHeader->biHeight < 0 ? 1 : 0;
    m_nHeight = m_pHeader->biHeight < 0 ? -m_pHeader->biHeight : m_pHeader->biHeight;
    m_nWidth = m_pHeader->biWidth;
    m_bValid = 1;
}

// On failure the former header and pixels stay allocated, but the cleared valid flag makes
// IsInside refuse them until the next Install.
int CDIB::Create(int32_t width, int32_t height, int topDown) {
    if (!SizeOk(width, height)) {
        m_bValid = 0;
        return 0;
    }
    auto header = std::unique_ptr<BITMAPINFOHEADER>(new (std::nothrow) BITMAPINFOHEADER{});
    uint8_t* bits = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height]();
    if (!header || !bits) {
        delete[] bits;
        m_bValid = 0;
        return 0;
    }
    header->biSize = kBitmapInfoHeaderSize;
    header->biWidth = width;
    header->biHeight = topDown ? -height : height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    Install(std::move(header), bits, true);
    return 1;
}

int CDIB::ReadFile(std::FILE* file, CFadePalette* palette, int realize, int realizeArg) {
    if (file == nullptr) return 0;
    FileSource source(file);
    return Read(source, palette, realize, realizeArg);
}

// Checks run from cheap to costly, and nothing is allocated for pixels until the sizes agree with
// the real file length.
int CDIB::Read(Source& source, CFadePalette* palette, int realize, int realizeArg) {
    if (source.Start() < 0) return 0;
    uint8_t fileHeader[kBitmapFileHeaderSize];
    if (!source.Read(fileHeader, sizeof fileHeader)) return 0;
    if (Le16(fileHeader) != kBitmapFileType) return 0;
    const uint32_t fileSize = Le32(fileHeader + 2);
    const uint32_t bitsOffset = Le32(fileHeader + 10);

    auto header = std::unique_ptr<BITMAPINFOHEADER>(new (std::nothrow) BITMAPINFOHEADER{});
    if (!header) return 0;
    uint8_t info[kBitmapInfoHeaderSize];
    // The size field first, so that a small OS/2 file is not asked for 40 bytes it lacks.
    if (!source.Read(info, 4)) return 0;
    const uint32_t headerSize = Le32(info);
    const bool os2 = headerSize == kBitmapCoreHeaderSize;
    if (headerSize == kBitmapInfoHeaderSize) {
        if (!source.Read(info + 4, kBitmapInfoHeaderSize - 4)) return 0;
        header->biSize = headerSize;
        header->biWidth = static_cast<int32_t>(Le32(info + 4));
        header->biHeight = static_cast<int32_t>(Le32(info + 8));
        header->biPlanes = Le16(info + 12);
        header->biBitCount = Le16(info + 14);
        header->biCompression = Le32(info + 16);
        header->biSizeImage = Le32(info + 20);
        header->biXPelsPerMeter = static_cast<int32_t>(Le32(info + 24));
        header->biYPelsPerMeter = static_cast<int32_t>(Le32(info + 28));
        header->biClrUsed = Le32(info + 32);
        header->biClrImportant = Le32(info + 36);
    } else if (os2) {
        // Goes back to the size field and rereads it with the rest, so the offsets into info count
        // from the start of the header.
        if (!source.Seek(kBitmapFileHeaderSize) || !source.Read(info, kBitmapCoreHeaderSize)) return 0;
        // An OS/2 core header becomes a 40-byte header; its sizes are unsigned 16-bit.
        *header = BITMAPINFOHEADER{};
        header->biSize = kBitmapInfoHeaderSize;
        header->biWidth = Le16(info + 4);
        header->biHeight = Le16(info + 6);
        header->biPlanes = Le16(info + 8);
        header->biBitCount = Le16(info + 10);
    } else {
        return 0;
    }

    // The header is outside data: sizes, counts and offsets must agree with the file.
    const int64_t width = header->biWidth;
    const int64_t height = header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight;
    if (width <= 0 || height <= 0 || !SizeOk(width, height)) return 0;
    const uint32_t colours = static_cast<uint32_t>(NumColors(*header));
    if (colours > 256) return 0;
    // OS/2 entries are three bytes, Windows ones four. With 256 colours the pixels may start no
    // earlier than 14 + 40 + 1024 = 1078, or 14 + 12 + 768 = 794 for OS/2.
    const uint32_t tableBytes = colours * (os2 ? 3 : 4);
    const uint32_t headersEnd = kBitmapFileHeaderSize + headerSize + tableBytes;
    if (bitsOffset < headersEnd || fileSize <= bitsOffset) return 0;
    const uint32_t bitsSize = fileSize - bitsOffset;
    if (bitsSize < static_cast<uint64_t>(width) * height) return 0;
    // The file size in the header is only a claim; the true length must cover the pixels before a
    // buffer of that size is allocated.
    const int64_t length = source.Length();
    if (length < 0 || static_cast<int64_t>(bitsOffset) + bitsSize > length) return 0;

    RGBQUAD table[256];
    if (os2) {
        for (uint32_t i = 0; i < colours; ++i) {
            uint8_t triple[3];
            if (!source.Read(triple, 3)) return 0;
            table[i] = {triple[0], triple[1], triple[2], 0};
        }
    } else {
        if (!source.Seek(kBitmapFileHeaderSize + kBitmapInfoHeaderSize)) return 0;
        uint8_t raw[256 * 4];
        if (tableBytes && !source.Read(raw, tableBytes)) return 0;
        for (uint32_t i = 0; i < colours; ++i) table[i] = {raw[4 * i], raw[4 * i + 1], raw[4 * i + 2], raw[4 * i + 3]};
    }

    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bitsSize]);
    if (!bits) return 0;
    if (!source.Seek(bitsOffset) || !source.Read(bits.get(), bitsSize)) return 0;

    // From here the bitmap owns the buffer. A null palette still gives 0, although the new picture
    // is already installed and valid.
    Install(std::move(header), bits.release(), true);

    if (palette == nullptr || !palette->SetColors(table, static_cast<int32_t>(colours))) return 0;
    if (realize) {
        palette->Realize(realizeArg, 1);
        return MapToPalette(palette);
    }
    return 1;
}

// Looks up each of the 256 possible pixel values once, then translates the pixels through that
// table. If entry 5 is nearest to index 9, every 5 becomes 9. The table must be complete before
// the palette's entries are overwritten below, because it is built from the old colours.
int CDIB::MapToPalette(CFadePalette* palette) {
    if (palette == nullptr || !m_bValid || m_pBits == nullptr || !palette->IsCreated()) return 0;
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) {
        RGBTRIPLE c;
        palette->GetEntry(i, c);
        map[i] = static_cast<uint8_t>(palette->GetNearestPaletteIndex(c.rgbtRed, c.rgbtGreen, c.rgbtBlue));
    }
    const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;
    for (size_t i = 0; i < count; ++i) m_pBits[i] = map[m_pBits[i]];
    gfx::PaletteEntry entries[256];
    const int n = palette->GetPaletteEntries(0, 256, entries);
    for (int i = 0; i < n; ++i) palette->SetEntry(i, {entries[i].blue, entries[i].green, entries[i].red});
    m_pHeader->biClrUsed = 256;
    return 1;
}

// Does no range check; callers pass a row inside the bitmap. In a bottom-up bitmap of height 480,
// y = 0 is stored row 479.
uint8_t* CDIB::RowAddress(int32_t y) const {
    const int32_t row = m_bTopDown ? y : m_nHeight - 1 - y;
    return m_pBits + static_cast<size_t>(row) * static_cast<size_t>(m_nWidth);
}

int CDIB::IsInside(int32_t x, int32_t y) const {
    return m_bValid && m_pBits && x >= 0 && x < m_nWidth && y >= 0 && y < m_nHeight;
}

uint8_t* CDIB::GetPixelAddress(int32_t x, int32_t y) {
    return IsInside(x, y) ? RowAddress(y) + x : nullptr;
}

void CDIB::SetPixel(int32_t x, int32_t y, uint8_t value) {
    if (uint8_t* p = GetPixelAddress(x, y)) *p = value;
}

// An empty bitmap yields right and bottom of -1, which the copy functions treat as an empty
// rectangle.
int32_t CDIB::GetRect(gfx::Rect& rect) const {
    rect = {0, 0, m_nWidth - 1, m_nHeight - 1};
    return m_nWidth - 1;
}

namespace {

// Copies rect (inclusive corners) of src to dst at (x, y), clipped to both.
int CopyRect(CDIB* dst, int32_t x, int32_t y, const CDIB* src, const gfx::Rect& rect) {
    if (dst == nullptr || src == nullptr) return 0;
    // Widened before subtracting, so extreme corners cannot overflow; the + 1 turns inclusive
    // corners into a count.
    const int64_t columns = int64_t(rect.right) - rect.left + 1;
    const int64_t rows = int64_t(rect.bottom) - rect.top + 1;
    if (columns <= 0 || rows <= 0 || !dst->IsValid() || !src->IsValid()) return 0;
    int64_t sl = rect.left, st = rect.top, sr = sl + columns, sb = st + rows, dx = x, dy = y;
    // Whatever is cut from one side's left or top moves the other side by the same amount, keeping
    // pixels paired. Copying columns 0..9 to x = -3 gives sl = 3 and dx = 0, leaving seven
    // columns.
    if (sl < 0) { dx -= sl; sl = 0; }
    if (st < 0) { dy -= st; st = 0; }
    if (dx < 0) { sl -= dx; dx = 0; }
    if (dy < 0) { st -= dy; dy = 0; }
    sr = std::min<int64_t>({sr, src->GetWidth(), sl + dst->GetWidth() - dx});
    sb = std::min<int64_t>({sb, src->GetHeight(), st + dst->GetHeight() - dy});
    // Clipped away completely still counts as success, unlike a rectangle that was empty to begin
    // with.
    if (sr <= sl || sb <= st) return 1;
    const size_t n = static_cast<size_t>(sr - sl);
    const int64_t count = sb - st;
    // Within one bitmap, copy the rows in the order that does not overwrite unread ones.
    const bool upward = dst == src && dy > st;
    auto* from = const_cast<CDIB*>(src);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t r = upward ? count - 1 - i : i;
        // Clipping keeps both addresses inside their bitmaps, so neither is null. memmove is
        // needed because source and target may overlap within one row.
        std::memmove(dst->GetPixelAddress(static_cast<int32_t>(dx), static_cast<int32_t>(dy + r)),
                     from->GetPixelAddress(static_cast<int32_t>(sl), static_cast<int32_t>(st + r)), n);
    }
    return 1;
}

}  // namespace

int CDIB::CopyTo(CDIB* target, int32_t x, int32_t y, const gfx::Rect& rect) const {
    return CopyRect(target, x, y, this, rect);
}

int CDIB::CopyFrom(const CDIB* source, int32_t x, int32_t y, const gfx::Rect& rect) {
    return CopyRect(this, x, y, source, rect);
}

// Steps through the source with fractional accumulators instead of a division per pixel. Because
// the target is at least as large, each ratio is at most 1 and a single step per pixel is enough.
// Stretching two columns to four adds 0.5 each time, so the source columns used are 0, 0, 1, 1.
int CDIB::StretchFrom(const CDIB* source) {
    if (source == nullptr || !m_bValid || !source->IsValid()) return 0;
    const int32_t sw = source->GetWidth(), sh = source->GetHeight();
    if (m_nWidth < sw || m_nHeight < sh || sw <= 0 || sh <= 0) return 0;
    const float rx = static_cast<float>(sw) / static_cast<float>(m_nWidth);
    const float ry = static_cast<float>(sh) / static_cast<float>(m_nHeight);
    float ax = 0.0f, ay = 0.0f;
    int32_t j = 0;
    for (int32_t y = 0; y < m_nHeight; ++y) {
        // Float rounding may carry a column or row one past the last: hold it there.
        const uint8_t* in = source->RowAddress(std::min(j, sh - 1));
        uint8_t* out = RowAddress(y);
        int32_t i = 0;
        for (int32_t x = 0; x < m_nWidth; ++x) {
            out[x] = in[std::min(i, sw - 1)];
            ax += rx;
            if (ax >= 1.0f) {
                ++i;
                ax -= 1.0f;
            }
        }
        ay += ry;
        if (ay >= 1.0f) {
            ++j;
            ay -= 1.0f;
        }
    }
    return 1;
}
