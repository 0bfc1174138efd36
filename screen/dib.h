// The game's 8-bit device-independent bitmap: an info header and one byte per pixel, rows
// of exactly width bytes, read from Windows or OS/2 bitmap files (plain or LZ-compressed),
// created empty, or wrapped around pixels somebody else owns. The colour table of a file
// goes to a CFadePalette, never into the header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/gfx/dib_types.h"
#include "platform/gfx/surface.h"

class CFadePalette;

class CDIB {
public:
    CDIB();
    virtual ~CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // A new header and width x height zero bytes. 0 (and not valid) when the size is
    // negative, too large or cannot be allocated.
    int Create(int32_t width, int32_t height, int topDown);

    // Reads a bitmap from an open file at its current position; the colours go to the
    // palette; with realize set the palette is realized (realizeArg, 1) and the pixels
    // remapped to it. 1 on success, 0 on failure (the bitmap unchanged unless the pixels
    // were already installed when the palette refused the colours).
    int ReadFile(std::FILE* file, CFadePalette* palette, int realize, int realizeArg);
    // The same through an LZ32 handle; the bitmap must begin at the start of the file.
    int ReadCompressedFile(int lzHandle, CFadePalette* palette, int realize, int realizeArg);

    // Remaps the pixels to the realized GDI palette of the palette and takes its colours.
    // 0 for a null palette, one not realized, or an empty bitmap.
    int MapToPalette(CFadePalette* palette);

    // Address of pixel (x, y), y counted from the top; null outside the bitmap.
    uint8_t* GetPixelAddress(int32_t x, int32_t y);
    // Ignored outside the bitmap.
    void SetPixel(int32_t x, int32_t y, uint8_t value);
    int IsInside(int32_t x, int32_t y) const;

    virtual int32_t GetWidth() const { return m_nWidth; }
    virtual int32_t GetHeight() const { return m_nHeight; }
    // (0, 0, width - 1, height - 1), corners inclusive; returns width - 1.
    virtual int32_t GetRect(gfx::Rect& rect) const;
    // Copies rect (corners inclusive) of this bitmap to target at (x, y), clipped to both
    // bitmaps. 0 when the rectangle is empty or inverted or a bitmap is not valid, else 1.
    virtual int CopyTo(CDIB* target, int32_t x, int32_t y, const gfx::Rect& rect) const;
    // The same the other way: rect of source lands here at (x, y).
    virtual int CopyFrom(const CDIB* source, int32_t x, int32_t y, const gfx::Rect& rect);
    // Fills this whole bitmap from the whole source, enlarging; 0 when this one is
    // narrower or lower than the source (and then unchanged).
    virtual int StretchFrom(const CDIB* source);

    static int IsWin30Header(const BITMAPINFOHEADER& header) { return header.biSize != kBitmapCoreHeaderSize; }
    static int32_t NumColors(const BITMAPINFOHEADER& header);
    // 1 top-down, -1 bottom-up: the step from one row to the one below is this x width.
    int RowDirection() const { return m_bTopDown ? 1 : -1; }

    int IsValid() const { return m_bValid; }
    int OwnsBits() const { return m_bOwnsBits; }
    int IsTopDown() const { return m_bTopDown; }
    const BITMAPINFOHEADER* GetHeader() const { return m_pHeader.get(); }
    uint8_t* GetBits() { return m_pBits; }
    const uint8_t* GetBits() const { return m_pBits; }

    // Largest side accepted from a file or a caller (the largest an OS/2 header can hold).
    static constexpr int32_t kMaxSide = 65535;

    // The byte source a read goes through (a plain file or an LZ32 handle).
    class Source;

private:
    int Read(Source& source, CFadePalette* palette, int realize, int realizeArg);
    void Install(std::unique_ptr<BITMAPINFOHEADER> header, uint8_t* bits, bool owned);
    void FreeBits();
    uint8_t* RowAddress(int32_t y) const;

    std::unique_ptr<BITMAPINFOHEADER> m_pHeader;
    uint8_t* m_pBits = nullptr;
    int32_t m_bValid = 0;
    int32_t m_bOwnsBits = 1;
    int32_t m_bTopDown = 0;
    int32_t m_nHeight = 0;
    int32_t m_nWidth = 0;
};
