/*
 * Keeps the players' squadrons in memory and in a text file, and answers the squadron messages of
 * the players. HostCore hands each message to HostSquadrons::OnMessage, which checks the sender's
 * standing, changes the list, saves it through Changed and puts the replies in an outbox; HostCore
 * then sends those whose receiver is online and brings the squadron names in the players file up
 * to date. Squadrons are created on the first message: the file is loaded, then squadrons named in
 * the players file are added. Invitations and unfinished uploads live only in memory. Pointers to
 * a squadron lead into one vector and end when it grows or shrinks.
 */
#include "tools/host/host_squadrons.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "net/host_codec.h"

namespace host {

namespace {

// kNotFound answers something absent: an offline player, an invitation that does not match, a
// squadron or text that is not there. kRefused answers a sender without the standing for the
// request, or a value that breaks a rule.
constexpr int kRefused = 13, kNotFound = 4;

// A bounded reader of a player's message: a field that runs past the end fails the read.
class Fields {
public:
    // Reading through this object moves the position of the message itself, so what is left over
    // can still be read from the message afterwards.
    explicit Fields(CHostMessage& msg) : m_msg(msg) {}
    int16_t Byte() {
        int16_t v = 0;
        // Once cleared, m_ok is never set again, so a caller may read several fields and test Ok()
        // once. The 0 returned on failure is not a real value.
        if (Left() < 1) m_ok = false;
        else m_msg.GetByte(v);
        return v;
    }
    std::string Short() {
        std::string s;
        // After an earlier failure nothing more is read, and the result is an empty string.
        if (m_ok && !ReadHostShortString(m_msg, s)) m_ok = false;
        return s;
    }
    std::string Long() {
        // The length takes two characters, so fewer than that cannot hold even an empty text.
        if (!m_ok || Left() < 2) {
            m_ok = false;
            return {};
        }
        const int32_t n = HostDecodeNumber(m_msg.GetText() + m_msg.GetPosition(), 1);
        // Checks the announced length against what follows its two characters: with 12 left, up to
        // 10 is accepted. The decode does not move the position, so GetLongString below reads the
        // length again by itself.
        if (n < 0 || n > Left() - 2) {
            m_ok = false;
            return {};
        }
        return m_msg.GetLongString();
    }
    int32_t Left() const { return m_msg.GetTextLength() - m_msg.GetPosition(); }
    bool Ok() const { return m_ok; }

private:
    CHostMessage& m_msg;
    bool m_ok = true;
};

// Tabs and other control characters are refused, while characters from 128 up pass, unlike in a
// handle. Line breaks pass only where the caller allows them.
bool Printable(const std::string& s, bool lineBreaks) {
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n') {
            if (!lineBreaks) return false;
        } else if (u < 32 || u == 127) {
            return false;
        }
    }
    return true;
}

// A name "[squadron <name>]" holds and reads back: not empty, within the limit, one printable
// line without the closing bracket.
bool SquadronNameFits(const std::string& name) {
    return !name.empty() && name.size() <= kSquadronNameMax && Printable(name, false) &&
           name.find(']') == std::string::npos;
}

// Keeps a value on one line of the file. The backslash is doubled as well, so a typed backslash
// followed by n does not come back as a line break.
std::string Escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// The reverse of Escape. The output is cleared first, so it must not be the same string as the
// input; on false it holds only a part.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash as the last character has nothing to stand for and makes the value bad.
        if (++i >= s.size()) return false;
        if (s[i] == '\\') out += '\\';
        else if (s[i] == 'n') out += '\n';
        else if (s[i] == 'r') out += '\r';
        else return false;
    }
    return true;
}

// Gives for example raid.msn (1 line) or raid.msn (12 lines), and an empty string when there is no
// text: an empty file name is what marks that.
std::string TextLine(const HostSquadron::Text& text) {
    if (text.file.empty()) return {};
    return text.file + " (" + std::to_string(text.lines.size()) + (text.lines.size() == 1 ? " line)" : " lines)");
}

