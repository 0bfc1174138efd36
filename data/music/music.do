# The game's music program (lines stay under 80 characters: longer ones read as
# several). Music states: 1 menus, 2 briefing, 3 calm flight, 4 combat,
# 5 victory, 6 defeat (0 is silence). Each sub-program feeds queue 0 with
# phrases from MUSIC.QTB; a sound name is its four characters as a
# little-endian number:
#   MEN1 827213133  MEN2 843990349  BRF1 826692162  BRF2 843469378
#   CLM1 827149379  CLM2 843926595
#   CMB1 826428739  CMB2 843205955  CMB3 859983171
#   VIC1 826493270  VIC2 843270486  DEF1 826688836
# State lines: number, kind, then the kind's numbers; targets count from the
# block's state 0. 5 prop value next (2 = queue); 19 1 sound next (play);
# 19 4 sound next (play, then wait); 3 test value met unmet (1 = random 1..100
# above value); 12 target (go to).

# Menus: the march, its two halves in random order.
1
0 5 2 0 1
1 3 1 50 2 3
2 19 1 827213133 1
3 19 1 843990349 1
.

# Briefing
2
0 5 2 0 1
1 3 1 50 2 3
2 19 1 826692162 1
3 19 1 843469378 1
.

# Calm flight
3
0 5 2 0 1
1 3 1 50 2 3
2 19 1 827149379 1
3 19 1 843926595 1
.

# Combat: three phrases, the first twice as often.
4
0 5 2 0 1
1 3 1 50 2 3
2 19 1 826428739 1
3 3 1 50 4 5
4 19 1 843205955 1
5 19 1 859983171 1
.

# Victory: the fanfare once, then the theme over and over.
5
0 5 2 0 1
1 19 1 826493270 2
2 19 1 843270486 2
.

# Defeat: played once; the driver then waits for the next music state.
6
0 5 2 0 1
1 19 4 826688836 2
2 12 2
.
.
