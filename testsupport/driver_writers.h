// Writers of the computer pilots' data files, so that a test states its own driver program,
// formations and profiles in a few lines: the driver script ("rdrivers.txt") and maneuver
// programs, "formatn.txt", profile data files and "profxref.txt".
#pragma once

#include <array>
#include <string>
#include <vector>

namespace testsupport {

// A driver script or maneuver program, one line per call. Indices are relative to the
// driver, as in the file.
class DriverScript {
public:
    DriverScript& Driver(int number, const std::string& title = "");  // header line
    DriverScript& End();                                               // "." line
    DriverScript& Comment(const std::string& text);
    DriverScript& Line(const std::string& raw);

    DriverScript& Test(int index, int condition, int onTrue, int onFalse);
    DriverScript& ActEnd(int index, int action, int next);
    DriverScript& Act(int index, int action, int next);
    DriverScript& GroupTest(int index, int condition, int param, int onTrue, int onFalse);
    DriverScript& Set(int index, int variable, int param, int next);
    DriverScript& Call(int index, int driver, int keep, int next);
    DriverScript& Return(int index);
    DriverScript& Broadcast(int index, int driver, int keep, int next);
    DriverScript& AllMembers(int index, int condition, int param, int onTrue, int onFalse);
    DriverScript& NoMember(int index, int condition, int param, int onTrue, int onFalse);
    DriverScript& WaypointAction(int index, int next);
    DriverScript& Jump(int index, int target);
    DriverScript& Radio(int index, int message, int next);

    const std::string& Text() const { return text_; }

private:
    DriverScript& Numbers(std::initializer_list<int> numbers);
    std::string text_;
};

// "formatn.txt": positions are written as given (the file holds doubled offsets).
struct FormationText {
    std::string name;
    std::vector<std::array<int, 3>> positions;
};
std::string BuildFormationFile(const std::vector<FormationText>& formations);

// A profile data file: one value a line (missing values are not written).
std::string BuildProfileData(const std::vector<int>& values);

// "profxref.txt": the profile file names, the default profile of the 62 types and the
// 62 x 62 match-up matrix (row = own type).
struct ProfileXref {
    std::vector<std::string> profileFiles;
    std::array<int, 62> typeProfile{};
    std::array<std::array<int, 62>, 62> matrix{};
    int typeCountLine = 62;  // what the count line says
    std::string Build() const;
};

}  // namespace testsupport