// The last two numbers name the message being refused: squadron class 7 and its kind.
HostOut Refusal(int errKind, int kind) { return HostOut::Error(23, errKind, 7, kind); }

}  // namespace

// Reduces a player's file name to a plain stem: C:\ops\raid.v2.txt loses its folder, then .txt,
// then the remaining dot, and becomes raidv2. An upload stores this stem with an ending of the
// host's choice, and a download runs it again to drop that ending.
std::string SquadronDownloadName(const std::string& uploaded, int kind) {
    std::string name = uploaded;
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    std::string plain;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '_' || c == '-' || c == ' ') plain += c;
    }
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    if (plain.size() > 64) plain.resize(64);
    // A name such as .txt has nothing left by now, so the kind of text supplies one.
    if (plain.empty()) plain = kind == 0 ? "orders" : "briefing";
    return plain;
}

// A file that does not open counts as no squadrons yet and is no error. The output is emptied at
// the start and filled only at the end, so a bad file leaves it empty.
bool LoadSquadrons(const std::string& path, std::vector<HostSquadron>& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    out.clear();
    if (!in) return true;
    std::vector<HostSquadron> read;
    // Points at the orders or briefing that text lines are added to. It leads into the last
    // squadron in read, so it must be cleared when another one is added.
    HostSquadron::Text* text = nullptr;
    std::string line;
    int lineNo = 0;
    const auto fail = [&](const char* why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before blank lines and comments, so a text may hold empty lines or lines
        // beginning with #. A bare bar is an empty line whose trailing blank was lost.
        if (line.rfind("| ", 0) == 0 || line == "|") {
            if (!text) return fail("a text line outside orders or briefing");
            std::string value;
            if (!Unescape(line.size() > 2 ? line.substr(2) : std::string(), value)) return fail("bad escape");
            text->lines.push_back(std::move(value));
            continue;
        }
        // These lines do not clear the text pointer, so a comment between two text lines does not
        // cut the text short.
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("[squadron ", 0) == 0 && line.back() == ']') {
            HostSquadron s;
            // The opening takes 10 characters and the bracket 1: [squadron Aces] has 15, which
            // leaves 4 for Aces.
            s.name = line.substr(10, line.size() - 11);
            if (s.name.empty() || s.name.size() > kSquadronNameMax) return fail("bad squadron name");
            read.push_back(std::move(s));
            text = nullptr;
            continue;
        }
        if (read.empty()) return fail("a key outside a squadron");
        const size_t eq = line.find(" = ");
        // With no " = " in the line, this takes the part before " =", so that "motto =" reads as
        // an empty motto even without its trailing blank. The test below refuses whatever else
        // lacks the separator.
        const std::string key = eq == std::string::npos ? line.substr(0, line.find(" =")) : line.substr(0, eq);
        std::string value;
        if (eq != std::string::npos && !Unescape(line.substr(eq + 3), value)) return fail("bad escape");
        if (eq == std::string::npos && line != key + " =") return fail("not a key = value line");
        HostSquadron& s = read.back();
        // Each key ends the text before it; orders and briefing set the pointer again for the
        // lines that follow them.
        text = nullptr;
        if (key == "co") s.co = value;
        else if (key == "motto") s.motto = value;
        else if (key == "description") s.description = value;
        else if (key == "url") s.url = value;
        else if (key == "night") s.night = value;
        else if (key == "member") s.members.push_back(value);
        else if (key == "orders") (text = &s.orders)->file = value;
        else if (key == "briefing") (text = &s.briefing)->file = value;
        else return fail("unknown key");
    }
    // The keys may come in any order, so a missing CO shows only after the last line.
    for (const HostSquadron& s : read)
        if (s.co.empty()) return fail("a squadron without a CO");
    out = std::move(read);
    return true;
}

