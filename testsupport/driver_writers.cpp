/*
 * Builds the text of the pilots' data files in memory and leaves saving it to the caller. The
 * script methods append to one string and return the same object, so calls chain and their order
 * is the order of lines in the file. The other builders turn a filled-in structure or list into a
 * whole file at once. Values are written as given, without range checks, so a test can also state
 * odd input.
 */
#include "testsupport/driver_writers.h"

namespace testsupport {

DriverScript& DriverScript::Driver(int number, const std::string& title) {
    text_ += std::to_string(number);
    // Without a title the line holds the number alone, with no trailing space.
    if (!title.empty()) text_ += " " + title;
    text_ += "\n";
    return *this;
}

DriverScript& DriverScript::End() {
    text_ += ".\n";
    return *this;
}

DriverScript& DriverScript::Comment(const std::string& text) {
    text_ += "# " + text + "\n";
    return *this;
}

DriverScript& DriverScript::Line(const std::string& raw) {
    text_ += raw + "\n";
    return *this;
}

// Spaces go between the numbers only; the instruction methods below all write their line through
// here.
DriverScript& DriverScript::Numbers(std::initializer_list<int> numbers) {
    bool first = true;
    for (int n : numbers) {
        if (!first) text_ += ' ';
        text_ += std::to_string(n);
        first = false;
    }
    text_ += '\n';
    return *this;
}

// The second number is the instruction's kind, fixed by each method: Test(3, 7, 4, 5) gives "3 0 7
// 4 5".
DriverScript& DriverScript::Test(int i, int cond, int t, int f) { return Numbers({i, 0, cond, t, f}); }
DriverScript& DriverScript::ActEnd(int i, int action, int next) { return Numbers({i, 1, action, next}); }
DriverScript& DriverScript::Act(int i, int action, int next) { return Numbers({i, 2, action, next}); }
DriverScript& DriverScript::GroupTest(int i, int cond, int param, int t, int f) {
    return Numbers({i, 3, cond, param, t, f});
}
DriverScript& DriverScript::Set(int i, int var, int param, int next) { return Numbers({i, 4, var, param, next}); }
DriverScript& DriverScript::Call(int i, int driver, int keep, int next) { return Numbers({i, 5, driver, keep, next}); }
// The closing 0 is a constant; a return takes no operand from the caller.
DriverScript& DriverScript::Return(int i) { return Numbers({i, 6, 0}); }
DriverScript& DriverScript::Broadcast(int i, int driver, int keep, int next) {
    return Numbers({i, 7, driver, keep, next});
}
DriverScript& DriverScript::AllMembers(int i, int cond, int param, int t, int f) {
    return Numbers({i, 8, cond, param, t, f});
}
DriverScript& DriverScript::NoMember(int i, int cond, int param, int t, int f) {
    return Numbers({i, 9, cond, param, t, f});
}
DriverScript& DriverScript::WaypointAction(int i, int next) { return Numbers({i, 10, next}); }
DriverScript& DriverScript::Jump(int i, int target) { return Numbers({i, 11, target}); }
DriverScript& DriverScript::Radio(int i, int message, int next) { return Numbers({i, 12, message, next}); }

std::string BuildFormationFile(const std::vector<FormationText>& formations) {
    std::string out = std::to_string(formations.size()) + "\n";
    for (const auto& f : formations) {
        // The position count precedes the name, and both come from the structure, so the count
        // matches the lines that follow.
        out += std::to_string(f.positions.size()) + "\n" + f.name + "\n";
        for (const auto& p : f.positions)
            out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
    return out;
}

std::string BuildProfileData(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += std::to_string(v) + "\n";
    return out;
}

std::string ProfileXref::Build() const {
    std::string out = std::to_string(profileFiles.size()) + "\n";
    for (const auto& name : profileFiles) out += name + "\n";
    // Taken from its own field, not from the array's size, so a test can make the count disagree
    // with the 62 values below.
    out += std::to_string(typeCountLine) + "\n";
    for (int v : typeProfile) out += std::to_string(v) + "\n";
    out += "type";
    for (int t = 0; t < 62; ++t) out += " " + std::to_string(t);
    out += "\n";
    // Each row starts with a label, "t0" to "t61", matching the column numbers in the heading
    // line.
    for (int own = 0; own < 62; ++own) {
        out += "t" + std::to_string(own);
        for (int v : matrix[own]) out += " " + std::to_string(v);
        out += "\n";
    }
    return out;
}

}  // namespace testsupport
