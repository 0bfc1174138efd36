// A bounded reader of a received host message: every field it takes must lie wholly
// inside the message. A field that runs past the end (or a broken length) marks the
// reader short; the handler then drops the message with one line in the error log
// instead of acting on made-up values.
#pragma once

#include <cstdint>
#include <string>

#include "net/host_message.h"

class HostFieldReader {
public:
    HostFieldReader(CHostMessage& message, const char* handler) : m_msg(message), m_handler(handler) {}

    int16_t Byte();
    int32_t Num2() { return Number(1); }
    int32_t Num5() { return Number(4); }
    int32_t Number(int sizeCode);
    std::string ShortString();
    // A 2-digit length, then that many characters.
    std::string LongString();
    // Characters left after the read position.
    int32_t Left() const { return m_msg.GetTextLength() - m_msg.GetPosition(); }
    bool Ok() const { return m_ok; }
    // Logs "<handler>: short or malformed host message dropped" once; returns false when
    // the reader is short, so that handlers write `if (!r.Done()) return;`.
    bool Done();

private:
    void Short() { m_ok = false; }
    CHostMessage& m_msg;
    const char* m_handler;
    bool m_ok = true;
};

// The first framed message of the host input with the character after its closing escape:
// its length, 0 while it has not wholly arrived.
size_t HostInputFramedLength();
// Removes the first n characters of the host input (at most what it holds).
void ConsumeHostInput(size_t n);

// One line in the error log about a dropped host message.
void LogDroppedHostMessage(const char* where);