bool SaveSquadrons(const std::string& path, const std::vector<HostSquadron>& squadrons) {
    const std::string temp = path + ".new";
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o) return false;
        o << "# The host's squadrons, written by the host.\n";
        for (const HostSquadron& s : squadrons) {
            // The name is written without escapes and read back the same way, which is why a name
            // must pass SquadronNameFits before it is taken from a player or the players file.
            o << "\n[squadron " << s.name << "]\n";
            o << "co = " << Escape(s.co) << "\n";
            const std::pair<const char*, const std::string*> keys[] = {
                {"motto", &s.motto}, {"description", &s.description}, {"url", &s.url}, {"night", &s.night}};
            for (const auto& [key, value] : keys) o << key << " = " << Escape(*value) << "\n";
            for (const std::string& m : s.members) o << "member = " << Escape(m) << "\n";
            const std::pair<const char*, const HostSquadron::Text*> texts[] = {{"orders", &s.orders},
                                                                                {"briefing", &s.briefing}};
            for (const auto& [key, t] : texts) {
                // Without a file name there is no text, and neither the key nor its lines are
                // written.
                if (t->file.empty()) continue;
                o << key << " = " << Escape(t->file) << "\n";
                for (const std::string& l : t->lines) o << "| " << Escape(l) << "\n";
            }
        }
        // A failed flush returns before the rename, so the previous file stays as it was.
        if (!o.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

HostSquadrons::HostSquadrons(std::string file) : m_file(std::move(file)) {}

// Belongs before the first change: Changed writes the whole list and would replace a file that had
// not been read. Without a file name there is nothing to load and the call succeeds.
bool HostSquadrons::Load(std::string* error) {
    if (m_file.empty()) return true;
    if (LoadSquadrons(m_file, m_squadrons, error)) return true;
    // A file that cannot be read is left as it is for its keeper to mend: the squadrons then
    // live only while the host runs.
    m_file.clear();
    return false;
}

// The first player who names an unknown squadron becomes its CO and later ones join as members:
// BOB and then SUE, both with Aces, give Aces led by BOB with SUE in it. Whoever already has a
// squadron keeps it, so the squadron file wins over the players file. Nothing is saved here; the
// additions reach the file with the next change.
void HostSquadrons::AddNamedSquadrons(const std::vector<std::pair<std::string, std::string>>& cpidAndSquadron) {
    for (const auto& [cpid, name] : cpidAndSquadron) {
        // Only a name the squadron file can hold: the saved file must read back.
        if (cpid.empty() || !SquadronNameFits(name)) continue;
        auto it = std::find_if(m_squadrons.begin(), m_squadrons.end(), [&](const HostSquadron& s) { return s.name == name; });
        if (it == m_squadrons.end()) {
            // A player who is in another squadron must not become CO of a second one.
            if (SquadronOf(cpid)) continue;
            HostSquadron s;
            s.name = name;
            s.co = cpid;
            m_squadrons.push_back(std::move(s));
        } else if (!SquadronOf(cpid)) {
            it->members.push_back(cpid);
        }
    }
}

// A player is in one squadron at most, as CO or as member, and the CO is not in the member list.
// The pointer ends with the next change to the vector's size.
const HostSquadron* HostSquadrons::SquadronOf(const std::string& cpid) const {
    for (const HostSquadron& s : m_squadrons)
        if (s.co == cpid || std::count(s.members.begin(), s.members.end(), cpid)) return &s;
    return nullptr;
}

// The cast is sound because this method is not const and the squadrons it finds are not const
// objects.
HostSquadron* HostSquadrons::Find(const std::string& cpid) { return const_cast<HostSquadron*>(SquadronOf(cpid)); }

// To be called after each change and before the handler returns; the whole list is rewritten. With
// no file name the squadrons stay in memory only.
void HostSquadrons::Changed() {
    if (!m_file.empty()) SaveSquadrons(m_file, m_squadrons);
}

void HostSquadrons::SendMembers(const HostSquadron& s, const PlayerQuery& players, Outbox& out) const {
    std::vector<std::string> everyone{s.co};
    everyone.insert(everyone.end(), s.members.begin(), s.members.end());
    // The list names everyone, the CO first: a list of none says the squadron is gone.
    const size_t count = std::min<size_t>(everyone.size(), 200);
    for (const std::string& to : everyone) {
        if (!players(to).online) continue;
        HostOut m(7, 4);
        m.Str(s.co).Str(s.name).Byte(static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) m.Str(everyone[i]);
        out.emplace_back(to, m);
    }
}

// The same message as the member list, with a count of 0. It takes the squadron's CO and name from
// the argument, so after a disband a copy has to be passed.
void HostSquadrons::SendGone(const std::string& cpid, const HostSquadron& s, Outbox& out) {
    out.emplace_back(cpid, HostOut(7, 4).Str(s.co).Str(s.name).Byte(0));
}

// Returns false only for a kind it does not know. A message cut short is dropped without an
// answer, and a refusal counts as handled. Replies are only queued, in the order they are to go
// out.
bool HostSquadrons::OnMessage(const std::string& from, int kind, CHostMessage& msg, const PlayerQuery& players,
                              Outbox& out) {
    Fields f(msg);
    const auto refuse = [&](int errKind) {
        out.emplace_back(from, Refusal(errKind, kind));
        return true;
    };
    // Points into m_squadrons and is null for a player without a squadron. It must not be used
    // after a squadron is added or erased below.
    HostSquadron* own = Find(from);
    const bool isCo = own && own->co == from;
    switch (kind) {
        case 0: {  // start a squadron, or invite a player to one's own
            const std::string target = f.Short();
            if (!f.Ok()) return true;
            // An empty name asks for a new squadron; a player id makes the same message an
            // invitation.
            if (target.empty()) {
                if (own) return refuse(kRefused);
                HostSquadron s;
                s.co = from;
                // Squadron names are unique, so the number grows until one is free: Squadron BOB,
                // then Squadron BOB 2.
                for (int n = 1;; ++n) {
                    s.name = "Squadron " + from + (n > 1 ? " " + std::to_string(n) : std::string());
                    if (std::none_of(m_squadrons.begin(), m_squadrons.end(),
                                     [&](const HostSquadron& q) { return q.name == s.name; }))
                        break;
                }
                m_squadrons.push_back(s);
                Changed();
                SendMembers(m_squadrons.back(), players, out);
                return true;
            }
            if (!isCo) return refuse(kRefused);
            if (!players(target).online) return refuse(kNotFound);
            if (SquadronOf(target)) return refuse(kRefused);
            // A player holds one invitation at a time, stored under his own id with the inviter as
            // value; a newer one replaces the older.
            m_invitations[target] = from;
            out.emplace_back(target, HostOut(7, 0).Str(from).Str(own->name));
            return true;
        }
        case 1:
        case 2: {  // the answer to an invitation
            const std::string inviter = f.Short();
            if (!f.Ok()) return true;
            const auto it = m_invitations.find(from);
            // The answer must name the inviter on record, so a late answer to a replaced
            // invitation does not join the wrong squadron.
            if (it == m_invitations.end() || it->second != inviter) return refuse(kNotFound);
            // Either answer uses the invitation up, even when joining is refused below.
            m_invitations.erase(it);
            if (kind == 1) return true;
            HostSquadron* s = Find(inviter);
            // Things may have changed since the invitation: the inviter may have disbanded or
            // handed on the lead, or this player may have found a squadron meanwhile.
            if (!s || s->co != inviter || own) return refuse(kRefused);
            s->members.push_back(from);
            Changed();
            SendMembers(*s, players, out);
            return true;
        }
        case 3: {  // expel
            const int16_t count = f.Byte();
            std::vector<std::string> expelled;
            // The whole list is read before anyone is removed, so a message cut short expels
            // nobody.
            for (int16_t i = 0; i < count && f.Ok(); ++i) expelled.push_back(f.Short());
            if (!f.Ok()) return true;
            if (!isCo) return refuse(kRefused);
            std::vector<std::string> gone;
            for (const std::string& cpid : expelled) {
                auto it = std::find(own->members.begin(), own->members.end(), cpid);
                // Unknown ids and repeats are passed over. The CO is not in the member list, so he
                // cannot expel himself this way.
                if (it == own->members.end()) continue;
                own->members.erase(it);
                gone.push_back(cpid);
            }
            if (gone.empty()) return true;
            Changed();
            // Those expelled are no longer in the list SendMembers goes through, so they need a
            // notice of their own.
            for (const std::string& cpid : gone)
                if (players(cpid).online) SendGone(cpid, *own, out);
            SendMembers(*own, players, out);
            return true;
        }
        case 5: {  // withdraw
            // A CO cannot simply leave, as that would make a squadron without one, which the load
            // refuses; he hands the lead on or disbands.
            if (!own || isCo) return refuse(kRefused);
            // The search cannot miss: the sender was found in this squadron and is not its CO, so
            // he is in the member list.
            own->members.erase(std::find(own->members.begin(), own->members.end(), from));
            Changed();
            SendGone(from, *own, out);
            SendMembers(*own, players, out);
            return true;
        }
        case 7: {  // disband
            if (!isCo) return refuse(kRefused);
            // A copy, because the erase below ends the own pointer while the notices still need
            // the name, the CO and the members.
            const HostSquadron s = *own;
            // The distance from the start of the vector turns the pointer into the index to erase.
            m_squadrons.erase(m_squadrons.begin() + (own - m_squadrons.data()));
            // Invitations are tied to the CO's id, not to a squadron; one left behind could be
            // accepted into the next squadron he starts.
            for (auto it = m_invitations.begin(); it != m_invitations.end();)
                it = it->second == from ? m_invitations.erase(it) : std::next(it);
            Changed();
            SendGone(s.co, s, out);
            for (const std::string& cpid : s.members)
                if (players(cpid).online) SendGone(cpid, s, out);
            return true;
        }
        case 9: {  // a squadron's record
            const std::string who = f.Short();
            if (!f.Ok()) return true;
            // Looks up the squadron of the player named in the message, so the sender need not
            // belong to it.
            const HostSquadron* s = SquadronOf(who);
            if (!s) return refuse(kNotFound);
            const SquadronPlayer co = players(s->co);
            int fighter = co.fighterScore, bomber = co.bomberScore;
            for (const std::string& m : s->members) {
                const SquadronPlayer p = players(m);
                // The squadron's scores are sums over the CO and all members: 950 for the CO and
                // 300 for one member give 1250.
                fighter += p.fighterScore;
                bomber += p.bomberScore;
            }
            HostOut m(7, 10);
            m.Str(s->name).Str(s->co).Str(co.contact).Str(s->motto).LongStr(s->description).Str(s->url).Str(s->night);
            // Sums are held within 0 to 99999, the largest number of five digits.
            m.Num5(std::clamp(fighter, 0, 99999)).Num5(std::clamp(bomber, 0, 99999));
            const size_t count = std::min<size_t>(s->members.size(), 200);
            m.Byte(static_cast<int>(count));
            // The CO is missing from this list on purpose, having been named earlier in the
            // message.
            for (size_t i = 0; i < count; ++i) m.Str(s->members[i]);
            out.emplace_back(from, m);
            return true;
        }
        case 11: {  // hand the lead on
            const std::string next = f.Short();
            if (!f.Ok()) return true;
            if (!isCo) return refuse(kRefused);
            auto it = std::find(own->members.begin(), own->members.end(), next);
            if (it == own->members.end()) return refuse(kNotFound);
            // The old CO takes the first place among the members: with BOB leading AL and SUE,
            // handing on to SUE leaves SUE leading BOB and AL. Nobody is in both roles afterwards.
            own->members.erase(it);
            own->members.insert(own->members.begin(), own->co);
            own->co = next;
            Changed();
            SendMembers(*own, players, out);
            return true;
        }
        case 12: {  // a text changed
            const int16_t field = f.Byte();
            const std::string text = f.Long();
            if (!f.Ok()) return true;
            if (!isCo) return refuse(kRefused);
            std::string* target = nullptr;
            size_t limit = 0;
            switch (field) {
                case 1: target = &own->name; limit = kSquadronNameMax; break;
                case 2: target = &own->motto; limit = kSquadronMottoMax; break;
                case 3: target = &own->description; limit = kSquadronDescriptionMax; break;
                case 4: target = &own->url; limit = kSquadronUrlMax; break;
                case 5: target = &own->night; limit = kSquadronNightMax; break;
                default: return refuse(kRefused);
            }
            // Only the description, field 3, may hold line breaks. The size is counted in bytes.
            if (text.size() > limit || !Printable(text, field == 3)) return refuse(kRefused);
            if (field == 1) {
                const bool taken = std::any_of(m_squadrons.begin(), m_squadrons.end(), [&](const HostSquadron& q) {
                    // The squadron itself is skipped, so sending its present name again is not
                    // refused as taken.
                    return &q != own && q.name == text;
                });
                if (taken || !SquadronNameFits(text)) return refuse(kRefused);
            }
            *target = text;
            Changed();
            // Of these texts the member list carries only the name; the others are seen when the
            // record is asked for.
            if (field == 1) SendMembers(*own, players, out);
            return true;
        }
        case 13: {  // the operations
            // Any member may see the operations and download them; changing them is for the CO.
            if (!own) return refuse(kRefused);
            out.emplace_back(from, HostOut(7, 14).Str(own->co).Str(TextLine(own->orders)).Str(TextLine(own->briefing)));
            return true;
        }
        case 15: {  // a download
            const int16_t which = f.Byte();
            if (!f.Ok()) return true;
            if (!own || (which != 0 && which != 1)) return refuse(kRefused);
            const HostSquadron::Text& t = which == 0 ? own->orders : own->briefing;
            if (t.file.empty()) return refuse(kNotFound);
            out.emplace_back(from, HostOut(7, 16).Byte(which).Str(SquadronDownloadName(t.file, which)));
            // The name goes first, then one message for each line with the mark 0, then an empty
            // one with the mark 1 as the end. A text of two lines takes four messages, and their
            // order must be kept.
            for (const std::string& line : t.lines) out.emplace_back(from, HostOut(7, 17).Byte(which).Byte(0).LongStr(line));
            out.emplace_back(from, HostOut(7, 17).Byte(which).Byte(1).LongStr(""));
            return true;
        }
        case 16: {  // an upload starts
            const int16_t which = f.Byte();
            const std::string file = f.Short();
            if (!f.Ok()) return true;
            if (!isCo || (which != 0 && which != 1)) return refuse(kRefused);
            Upload u;
            u.kind = which;
            // The ending follows from the kind of text, whatever ending the player's file had.
            u.file = SquadronDownloadName(file, which) + (which == 0 ? ".txt" : ".msn");
            // Starting again replaces an unfinished upload. The squadron's present text stays in
            // use until the end of the new one arrives.
            m_uploads[from] = std::move(u);
            return true;
        }
        case 17: {  // a line of an upload, or its end
            const int16_t which = f.Byte();
            const int16_t end = f.Byte();
            const std::string line = f.Long();
            if (!f.Ok()) return true;
            auto it = m_uploads.find(from);
            // The standing is tested for each line, because the lead may pass to another player
            // while an upload is under way.
            if (!isCo || it == m_uploads.end() || it->second.kind != which) return refuse(kRefused);
            Upload& u = it->second;
            if (end == 0) {
                // One is added for the line break, so empty lines count too and the limit also
                // bounds the number of lines. Two lines of 10 characters make 22.
                u.bytes += line.size() + 1;
                const size_t limit = which == 0 ? kSquadronOrdersMax : kSquadronBriefingMax;
                if (u.bytes > limit || !Printable(line, false)) {
                    // One bad line drops the whole upload, and lines that still arrive are refused
                    // until a new start. The reference u ends with this erase.
                    m_uploads.erase(it);
                    return refuse(kRefused);
                }
                u.lines.push_back(line);
                return true;
            }
            // The end message stores the collected lines in one step; a text it carries itself is
            // not added.
            HostSquadron::Text& t = which == 0 ? own->orders : own->briefing;
            t.file = u.file;
            t.lines = std::move(u.lines);
            m_uploads.erase(it);
            Changed();
            return true;
        }
        case 18: {  // a discard, with the operations asked for again in the same message
            const int16_t which = f.Byte();
            if (!f.Ok()) return true;
            // The choice below reads 1 as the briefing, so other values have to be turned away
            // here.
            if (!isCo || (which != 0 && which != 1)) return refuse(kRefused);
            (which == 0 ? own->orders : own->briefing) = HostSquadron::Text{};
            Changed();
            // The two characters are the class and the kind of a second message in the same text.
            // Only the request for the operations, 7 and 13, is followed, and it runs after the
            // discard, so its answer already shows the text gone. That kind reads no fields, so
            // the call goes no deeper.
            if (f.Left() >= 2) {
                int16_t cls = 0, next = 0;
                msg.GetByte(cls).GetByte(next);
                if (cls - CHostMsgId::kClassOffset == 7 && next == 13) return OnMessage(from, 13, msg, players, out);
            }
            return true;
        }
        default:
            return false;
    }
}

// Returns false for a player who is not online or has no record in the settings, and for a kind
// OnMessage does not know.
bool HostCore::OnSquadronMessage(int, Session& s, int kind, CHostMessage& msg) {
    if (s.phase != Phase::Online) return false;
    HostPlayer* me = PlayerOf(s);
    if (!me) return false;
    if (!m_squadrons) {
        m_squadrons = std::make_shared<HostSquadrons>(m_settings.squadronFile);
        std::string error;
        // Load has forgotten the file name by now, so later changes do not write over the file
        // that could not be read.
        if (!m_squadrons->Load(&error)) Note(m_settings.squadronFile + ": " + error + "; the file is left as it is and no squadrons are kept in it");
        std::vector<std::pair<std::string, std::string>> named;
        // Players without an id or a squadron are passed along too; AddNamedSquadrons skips them.
        for (const HostPlayer& p : m_settings.players) named.emplace_back(p.id, p.squadron);
        m_squadrons->AddNamedSquadrons(named);
    }
    // Gives HostSquadrons what it needs to know of a player without access to the host's sessions
    // or settings. An id found nowhere gives an offline player with default values.
    const auto players = [this](const std::string& cpid) {
        SquadronPlayer out;
        out.online = FindById(cpid) != 0;
        for (const HostPlayer& p : m_settings.players) {
            if (p.id != cpid) continue;
            // A CO who gave no e-mail address is shown by his handle.
            out.contact = p.email.empty() ? p.handle : p.email;
            out.fighterScore = p.fighterScore;
            out.bomberScore = p.bomberScore;
        }
        return out;
    };
    HostSquadrons::Outbox out;
    // An unknown kind queues no replies, so leaving here loses none.
    if (!m_squadrons->OnMessage(me->id, kind, msg, players, out)) return false;
    // A receiver who is not online is passed over; the list is sent to him the next time it goes
    // out while he is there.
    for (const auto& [to, m] : out)
        if (const int target = FindById(to)) Send(target, m);
    // The players file names each player's squadron, as the boards and searches show it.
    bool changed = false;
    // Runs after each handled message, so a rename, an expulsion or a disband reaches every player
    // it touches. A player in no squadron gets an empty name, and the settings are saved at most
    // once, and only when a name differs.
    for (HostPlayer& p : m_settings.players) {
        const HostSquadron* q = m_squadrons->SquadronOf(p.id);
        const std::string name = q ? q->name : std::string();
        if (p.squadron != name) {
            p.squadron = name;
            changed = true;
        }
    }
    if (changed) Save();
    return true;
}

}  // namespace host
