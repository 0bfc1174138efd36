/*
 * Builds, reads and sends host message texts in one fixed buffer per message. Writing runs from
 * Begin through the id and the field writers to SendHostMessage, which calls Finish and hands the
 * text to the installed sender. Reading starts with FromText and takes the fields in the order
 * they were written. Both directions share m_position, a write position after Begin and a read
 * position after FromText; m_received tells the two apart. The send path is held once for the
 * whole program, so nothing goes out before SetHostSendPath.
 */
#include "net/host_message.h"

#include <cstring>
#include <utility>

#include "net/host_codec.h"

namespace {

// Both stay empty until SetHostSendPath. SendHostMessage tests them before calling either, because
// calling an empty std::function throws.
HostConnectedQuery g_hostConnected;
HostTextSender g_hostSender;

}  // namespace

// --- building ---

CHostMessage& CHostMessage::Begin(int32_t raw) {
    std::memset(m_text, 0, sizeof m_text);
    m_length = 0;
    m_position = 0;
    m_raw = raw;
    m_failed = 0;
    m_finished = 0;
    m_received = 0;
    // A framed text takes its sequence number here, not when it is sent. The constructor calls
    // Begin(0), so constructing a message advances the shared counter even if FromText then fills
    // it. The numbers 0 to 42 become characters 33 to 75.
    if (!raw) {
        m_text[0] = kHostEscape;
        m_text[1] = static_cast<char>(HostNextSequence(kHostSequenceModulus) + kHostCodeBase);
        m_position = 2;
    }
    return *this;
}

bool CHostMessage::Reserve(int32_t n) {
    // The last byte always stays free for the NUL; a framed message also keeps the room
    // for its checksum and closing ESC.
    const int32_t limit = kTextSize - 1 - (m_raw ? 0 : kFrameTrailer);
    // The limit is 4095 for a raw text and 4091 for a framed one. Comparing n with the room left,
    // rather than adding it to the position, keeps a huge n from overflowing. A put after Finish
    // or FromText also lands here and marks the message failed.
    if (m_failed || m_finished || m_received || n < 0 || n > limit - m_position) {
        m_failed = 1;
        return false;
    }
    return true;
}

// The low half already holds class + 22, so class 3 is written as 25 + 33 = 58. Both characters
// are reserved together, so an id is never half written.
CHostMessage& CHostMessage::PutMessageId(const CHostMsgId& id) {
    if (Reserve(2)) {
        m_text[m_position++] = static_cast<char>(id.GetLow() + kHostCodeBase);
        m_text[m_position++] = static_cast<char>(id.GetKind() + kHostCodeBase);
    }
    return *this;
}

CHostMessage& CHostMessage::PutByte(int32_t value) {
    if (Reserve(1)) m_text[m_position++] = static_cast<char>(value + kHostCodeBase);
    return *this;
}

CHostMessage& CHostMessage::PutNumber(int sizeCode, uint32_t value) {
    const int digits = HostNumberDigits(sizeCode);
    if (digits == 0) return *this;  // unknown size code: nothing written
    if (Reserve(digits)) {
        m_position += HostEncodeNumber(m_text + m_position, sizeCode, HostClampNumber(sizeCode, value));
    }
    return *this;
}

CHostMessage& CHostMessage::PutShortString(std::string_view text) {
    const int32_t n = static_cast<int32_t>(text.size() > static_cast<size_t>(kShortStringMax)
                                               ? kShortStringMax
                                               : text.size());
    if (Reserve(1 + n)) {
        m_text[m_position++] = static_cast<char>(n + kHostCodeBase);
        std::memcpy(m_text + m_position, text.data(), static_cast<size_t>(n));
        m_position += n;
    }
    return *this;
}

CHostMessage& CHostMessage::PutLongString(std::string_view text) {
    // A length that the 2-digit field cannot hold, or that does not fit, is refused whole.
    if (text.size() > static_cast<size_t>(kLongStringMax)) {
        m_failed = 1;
        return *this;
    }
    const int32_t n = static_cast<int32_t>(text.size());
    // The buffer usually refuses first: in a framed message with only its id written the position
    // is 4, which leaves 4091 - 4 - 2 = 4085 bytes for the string.
    if (Reserve(2 + n)) {
        m_position += HostEncodeNumber(m_text + m_position, 1, static_cast<uint32_t>(n));
        std::memcpy(m_text + m_position, text.data(), static_cast<size_t>(n));
        m_position += n;
    }
    return *this;
}

const char* CHostMessage::Finish() {
    // A received text is read, never finished: its position is a read position, and the
    // text already ends with its NUL.
    if (m_received) return m_text;
    // The sum runs from the sequence character to the last field and leaves out the opening ESC.
    // With only an id written, characters 1 to 3 are summed, the checksum takes 4 to 6, ESC takes
    // 7 and the NUL goes to 8. The m_finished test keeps a second call from adding another
    // trailer.
    if (!m_raw && !m_finished) {
        // The room for these four characters was kept free by every field writer.
        const uint32_t sum = HostChecksum(kHostOutgoingSeed, m_text + 1, static_cast<size_t>(m_position - 1));
        m_position += HostEncodeNumber(m_text + m_position, 2, sum);
        m_text[m_position++] = kHostEscape;
    }
    m_finished = 1;
    m_text[m_position] = 0;
    return m_text;
}

// --- reading ---

CHostMessage& CHostMessage::FromText(std::string_view text) {
    // The buffer is cleared before text is read, so text must not be a view into this same
    // message.
    std::memset(m_text, 0, sizeof m_text);
    size_t n = text.size();
    if (const void* nul = std::memchr(text.data(), 0, n)) {
        n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    }
    m_failed = 0;
    if (n > static_cast<size_t>(kTextSize - 1)) {
        n = kTextSize - 1;
        m_failed = 1;
    }
    std::memcpy(m_text, text.data(), n);
    m_length = static_cast<int32_t>(n);
    m_position = 0;
    m_raw = 0;
    m_finished = 0;
    m_received = 1;
    return *this;
}

