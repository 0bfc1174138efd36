// The names of the two sides of each theater (strings 5955 to 5962, two a theater), which the
// officers clubs and the reference book show.
#pragma once

void RegisterSideNames();
