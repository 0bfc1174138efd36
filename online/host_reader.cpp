/*
 * Reads fields from a received host message with a length check before each one, and cuts finished
 * messages off the front of the input buffer; once a field fails the reader stays failed, so a
 * handler can read a run of fields and test Done once before using them.
 */
#include "online/host_reader.h"

#include <cstring>

#include "core/error_reporter.h"
#include "frontend/shell.h"
#include "net/host_codec.h"

void LogDroppedHostMessage(const char* where) {
    g_ErrorReporter.WriteLog(std::string(where) + ": short or malformed host message dropped\r\n");
}

int16_t HostFieldReader::Byte() {
    if (!m_ok || Left() < 1) {
        Short();
        return -33;
    }
    int16_t v = 0;
    m_msg.GetByte(v);
    return v;
}

int32_t HostFieldReader::Number(int sizeCode) {
    if (!m_ok || Left() < sizeCode + 1) {
        Short();
        return -1;
    }
    const int32_t v = m_msg.GetNumber(sizeCode);
    if (v < 0) Short();
    return v;
}

std::string HostFieldReader::LongString() {
    std::string out;
    const int32_t length = Number(1);
    if (!m_ok || length < 0 || length > Left()) {
        Short();
        return out;
    }
    out.assign(m_msg.GetText() + m_msg.GetPosition(), static_cast<size_t>(length));
    m_msg.SetPosition(m_msg.GetPosition() + length);
    return out;
}

std::string HostFieldReader::ShortString() {
    std::string out;
    if (!m_ok || Left() < 1) {
        Short();
        return out;
    }
    // Looks at the length without moving on, since GetShortString reads it again: '$' (36) means 3
    // and needs 4 characters left.
    const int32_t length = static_cast<unsigned char>(m_msg.GetText()[m_msg.GetPosition()]) - 33;
    if (length < 0 || length + 1 > Left()) {
        Short();
        return out;
    }
    m_msg.GetShortString(out);
    return out;
}

bool HostFieldReader::Done() {
    if (!m_ok) LogDroppedHostMessage(m_handler);
    return m_ok;
}

size_t HostInputFramedLength() {
    // Starts at 1 so that an opening escape is not taken for the closing one. With the closing one
    // at 5 the result is 7, once 7 characters are in.
    for (int32_t i = 1; i + 1 < g_HostInputLength; ++i)
        if (g_HostInput[i] == kHostEscape) return static_cast<size_t>(i) + 2;
    return 0;
}

void ConsumeHostInput(size_t n) {
    const size_t length = g_HostInputLength > 0 ? static_cast<size_t>(g_HostInputLength) : 0;
    if (n > length) n = length;
    // The two ranges overlap, which memcpy does not allow.
    std::memmove(g_HostInput, g_HostInput + n, length - n);
    g_HostInputLength = static_cast<int32_t>(length - n);
    g_HostInput[g_HostInputLength] = '\0';
    g_HostInputPtr = g_HostInput;
}