void CHostMessage::SetPosition(int32_t position) {
    m_position = position < 0 ? 0 : (position > m_length ? m_length : position);
}

int16_t CHostMessage::PeekByte() const {
    if (m_position < 0 || m_position >= m_length) return -kHostCodeBase;
    return static_cast<int16_t>(static_cast<unsigned char>(m_text[m_position]) - kHostCodeBase);
}

CHostMessage& CHostMessage::GetByte(int16_t& value) {
    value = PeekByte();
    if (m_position < m_length) ++m_position;
    return *this;
}

CHostMessage& CHostMessage::GetMessageId(CHostMsgId& id) {
    int16_t low = 0;
    int16_t kind = 0;
    GetByte(low).GetByte(kind);
    // The host writes class 3 as 3 + 38 = 41 before the 33 is added. Taking 16 off gives 25, the
    // low half that CHostMsgId(3, kind) stores, so received ids compare equal to locally built
    // ones.
    id = CHostMsgId::FromHalves(static_cast<int16_t>(low - kReceivedClassShift), kind);
    return *this;
}

int32_t CHostMessage::IsMessage(const CHostMsgId& expected) {
    const int32_t start = m_position;
    CHostMsgId id;
    GetMessageId(id);
    if (id.Equals(expected)) return 1;
    m_position = start;
    return 0;
}

int32_t CHostMessage::PeekMessageId() const {
    // The two bytes GetMessageId would read, without moving.
    auto at = [this](int32_t p) -> int32_t {
        return p < m_length ? static_cast<unsigned char>(m_text[p]) - kHostCodeBase : -kHostCodeBase;
    };
    const int16_t low = static_cast<int16_t>(at(m_position) - kReceivedClassShift);
    const int16_t kind = static_cast<int16_t>(at(m_position + 1));
    // Class 3 with kind 5 gives 25 * 256 + 5 = 6405. This order of halves differs from
    // CHostMsgId::Packed, so the two values must not be compared.
    return static_cast<int32_t>(low) * 256 + kind;
}

int32_t CHostMessage::GetNumber(int sizeCode) {
    const int digits = HostNumberDigits(sizeCode);
    if (digits == 0) return 0;
    if (Remaining() < digits) return -1;
    const int32_t value = HostDecodeNumber(m_text + m_position, sizeCode);
    m_position += digits;
    return value;
}

CHostMessage& CHostMessage::GetShortString(std::string& out) {
    if (Remaining() < 1) return *this;
    const int32_t n = static_cast<unsigned char>(m_text[m_position]) - kHostCodeBase;
    ++m_position;
    if (n < 0 || n > Remaining()) return *this;
    const char* bytes = m_text + m_position;
    if (std::memchr(bytes, 0, static_cast<size_t>(n)) != nullptr) {
        out.clear();
        return *this;
    }
    out.assign(bytes, static_cast<size_t>(n));
    m_position += n;
    return *this;
}

std::string CHostMessage::GetLongString() {
    if (Remaining() < 2) return std::string();
    const int32_t n = HostDecodeNumber(m_text + m_position, 1);
    m_position += 2;
    // The two length characters are already consumed when this fails. The caller gets an empty
    // string, just as for a true length of 0.
    if (n < 0 || n > Remaining()) return std::string();
    const char* bytes = m_text + m_position;
    if (std::memchr(bytes, 0, static_cast<size_t>(n)) != nullptr) return std::string();
    m_position += n;
    return std::string(bytes, static_cast<size_t>(n));
}

// --- sending ---

void SetHostSendPath(HostConnectedQuery isConnected, HostTextSender send) {
    g_hostConnected = std::move(isConnected);
    g_hostSender = std::move(send);
}

void ClearHostSendPath() {
    g_hostConnected = nullptr;
    g_hostSender = nullptr;
}

bool SendHostMessage(CHostMessage& message) {
    // With the link down this returns before Finish, so the message stays open and can be sent
    // later under the sequence number it took in Begin.
    if (!g_hostConnected || !g_hostSender || !g_hostConnected()) return false;
    if (message.Failed() || message.IsReceived()) return false;
    const char* text = message.Finish();
    // The view points into the message's own buffer, so a sender that keeps the text must copy it.
    // The position serves as length because m_length stays 0 in a built message.
    g_hostSender(std::string_view(text, static_cast<size_t>(message.GetPosition())));
    return true;
}

// --- error replies ---

bool ReadHostErrorReply(CHostMessage& message, HostErrorReply& out, HostErrorForm form) {
    // Every check comes before SetPosition, so a refusal leaves the read position alone. On
    // success the position ends at 5 or 6, after the last field read.
    const int32_t length = message.GetTextLength();
    if (length < 5 || message.GetText()[0] != '!') return false;
    if (form == HostErrorForm::Auto) {
        form = length >= 6 ? HostErrorForm::FiveFields : HostErrorForm::FourFields;
    }
    if (form == HostErrorForm::FiveFields && length < 6) return false;
    HostErrorReply reply;
    reply.fiveFields = form == HostErrorForm::FiveFields;
    int16_t values[4] = {};
    message.SetPosition(1);
    if (reply.fiveFields) message.GetByte(reply.extra);
    for (int16_t& v : values) message.GetByte(v);
    // The raw field values: the host writes class + 38 beside the 33 of every field, so
    // the class half read back is the value the host put there.
    reply.error = CHostMsgId(values[0], values[1]);
    reply.answered = CHostMsgId(values[2], values[3]);
    out = reply;
    return true;
}
