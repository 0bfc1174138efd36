// The shape-set generator's levels of detail and the models it builds from parts.
//
// A model is a short description in metres (x to the right wing, y to the nose, z up):
// bodies lofted through stations, wings and fins through span stations, propellers, gear,
// struts, boxes, cylinders, roofs and markings. The builder turns it into the faces of two
// levels of detail (the second coarser), 26 file units to the metre.
#pragma once

#include <array>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testsupport/bsf_writer.h"

namespace shapegen {

using Vec = std::array<double, 3>;

// One level of detail as it is built: the file records, and per face the point its normal
// turns away from (none: the centre of the points joined to it) and the face it lies on
// (a marking; -1 for none).
struct Level {
    int32_t distance = 0;
    testsupport::BsfPart part;
    std::map<std::string, int16_t> names;
    std::vector<bool> hasInside;
    std::vector<Vec> inside;
    std::vector<int> base;
};

// Works out the normals and the face order of every view octant.
void FinishLevel(Level& level);

// Palette colours by name, shared by every source file.
std::map<std::string, int>& ColourNames();

// Builds a model statement by statement; Fail reports a bad statement.
class ModelBuilder {
public:
    // Reports a bad statement of the given source line; does not return.
    using FailFn = void (*)(int line, const std::string& what);
    explicit ModelBuilder(FailFn fail) : fail_(fail) {}
    // One statement of the model block (its words, its source line); false when it is not
    // a model statement.
    bool Statement(const std::vector<std::string>& words, int line);
    // The two levels of detail of the model built so far.
    std::vector<Level> Levels();

    // A crew station's eye in the model ("station <index> <x,y,z> <heading> <pitch>"): the
    // point in metres, the view's heading (degrees clockwise from the nose) and pitch
    // (degrees up).
    struct Station {
        int index = 0;
        Vec eye{};
        double heading = 0, pitch = 0;
    };
    std::vector<Station> Stations();

    struct Face {
        std::vector<Vec> points;          // file units
        std::vector<std::array<double, 2>> uv;
        int colour = 0;
        int flags = 0;
        int part = -1, state = 0;         // moving part record and state
        int tex = 0;                      // texture placement, 0 none
        bool hasInside = false;
        Vec inside{};
        int base = -1;                    // the face a marking lies on
    };

private:
    struct Paint {
        int upper = 0x88, side = 0x88, lower = 0x88, trim = 0x04, glass = 0x75;
        int texUpper = 0, texSide = 0;   // texture placements, 0 none
    };
    void Body(const std::vector<std::string>& w, int detail);
    void Surface(const std::vector<std::string>& w, bool vertical, int detail);
    void Ellipse(const std::vector<std::string>& w, int detail);
    void Prop(const std::vector<std::string>& w, int detail);
    void Gear(const std::vector<std::string>& w, int detail);
    void Strut(const std::vector<std::string>& w, int detail);
    void Box(const std::vector<std::string>& w, int detail);
    void Cylinder(const std::vector<std::string>& w, int detail);
    void Roof(const std::vector<std::string>& w, int detail);
    void Mark(const std::vector<std::string>& w, int detail);
    void Add(Face f, int detail);
    [[noreturn]] void fail(const std::string& what) {
        fail_(line_, what);
        std::abort();
    }
    int Colour(const std::string& s);
    double Num(const std::string& s);
    std::vector<double> Nums(const std::string& s, size_t count);

    FailFn fail_;
    Paint paint_;
    std::vector<std::pair<int, std::vector<std::string>>> statements_;
    int line_ = 0;
    std::array<std::vector<Face>, 2> faces_;
    std::array<std::vector<testsupport::BsfMovingPart>, 2> moving_;
    std::array<double, 6> box_{};  // the model's extent: x, y, z low and high
    bool haveBox_ = false;
    int distance_[2] = {6000, 30000};
};

// Cuts faces that pass through each other along the plane of the other (models.cpp).
void SplitCrossingFaces(std::vector<ModelBuilder::Face>& faces);

}  // namespace shapegen
