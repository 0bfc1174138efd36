// Helpers shared by the campaign file tests.
#pragma once

#include <sstream>
#include <string>

#include "missions/campaign.h"

namespace campaign_test {

// Everything a campaign file holds, as text, for comparing two campaigns.
inline std::string Describe(const CCampaign& c) {
    std::ostringstream out;
    out << "title[" << c.GetTitle() << "] description[" << c.GetDescription() << "]\n";
    // Id 0 ends the walk. The file path and the cipher keys are not in the text, so campaigns from
    // different files can compare equal.
    for (uint16_t b = c.FirstBranch(); b != 0; b = c.NextBranch(b)) {
        const CampaignBranch& br = *c.FindBranch(b);
        out << "branch " << b << " file[" << br.missionFile << "] name[" << br.name
            << "] var " << br.variation << " parent " << br.parent << " flags " << br.flags
            << " limit " << br.replayLimit << " replay " << br.replayBranch << " links";
        for (const CampaignLink& l : br.links) {
            // A link with next 0 is a free slot and is left out, so a gap that closes in the file
            // does not count as a difference; the order of the links in use does.
            if (l.next != 0) out << " " << l.next << "/" << l.outcome << "/" << l.value;
        }
        out << "\n";
    }
    for (uint16_t s = c.FirstSavedState(); s != 0; s = c.NextSavedState(s)) {
        const CampaignState& st = *c.FindState(s);
        out << "state " << s << " [" << st.name << "] branch " << st.currentBranch << " replay "
            << st.replayCount << " score " << st.totalScore << " tallies " << st.tally1 << " "
            << st.tally2 << " " << st.tally3 << "\n";
        for (const auto& [id, a] : st.aviators) {
            out << "  aviator " << id << " name " << a.nameIndex << " post " << a.group << ","
                << a.plane << "," << a.station << " counts " << a.missions << "," << a.strikes
                << "," << a.victories << " status " << a.status << "\n";
        }
    }
    // Names are found by trying every index from 0 to 9999, in the blocks of 1000 that
    // AddAviatorName fills: the first name of block 1 has index 1000. A name that no aviator uses
    // is listed too.
    for (int32_t block = 0; block < 10; ++block) {
        for (int32_t i = block * 1000; i < block * 1000 + 1000; ++i) {
            std::string name = c.GetAviatorName(i);
            if (!name.empty()) out << "name " << i << " [" << name << "]\n";
        }
    }
    return out.str();
}

}  // namespace campaign_test
