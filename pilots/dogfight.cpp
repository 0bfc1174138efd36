#include "pilots/dogfight.h"

#include <cmath>

#include "core/game_random.h"
#include "pilots/attack_actions.h"
#include "pilots/gunnery.h"
#include "pilots/pilot_common.h"

namespace {

// In close: within this many yards the pursuit is flown by the geometry; farther off the
// gun attack's approach brings him in.
constexpr double kCloseYards = 1500;
// His tail point: this far behind him (world units), and some way to the side he was passed
// on (each pilot's own choice on each run, 200 to 600 units).
constexpr double kTailBehind = 600, kTailAside = 400;
// On his tail and closing faster than this (m/s) within this range (yards): the throttle is
// eased so as not to overshoot him.
constexpr double kOvershootClosing = 25, kOvershootYards = 600;

struct Vec {
    double x, y, z;
};
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec Forward(const Aircraft& a) { return {a.orient[0] / 16384.0, a.orient[3] / 16384.0, a.orient[6] / 16384.0}; }

void Goal(PilotData& p, double x, double y, double z) {
    p.goalX = static_cast<int32_t>(std::lround(x));
    p.goalY = static_cast<int32_t>(std::lround(y));
    p.goalZ = static_cast<int32_t>(std::lround(z));
}

}  // namespace

void DogfightPursuit(Aircraft& a, PilotData& p) {
    const Aircraft* t = TargetOf(p);
    // Men, and anything on the ground, are taken by the plain gun attack: the pursuit
    // is for a fight in the air.
    if (!t || t->country == a.country || Person(*t) || t->groundContact != 0) {
        GunAttack(a, p);
        return;
    }
    const Vec d{static_cast<double>(t->posX) - a.posX, static_cast<double>(t->posY) - a.posY,
                static_cast<double>(t->altitudeCoarse) - a.altitudeCoarse};
    const double range = std::sqrt(Dot(d, d));
    if (range * 2 / 3 > kCloseYards || range < 1) {
        GunAttack(a, p);
        return;
    }
    // A fight in close is flown at full power, steered to the goal, the guns aimed.
    TakeAim(a, p);
    a.autopilotMode |= 16;
    a.throttleLever = 200;
    const Vec f = Forward(a), ft = Forward(*t);
    const double cosOff = Dot(ft, d) / range;  // 1: he flies straight away from us, -1: at us
    const double cosNose = Dot(f, d) / range;  // 1: he sits on our nose
    if (cosNose < 0 && (cosOff < -0.5 || cosOff > 0.3)) {
        // Past him after a pass (he is abeam or behind us, coming round at us or flying
        // on): turning back at him only meets him nose to nose again. Fly for the point
        // behind him, on the side he was passed on, and come round onto his tail.
        Vec side{-ft.y, ft.x, 0};
        const double norm = std::hypot(side.x, side.y);
        if (norm > 0.01) {
            side.x /= norm;
            side.y /= norm;
        }
        if (Dot(side, d) > 0) side = {-side.x, -side.y, 0};  // toward our side of his track
        const double aside = kTailAside * (0.5 + GameRandom(100) / 100.0);
        Goal(p, t->posX - ft.x * kTailBehind + side.x * aside, t->posY - ft.y * kTailBehind + side.y * aside,
             t->altitudeCoarse - ft.z * kTailBehind);
        return;
    }
    const GunSolution s = SolveGuns(a, p, *t);
    if (cosOff > 0.5 && cosNose > 0.87 && s.range < s.reach * 2) {
        // On his tail with the nose near him: the nose held on the lead point, every tick.
        TrackLead(a, p);
        Goal(p, s.leadX, s.leadY, s.leadZ);
        const double own = a.airspeed / 64.0, his = t->airspeed / 64.0;
        if (own * cosNose - his * cosOff > kOvershootClosing && s.range < kOvershootYards) a.throttleLever = 100;
        return;
    }
    GunAttack(a, p);
}
