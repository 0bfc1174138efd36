// The controller pictures of the Aircraft Controls window (200 x 200 each, one per picture
// name of the joystick library's model tables): each device drawn as a catalogue picture of
// the late 1990s, dark plastic on a pale table under a soft light. The devices are drawn from
// a few parts (base, boot, grip, hat, buttons, levers, pedals, keys) whose proportions follow
// the kind of device; the models' own look is left to their names in the lists.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "places.h"

namespace artgen {
namespace {

void DevFill(gfx::VectorCanvas& cv, uint32_t c, double a = 1.0) {
    SetColour(cv, c, a);
    cv.Fill();
}

// A colour made lighter (f > 1) or darker (f < 1).
uint32_t DevShade(uint32_t c, double f) {
    auto ch = [&](int shift) {
        return static_cast<uint32_t>(std::clamp(((c >> shift) & 255) * f, 0.0, 255.0)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

void DevRoundRect(gfx::VectorCanvas& cv, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cv.MoveTo(x + r, y);
    cv.LineTo(x + w - r, y);
    cv.Arc(x + w - r, y + r, r, -M_PI / 2, 0);
    cv.LineTo(x + w, y + h - r);
    cv.Arc(x + w - r, y + h - r, r, 0, M_PI / 2);
    cv.LineTo(x + r, y + h);
    cv.Arc(x + r, y + h - r, r, M_PI / 2, M_PI);
    cv.LineTo(x, y + r);
    cv.Arc(x + r, y + r, r, M_PI, 1.5 * M_PI);
    cv.ClosePath();
}

// A shape filled with a light-from-the-upper-left gradient of its colour and outlined.
void DevSolid(gfx::VectorCanvas& cv, double x0, double x1, uint32_t c) {
    const double r = ((c >> 16) & 255) / 255.0, g = ((c >> 8) & 255) / 255.0, b = (c & 255) / 255.0;
    cv.SetLinearGradient(x0, 0, x1, 0,
                         {{0, std::min(1.0, r * 1.6 + 0.08), std::min(1.0, g * 1.6 + 0.08), std::min(1.0, b * 1.6 + 0.08)},
                          {0.45, r, g, b},
                          {1, r * 0.55, g * 0.55, b * 0.55}});
    cv.FillPreserve();
    SetColour(cv, 0x101010, 0.8);
    cv.SetLineWidth(1.2);
    cv.Stroke();
}

void DevDisc(gfx::VectorCanvas& cv, double x, double y, double r, uint32_t c) {
    cv.Arc(x, y, r, 0, 2 * M_PI);
    DevSolid(cv, x - r, x + r, c);
}

// The pale table and the device's shadow.
void DevBackdrop(gfx::VectorCanvas& cv, double shadowY, double shadowW) {
    cv.Rectangle(0, 0, 200, 200);
    cv.SetLinearGradient(0, 0, 0, 200, {{0, 0.86, 0.84, 0.79}, {0.6, 0.74, 0.71, 0.66}, {1, 0.52, 0.49, 0.45}});
    cv.Fill();
    for (int i = 0; i < 4; ++i) {
        cv.Arc(100, shadowY, shadowW / 2 - i * 6, 0, 2 * M_PI);
        DevFill(cv, 0x000000, 0.07);
    }
}

// ---- sticks ----

struct StickArt {
    int grip;         // 0 a plain grip, 1 a fighter's grip with trigger and thumb buttons, 2 a hand rest
    bool hat;
    int buttons;      // on the base
    bool wheel;       // a throttle wheel on the base
    bool forceBase;   // the tall base of a force-feedback stick
    uint32_t colour;
    uint32_t accent;  // buttons
};

void DevStickBase(gfx::VectorCanvas& cv, const StickArt& s) {
    const double top = s.forceBase ? 128 : 146, w = s.forceBase ? 138 : 128;
    // The base: its top face, then its front.
    cv.MoveTo(100 - w / 2 + 12, top);
    cv.LineTo(100 + w / 2 - 12, top);
    cv.LineTo(100 + w / 2, top + 16);
    cv.LineTo(100 - w / 2, top + 16);
    cv.ClosePath();
    DevSolid(cv, 100 - w / 2, 100 + w / 2, DevShade(s.colour, 1.3));
    DevRoundRect(cv, 100 - w / 2, top + 16, w, 180 - top - 16, 5);
    DevSolid(cv, 100 - w / 2, 100 + w / 2, s.colour);
    // The rubber boot round the shaft.
    cv.MoveTo(86, top + 9);
    cv.CurveTo(88, top - 6, 112, top - 6, 114, top + 9);
    cv.ClosePath();
    DevSolid(cv, 86, 114, 0x202020);
    for (int i = 0; i < s.buttons; ++i) DevDisc(cv, 100 + w / 2 - 14 - i * 12, top + 9, 4, s.accent);
    if (s.wheel) {
        DevRoundRect(cv, 100 - w / 2 + 6, top + 3, 10, 26, 4);
        DevSolid(cv, 100 - w / 2 + 6, 100 - w / 2 + 16, 0x303030);
        for (int k = 0; k < 5; ++k) {
            cv.MoveTo(100 - w / 2 + 7, top + 7 + k * 5);
            cv.LineTo(100 - w / 2 + 15, top + 7 + k * 5);
        }
        SetColour(cv, 0x707070);
        cv.SetLineWidth(1);
        cv.Stroke();
    }
    if (s.forceBase) {
        // The vents of the motors.
        for (int k = 0; k < 6; ++k) {
            cv.MoveTo(64 + k * 14, 162);
            cv.LineTo(70 + k * 14, 162);
        }
        SetColour(cv, 0x000000, 0.6);
        cv.SetLineWidth(2);
        cv.Stroke();
    }
}

void DevStickGrip(gfx::VectorCanvas& cv, const StickArt& s) {
    const double bottom = s.forceBase ? 124 : 142;
    // The shaft.
    cv.Rectangle(97, bottom - 22, 6, 24);
    DevSolid(cv, 97, 103, 0x909090);
    if (s.grip == 0) {
        // A plain grip, leaning a little forward, with its trigger.
        cv.MoveTo(88, bottom - 20);
        cv.CurveTo(84, bottom - 60, 86, 48, 96, 36);
        cv.CurveTo(106, 30, 116, 40, 114, 54);
        cv.CurveTo(112, 80, 114, bottom - 40, 112, bottom - 20);
        cv.ClosePath();
        DevSolid(cv, 84, 116, s.colour);
        DevRoundRect(cv, 80, 66, 8, 14, 3);
        DevSolid(cv, 80, 88, 0x181818);
        DevDisc(cv, 104, 44, 4, s.accent);
    } else {
        // A fighter's grip: finger grooves in front, a hand rest and a thumb button behind.
        cv.MoveTo(90, bottom - 20);
        cv.CurveTo(80, bottom - 30, 84, 96, 80, 88);
        cv.CurveTo(78, 80, 84, 76, 82, 70);
        cv.CurveTo(80, 62, 86, 58, 84, 50);
        cv.CurveTo(84, 34, 98, 28, 110, 32);
        cv.CurveTo(122, 36, 124, 50, 120, 62);
        cv.CurveTo(118, 80, 124, 96, 118, bottom - 26);
        if (s.grip == 2) cv.CurveTo(140, bottom - 24, 140, bottom - 10, 116, bottom - 12);
        cv.LineTo(110, bottom - 20);
        cv.ClosePath();
        DevSolid(cv, 78, 126, s.colour);
        for (int k = 0; k < 3; ++k) {
            cv.MoveTo(84, 76 + k * 12);
            cv.CurveTo(90, 78 + k * 12, 96, 78 + k * 12, 98, 76 + k * 12);
        }
        SetColour(cv, 0x000000, 0.5);
        cv.SetLineWidth(1.2);
        cv.Stroke();
        DevRoundRect(cv, 76, 54, 8, 16, 3);  // the trigger
        DevSolid(cv, 76, 84, 0x181818);
        DevDisc(cv, 115, 48, 3.5, s.accent);
        DevDisc(cv, 113, 62, 3, s.accent);
    }
    if (s.hat) {
        // The hat switch on the grip's top.
        DevDisc(cv, 100, 38, 5.5, 0x383838);
        cv.MoveTo(100, 33);
        cv.LineTo(100, 43);
        cv.MoveTo(95, 38);
        cv.LineTo(105, 38);
        SetColour(cv, 0xB0B0B0);
        cv.SetLineWidth(1.2);
        cv.Stroke();
    }
}

void DevStick(gfx::VectorCanvas& cv, const StickArt& s) {
    DevBackdrop(cv, 176, 160);
    DevStickBase(cv, s);
    DevStickGrip(cv, s);
}

// ---- throttles ----

struct ThrottleArt {
    int kind;      // 0 a single lever on a quadrant, 1 a big throttle grip with many buttons, 2 a wheel
    int buttons;
    uint32_t colour;
    uint32_t accent;
};

void DevThrottle(gfx::VectorCanvas& cv, const ThrottleArt& t) {
    DevBackdrop(cv, 176, 170);
    if (t.kind == 2) {
        // A throttle wheel on a small box.
        DevRoundRect(cv, 52, 110, 96, 66, 8);
        DevSolid(cv, 52, 148, t.colour);
        cv.Rectangle(94, 80, 12, 34);
        DevSolid(cv, 94, 106, 0x202020);
        DevRoundRect(cv, 70, 60, 60, 30, 12);
        DevSolid(cv, 70, 130, 0x303030);
        for (int k = 0; k < 9; ++k) {
            cv.MoveTo(74 + k * 6.5, 62);
            cv.LineTo(74 + k * 6.5, 88);
        }
        SetColour(cv, 0x808080);
        cv.SetLineWidth(1);
        cv.Stroke();
        return;
    }
    // The quadrant: a long box with the lever's slot.
    const double w = t.kind == 1 ? 140 : 110;
    DevRoundRect(cv, 100 - w / 2, 120, w, 56, 8);
    DevSolid(cv, 100 - w / 2, 100 + w / 2, t.colour);
    DevRoundRect(cv, 80, 126, 40, 8, 3);
    DevSolid(cv, 80, 120, 0x080808);
    // The lever, pushed half forward, and its grip.
    cv.MoveTo(96, 130);
    cv.LineTo(104, 130);
    cv.LineTo(112, 84);
    cv.LineTo(104, 84);
    cv.ClosePath();
    DevSolid(cv, 96, 112, 0x8A8A8A);
    if (t.kind == 1) {
        cv.MoveTo(90, 92);
        cv.CurveTo(84, 64, 92, 34, 118, 30);
        cv.CurveTo(146, 28, 150, 56, 140, 78);
        cv.CurveTo(134, 90, 126, 96, 112, 96);
        cv.ClosePath();
        DevSolid(cv, 84, 150, t.colour);
    } else {
        DevRoundRect(cv, 92, 50, 40, 42, 12);
        DevSolid(cv, 92, 132, t.colour);
    }
    for (int i = 0; i < t.buttons; ++i)
        DevDisc(cv, (t.kind == 1 ? 108 : 104) + (i % 3) * 10, (t.kind == 1 ? 46 : 62) + (i / 3) * 10, 3.2, t.accent);
}

// ---- rudder pedals ----

void DevPedals(gfx::VectorCanvas& cv, uint32_t colour, bool toeBrakes, bool sliding) {
    DevBackdrop(cv, 170, 180);
    // The base plate seen from above and in front.
    cv.MoveTo(40, 118);
    cv.LineTo(160, 118);
    cv.LineTo(186, 172);
    cv.LineTo(14, 172);
    cv.ClosePath();
    DevSolid(cv, 14, 186, colour);
    if (sliding) {
        DevRoundRect(cv, 60, 138, 80, 10, 4);
        DevSolid(cv, 60, 140, 0x1A1A1A);
    } else {
        DevDisc(cv, 100, 142, 10, DevShade(colour, 1.4));
    }
    for (int side = -1; side <= 1; side += 2) {
        const double cx = 100 + side * 46;
        // The pedal, turned a little outwards, with its rubber ridges.
        cv.MoveTo(cx - 18 + side * 4, 70);
        cv.LineTo(cx + 14 + side * 4, 70);
        cv.LineTo(cx + 20, 156);
        cv.LineTo(cx - 20, 156);
        cv.ClosePath();
        DevSolid(cv, cx - 20, cx + 20, DevShade(colour, 1.2));
        for (int k = 0; k < 7; ++k) {
            const double y = 84 + k * 10;
            cv.MoveTo(cx - 14 + side * 2, y);
            cv.LineTo(cx + 12 + side * 2, y);
        }
        SetColour(cv, 0x000000, 0.55);
        cv.SetLineWidth(2);
        cv.Stroke();
        if (toeBrakes) {
            cv.MoveTo(cx - 18 + side * 4, 70);
            cv.LineTo(cx + 14 + side * 4, 70);
            cv.LineTo(cx + 16 + side * 3, 86);
            cv.LineTo(cx - 18 + side * 3, 86);
            cv.ClosePath();
            DevSolid(cv, cx - 18, cx + 16, DevShade(colour, 0.7));
        }
    }
}

// ---- keyboard and mouse ----

void DevKeyboard(gfx::VectorCanvas& cv, double x, double y, double w) {
    const double h = w * 0.38;
    DevRoundRect(cv, x, y, w, h, 4);
    DevSolid(cv, x, x + w, 0xC8C0A8);
    const double k = w / 17.5;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 15; ++col) {
            if (row == 4 && col > 3 && col < 11) continue;
            cv.Rectangle(x + k * 0.6 + col * k * (col < 13 ? 1.0 : 1.08), y + k * 0.6 + row * k * 1.05, k * 0.82, k * 0.82);
        }
    cv.Rectangle(x + k * 4.6, y + k * 0.6 + 4 * k * 1.05, k * 6.8, k * 0.82);  // the space bar
    SetColour(cv, 0xEAE4D2);
    cv.FillPreserve();
    SetColour(cv, 0x6A6458);
    cv.SetLineWidth(0.8);
    cv.Stroke();
}

void DevMouse(gfx::VectorCanvas& cv, double x, double y, double s) {
    // The cable first, then the body and its two buttons.
    cv.MoveTo(x, y - 30 * s);
    cv.CurveTo(x, y - 60 * s, x - 30 * s, y - 60 * s, x - 40 * s, y - 90 * s);
    SetColour(cv, 0x505050);
    cv.SetLineWidth(2 * s);
    cv.Stroke();
    DevRoundRect(cv, x - 22 * s, y - 32 * s, 44 * s, 66 * s, 20 * s);
    DevSolid(cv, x - 22 * s, x + 22 * s, 0xD0C8B0);
    cv.MoveTo(x, y - 32 * s);
    cv.LineTo(x, y - 8 * s);
    cv.MoveTo(x - 22 * s, y - 8 * s);
    cv.LineTo(x + 22 * s, y - 8 * s);
    SetColour(cv, 0x6A6458);
    cv.SetLineWidth(1.2);
    cv.Stroke();
}

}  // namespace

const std::vector<DevicePicture>& DevicePictures() {
    static const std::vector<DevicePicture> pictures = {
        // Sticks: grip, hat, base buttons, wheel, force base, colour, buttons' colour.
        {"joystick.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {0, false, 2, false, false, 0x2A2A2A, 0xB02020}); }},
        {"tmxl.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 0, true, false, 0x222222, 0x202020}); }},
        {"tmfcs.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 0, false, false, 0x1C1C1C, 0x303030}); }},
        {"tmflcs.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 0, false, false, 0x262626, 0xC02018}); }},
        {"tmmill.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 2, true, false, 0x2C2C30, 0xC08020}); }},
        {"chfltpro.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 0, false, false, 0x303030, 0x404040}); }},
        {"chf16cmb.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 2, false, false, 0x2A2A2A, 0xA01818}); }},
        {"chffx.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 2, false, true, 0x2E2E2E, 0xA01818}); }},
        {"chf16fgh.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 0, false, false, 0x2A2A2A, 0x505050}); }},
        {"grphenix.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 4, true, false, 0x343C48, 0x2050C0}); }},
        {"sceagle.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {0, false, 2, false, false, 0x4A4A4A, 0xB02020}); }},
        {"ltwmex.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 0, true, false, 0x303034, 0x2040A0}); }},
        {"ltwmexd.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 2, true, false, 0x2C2C34, 0x2040A0}); }},
        {"ltwmexf.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 4, true, true, 0x2A2A30, 0x2040A0}); }},
        {"msswpro.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 4, false, false, 0x1E1E1E, 0x9098A0}); }},
        {"msswff.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {2, true, 4, false, true, 0x1E1E1E, 0x9098A0}); }},
        {"sx35f.dib", [](gfx::VectorCanvas& cv) { DevStick(cv, {1, true, 2, false, false, 0x242424, 0xC03018}); }},
        {"mouse.dib", [](gfx::VectorCanvas& cv) {
             DevBackdrop(cv, 150, 110);
             DevMouse(cv, 100, 120, 1.6);
         }},
        // Throttles.
        {"kbdmouse.dib", [](gfx::VectorCanvas& cv) {
             DevBackdrop(cv, 150, 190);
             DevKeyboard(cv, 6, 96, 140);
             DevMouse(cv, 170, 130, 0.75);
         }},
        {"wheel.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {2, 0, 0x2A2A2A, 0x000000}); }},
        {"tmwcsmi.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {1, 6, 0x222222, 0x505050}); }},
        {"tmwcsmii.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {1, 6, 0x262626, 0xB02020}); }},
        {"tmtqs.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {1, 5, 0x1C1C1C, 0x404040}); }},
        {"tmattack.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {0, 4, 0x2A2A2A, 0xB02020}); }},
        {"chthr.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {0, 3, 0x303030, 0x505050}); }},
        {"chprothr.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {1, 6, 0x2E2E2E, 0x505050}); }},
        {"sx35t.dib", [](gfx::VectorCanvas& cv) { DevThrottle(cv, {1, 5, 0x242424, 0xC03018}); }},
        // Rudder pedals and the keyboard.
        {"kbd.dib", [](gfx::VectorCanvas& cv) {
             DevBackdrop(cv, 150, 190);
             DevKeyboard(cv, 10, 90, 180);
         }},
        {"pedals.dib", [](gfx::VectorCanvas& cv) { DevPedals(cv, 0x2C2C2C, false, false); }},
        {"tmrcs.dib", [](gfx::VectorCanvas& cv) { DevPedals(cv, 0x222222, false, true); }},
        {"chpdl.dib", [](gfx::VectorCanvas& cv) { DevPedals(cv, 0x303030, false, true); }},
        {"chpropdl.dib", [](gfx::VectorCanvas& cv) { DevPedals(cv, 0x2A2A2A, true, true); }},
    };
    return pictures;
}

}  // namespace artgen
