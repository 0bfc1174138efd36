// The display driver's records on a machine with a display: Mesa's software OpenGL opens
// under the virtual X server, so the OpenGL device is listed beside the software renderer.
#include <gtest/gtest.h>

#include "platform/ui/wx_ui.h"
#include "screen/display_driver.h"

namespace {

TEST(DisplayDriverX11, ListsTheOpenGlDevice) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    MachineDisplaySource machine;
    CDisplayDriver driver;
    driver.EnumerateDrivers(machine);
    ASSERT_EQ(driver.DriverCount(), 2) << machine.Note();
    EXPECT_STREQ(driver.GetDriverRecord(0)->name.data(), kSoftwareRendererName);
    EXPECT_STREQ(driver.GetDriverRecord(1)->name.data(), kOpenGlRendererName);
    EXPECT_NE(std::string(driver.GetDriverRecord(1)->description.data()).find("OpenGL"), std::string::npos);
}

}  // namespace
