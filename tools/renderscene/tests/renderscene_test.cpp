// renderscene --shape on shape files written for the test: a drawable shape gives a
// picture, a shape without levels of detail a message; --scene --lost throws a lost
// plane's pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/bsf_writer.h"
#include "testsupport/temp_dir.h"

namespace {

using namespace testsupport;

// Runs renderscene --shape on the folder for shape type 2 (file 1003.bsf); returns whether
// it ended with exit code 0, and what it wrote to standard error.
bool RenderShape(const TempDir& dir, std::string* errors) {
    const std::string command = std::string("'") + RENDERSCENE_PROGRAM + "' --shape '" + dir.str() + "' 2 '" +
                                dir.str() + "/shape.png' > /dev/null 2> '" + dir.str() + "/errors.txt'";
    const int status = std::system(command.c_str());
    *errors = dir.Read("errors.txt");
    return status == 0;
}

BsfShape Triangle() {
    BsfShape s;
    BsfPart p;
    p.points = {{0, 0, 0}, {0, 40, 0}, {0, 0, 40}};
    BsfFace f{{0, 1, 2}, 0x30};
    f.flags = 0x2;  // two-sided: seen whichever way it turns
    p.faces.push_back(f);
    s.parts.push_back(p);
    return s;
}

TEST(RenderScene, DrawsAShapeAndReportsOneWithoutLevels) {
    TempDir dir;
    std::string errors;
    dir.Write("1003.bsf", BsfFile(Triangle(), 1003));
    EXPECT_TRUE(RenderShape(dir, &errors)) << errors;
    EXPECT_GT(dir.Read("shape.png").size(), 8u);

    TempDir empty;
    empty.Write("1003.bsf", BsfFile(BsfShape{}, 1003));  // a shape head of no levels
    EXPECT_FALSE(RenderShape(empty, &errors));
    EXPECT_EQ(errors, "renderscene: shape type 2 has no levels of detail\n");
    EXPECT_TRUE(empty.Read("shape.png").empty());
}

// --lost: a remote player's plane lost ahead of the eye over the generated theater; the
// pieces of its shape (the generated shape set) are thrown and drawn.
TEST(RenderScene, ALostPlaneThrowsThePiecesOfItsShape) {
    TempDir dir;
    const std::string run = std::string("'") + RENDERSCENE_PROGRAM + "' ";
    ASSERT_EQ(std::system((run + "--generate '" + dir.str() + "' > /dev/null").c_str()), 0);
    const std::string command = run + "--scene '" + dir.str() + "' --look 0 0 --lost 12 '" + dir.str() +
                                "/lost.png' > '" + dir.str() + "/out.txt'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = dir.Read("out.txt");
    EXPECT_NE(out.find(", 98 pieces of a lost plane"), std::string::npos) << out;
    EXPECT_GT(dir.Read("lost.png").size(), 8u);
}

}  // namespace
