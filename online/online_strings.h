// The English texts of the online rooms: the host's error replies, chat and crew notices.
#pragma once

// Registers them with the string table (once).
void RegisterOnlineRoomStrings();
// The arena's, the officers clubs' and the headquarters' texts (once).
void RegisterClubStrings();
// The situation map's, its dialogs' and the crews' texts (once).
void RegisterMapCrewStrings();
