// The texts of the group and waypoint sheets, registered with the editor's own strings.
#pragma once

void RegisterSheetStrings();

inline constexpr unsigned kStrKill = 11603, kStrSurvival = 11604, kStrProtect = 11605, kStrDestroy = 11606;
inline constexpr unsigned kStrResupply = 11607, kStrCapture = 11608, kStrReach = 11609, kStrMiss = 11610;
inline constexpr unsigned kStrSafeRecovery = 11611, kStrPreventRecovery = 11612;
inline constexpr unsigned kStrPrimaryObjective = 11668, kStrSecondaryObjective = 11669, kStrIncidental = 11670;
inline constexpr unsigned kStrPlayerNeedsGroup = 11671, kStrReassignGroup = 11672, kStrReassignForce = 11673;
inline constexpr unsigned kStrInFlight = 11674, kStrEnRoute = 11675;
inline constexpr unsigned kStrCannotAttack = 11676, kStrAssignTarget = 11677, kStrStrafeRegion = 11678;
inline constexpr unsigned kStrCaptureAirfield = 11679, kStrResupplyAirfield = 11680, kStrNoRendezvous = 11681;
inline constexpr unsigned kStrNone = 11682, kStrAirspeedKnots = 11683, kStrSpeedMph = 11684;
inline constexpr unsigned kStrOnePatrol = 11686, kStrEscortAndEscorted = 11687, kStrPatrolNoEnd = 11688;
inline constexpr unsigned kStrPatrolNoBegin = 11689, kStrEscortNotReleased = 11690, kStrNoEscortToRelease = 11691;
inline constexpr unsigned kStrDuplicateGroupId = 11695;
inline constexpr unsigned kStrCallSignLimit = 11812, kStrCallSignsDiscarded = 11813, kStrDuplicateCallSign = 11814;
inline constexpr unsigned kStrTypicalMarkings = 11927, kStrRandom = 11931;
// The plane limit's message (its own id: 11932 holds the theater notice).
inline constexpr unsigned kStrPlaneLimit = 11934;
inline constexpr unsigned kStrIdentification = 11935, kStrVisual = 11936, kStrRadar = 11937;
inline constexpr unsigned kStrAnyPlane = 11938, kStrAnyVehicle = 11939, kStrBombers = 11940, kStrFighters = 11941;
inline constexpr unsigned kStrNothing = 20507;
// The player's roles 0..4 in a group.
inline constexpr unsigned kRoleNameIds[5] = {20013, 20014, 20010, 20011, 20012};
// The Action list of the waypoint page: its codes in list order and their texts.
inline constexpr int kActionListCodes[7] = {0, 4, 3, 5, 6, 7, 2};
inline constexpr unsigned kActionListTexts[7] = {20432, 20437, 20434, 20439, 20440, 20441, 20438};
inline constexpr unsigned kStrStartingPoint = 20435, kStrEndingPoint = 20436;
