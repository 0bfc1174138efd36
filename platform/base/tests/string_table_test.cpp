/*
 * Checks string lookup by number through its two layers: registered defaults, and a language
 * catalogue read from a text file that overrides them once it is made current. A number the
 * catalogue lacks falls back to the default. The current module is shared state, which the fixture
 * resets after each test.
 */
#include "platform/base/string_table.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace {

constexpr platform::StringResource kDefaults[] = {
    {6041, "Directory Initialization Failed!\nExiting Skyrend."},
    {6124, "3.10"},
    {6130, "Language change failed."},
};

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { platform::RegisterDefaultStrings(kDefaults); }
    // Without this, a test that stopped early with the German module current would pass it on to
    // the next one.
    void TearDown() override { platform::SetResourceModule(platform::kOwnResources); }
    testsupport::TempDir dir;
};

TEST_F(StringTableTest, DefaultsAndCatalogueOverride) {
    EXPECT_EQ(LoadString(6124), "3.10");
    std::string text;
    EXPECT_FALSE(LoadString(9999, &text));
    EXPECT_EQ(LoadString(9999), "");

    dir.Write("Lang/SRRESDEU.TXT",
              "# German\r\n6041\tVerzeichnisfehler!\\nSkyrend wird beendet.\r\n\r\n6130\tTab\\there \\\\ \xe4\r\n");
    // The file was written as Lang/SRRESDEU.TXT, so this lookup has to accept a backslash and
    // ignore case in both folder and file name.
    const platform::ResourceModule german = platform::LoadLanguageCatalogue(dir.str() + "\\lang", "srresdeu.txt");
    ASSERT_GT(german, 0);
    // Loading alone changes nothing; making it current does.
    EXPECT_EQ(LoadString(6041), "Directory Initialization Failed!\nExiting Skyrend.");
    ASSERT_TRUE(platform::SetResourceModule(german));
    EXPECT_EQ(platform::GetResourceModule(), german);
    EXPECT_EQ(LoadString(6041), "Verzeichnisfehler!\nSkyrend wird beendet.");
    EXPECT_EQ(LoadString(6130), "Tab\there \\ \xe4");
    EXPECT_EQ(LoadString(6124), "3.10");  // not translated: the default
    ASSERT_TRUE(platform::SetResourceModule(platform::kOwnResources));
    EXPECT_EQ(LoadString(6130), "Language change failed.");
    EXPECT_FALSE(platform::SetResourceModule(german + 100));
}

TEST_F(StringTableTest, MissingOrBadCatalogueIsAnError) {
    EXPECT_EQ(platform::LoadLanguageCatalogue(dir.str(), "srresfra.txt"), platform::kOwnResources);
    // Only the given folder is looked in: no path in the name.
    dir.Write("sub/srresfra.txt", "1\tx\n");
    EXPECT_EQ(platform::LoadLanguageCatalogue(dir.str(), "sub\\srresfra.txt"), platform::kOwnResources);
    EXPECT_EQ(platform::LoadLanguageCatalogue(dir.str(), "srresfra.txt"), platform::kOwnResources);

    // In order: no tab, a number with a letter before it, a number above 65535, an unknown escape,
    // a backslash with nothing after it, a repeated number, and no number.
    const char* bad[] = {"12 text\n", "x1\ttext\n", "65536\ttext\n", "1\ta\\q\n", "1\ta\\\n", "1\ta\n1\tb\n", "\ttext\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(platform::ParseStringCatalogue(text, nullptr)) << text;
    }
    std::map<uint32_t, std::string> strings;
    ASSERT_TRUE(platform::ParseStringCatalogue("65535\t\n#c\n7\ta=b\tc", &strings));
    EXPECT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[65535], "");
    // The first tab ends the number; later ones belong to the text.
    EXPECT_EQ(strings[7], "a=b\tc");
    dir.Write("broken.txt", "1\tok\n2\tbad\\x\n");
    EXPECT_EQ(platform::LoadLanguageCatalogue(dir.str(), "broken.txt"), platform::kOwnResources);
}

}  // namespace
