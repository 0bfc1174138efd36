// The small 8-bit pictures of the front-end windows and dialogs (CDlgDib), and the child
// window that shows one and passes its mouse messages to its parent (CDIBWnd).
//
// A CDlgDib keeps what the file held: a 1064-byte block of the 40-byte info header and 256
// colours, and the pixel rows as stored (padded to four bytes, bottom row first; 1, 4 or
// 8 bits a pixel). It paints with its own colours, stretched or at its paint size, into a
// window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/surface.h"
#include "platform/ui/wnd.h"

class CFile;

class CDlgDib {
public:
    static constexpr int kInfoSize = 1064;   // 40-byte header + 256 x 4 colour bytes
    static constexpr int kHeaderSize = 40;
    // Largest side and pixel block accepted from a file.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr uint32_t kMaxBits = 64u << 20;

    CDlgDib();
    virtual ~CDlgDib();
    CDlgDib(const CDlgDib&) = delete;
    CDlgDib& operator=(const CDlgDib&) = delete;

    // A blank width x height picture with the grey ramp as colours. 1, or 0 for a size
    // that cannot be made (the picture is then unchanged).
    virtual int Create(int width, int height, int unused = 0);
    // Fills an 8-bit picture made by Create from the surface's pixels (top row first; the
    // smaller of the two sizes) with the 256 colours of `colours` (when it has a colour
    // table). 0 when this picture is not 8 bits a pixel.
    int SetPixels(const gfx::Surface8& pixels, const CDlgDib& colours);
    // Reads a bitmap file through an LZ32 handle, which is closed in every case.
    virtual int ReadLZFile(int lzHandle);
    // Reads a bitmap file from the open file's current position.
    virtual int ReadFile(CFile* file);
    // Finds the file in the picture directory (plain or compressed) and reads it.
    virtual int Load(const std::string& fileName);
    // Paints the src part (top-down picture coordinates) into the window (or its dialog's
    // picture control ctrlId) at dest's top left: stretched to dest's size in mode 1, else
    // to the paint size. Returns the number of source rows painted.
    virtual int Paint(CWnd& wnd, const RECT& dest, const RECT& src, int mode, int ctrlId = 0);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;

    int GetNumColors() const;
    const uint8_t* GetColorTable() const { return m_pInfo.get() + kHeaderSize; }
    const uint8_t* GetInfo() const { return m_pInfo.get(); }
    const uint8_t* GetBits() const { return m_pBits.get(); }
    uint32_t GetBitsSize() const { return m_nBitsSize; }
    uint16_t GetBitCount() const;
    // Row bytes of the stored rows.
    int32_t GetStride() const;
    // Colour index of the pixel at (x, y), y counted from the top; -1 outside or when the
    // picture has no colour table (not 1, 4 or 8 bits a pixel).
    int GetPixel(int32_t x, int32_t y) const;
    // The colour at (x, y) as 0x00RRGGBB; 0 outside.
    uint32_t GetPixelColour(int32_t x, int32_t y) const;

    int m_nPaintWidth = 16;
    int m_nPaintHeight = 16;

    class Source;

private:
    int Read(Source& source);

    std::unique_ptr<uint8_t[]> m_pInfo;
    std::unique_ptr<uint8_t[]> m_pBits;
    uint32_t m_nBitsSize = 0;
};

// A child window showing one CDlgDib.
class CDIBWnd : public CWnd {
public:
    CDIBWnd();
    // Loads the picture by its file name, then creates the window. The result is the window
    // creation's: a missing picture leaves the blank one, which paints black.
    bool Create(const std::string& fileName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    CDlgDib& GetDib() { return m_dib; }
    UINT GetDlgCtrlID() const { return m_id; }

protected:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);

    CDlgDib m_dib;

private:
    bool CreateWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT m_id = 0;
};
