#include "online/host_reader.h"

#include "core/error_reporter.h"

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

std::string HostFieldReader::ShortString() {
    std::string out;
    if (!m_ok || Left() < 1) {
        Short();
        return out;
    }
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
