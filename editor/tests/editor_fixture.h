// A mission window without a display: the headless user interface, the editor's start
// directory with two small theaters ("tertfeur" and "terhtpac", one airfield each of
// countries 2 and 1 and a factory), and mission documents made through the mission
// template as the program makes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "aircraft/aircraft_types.h"
#include "editor/editor_globals.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "editor/undo_buffer.h"
#include "testsupport/headless_ui.h"
#include "testsupport/random_edits.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

// Object ids and site numbers of the test theaters.
inline constexpr int32_t kFieldAxis = 1;    // airfield 1, country 2
inline constexpr int32_t kFieldAllied = 2;  // airfield 2, country 1
inline constexpr int32_t kFieldNeutral = 3; // airfield 3, neutral

inline testsupport::OdtObject TheaterObject(int32_t id, int32_t type, int32_t x, int32_t y, int country,
                                            int number, const std::string& name) {
    testsupport::OdtObject o;
    o.id = id;
    o.type = type;
    o.x = o.recX = x;
    o.y = o.recY = y;
    o.country = static_cast<uint8_t>(country == 0 ? 3 : country - 1);
    o.number = static_cast<uint16_t>(number);
    o.name = name;
    o.gunRange = 10;
    return o;
}

// The file gives a plane without a call sign the group's code and its number ("%3s%d"):
// the edited mission gets the same before it is compared with what was read back.
inline void FillDefaultCallSigns(CMission& m) {
    const MissionCore& core = *m.GetCore();
    for (int g = 0; g < core.groupCount; ++g)
        for (int v = 0; v < core.variationCount; ++v)
            for (int p = 0; p < core.Plan(g, v)->planeCount; ++p)
                if (m.GetCallSign(g, v, p).empty()) {
                    char sign[64];
                    std::snprintf(sign, sizeof sign, "%3s%d", m.GetGroupCode(g).c_str(), p + 1);
                    m.SetCallSign(g, v, p, sign);
                }
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEditorStrings();
        std::string error;
        if (!PlaneCatalogueLoaded()) {
            ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        }
        g_StartDirectory = dir_.str();
        g_MissionDirectory = dir_.str();
        WriteTheater("tertfeur", "Tangmere", "Caen");
        WriteTheater("terhtpac", "Henderson", "Rabaul");
        InstallEditorWorldOpener();
        InitWorldDatabase();
        g_UndoBuffer.Clear();
        ASSERT_TRUE(main_.CreateWnd(nullptr, "main", RECT{0, 0, 1000, 800}, false));
    }
    void TearDown() override {
        while (!docs_.empty()) Close(docs_.back());
        main_.DestroyWindow();
        g_UndoBuffer.Clear();
        ODT_Free();
        SetWorldFileOpener({});
    }

    // Two airfields and a factory; the Allied field's name tells the theaters apart.
    void WriteTheater(const std::string& stem, const std::string& allied, const std::string& axis) {
        testsupport::OdtFile f;
        f.objects.push_back(TheaterObject(10, 1, 160000, 160000, 2, kFieldAxis, axis));
        f.objects.push_back(TheaterObject(11, 1, 320000, 320000, 1, kFieldAllied, allied));
        f.objects.push_back(TheaterObject(12, 1, 480000, 160000, 0, kFieldNeutral, "Neutral"));
        f.objects.push_back(TheaterObject(13, 2, 640000, 640000, 2, 1, axis + " Works"));
        f.objects.push_back(TheaterObject(20, 40, 640160, 640320, 2, 0, ""));  // a building of the works
        testsupport::OdtList works;
        works.kind = 1;
        works.first = {13};
        works.second = {20};
        f.lists.push_back(works);
        dir_.Write(std::string(kEditorSupportFolder) + "/" + stem + ".odt", testsupport::BuildOdt(f));
        testsupport::BtfFile t;
        t.blocks = {1};
        dir_.Write(std::string(kEditorSupportFolder) + "/" + stem + ".btf", testsupport::BuildBtf(t));
    }

    CMsnDoc* Track(CDocument* d) {
        auto* doc = static_cast<CMsnDoc*>(d);
        if (doc) docs_.push_back(doc);
        return doc;
    }
    // A new mission; the New Mission dialog is ended by the script (none: cancelled).
    CMsnDoc* New() { return Track(tmpl_.OpenDocumentFile(&main_)); }
    CMsnDoc* Open(const std::string& path) { return Track(tmpl_.OpenDocumentFile(&main_, path)); }
    void Close(CMsnDoc* doc) {
        std::erase(docs_, doc);
        doc->OnCloseDocument();
    }
    static CMsnView* View(CMsnDoc* doc) { return static_cast<CMsnView*>(doc->GetFirstView()); }
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    HeadlessUi ui_;
    testsupport::TempDir dir_;
    CWnd main_;
    CDocTemplate tmpl_{[] { return new CMsnDoc; }, [] { return new CFrameWnd; }, [] { return new CMsnView; }};
    std::vector<CMsnDoc*> docs_;
};

// A new mission and its mission sheet: Page(n) opens the sheet on page n.
class MissionSheetFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        doc_ = New();
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        View(doc_)->GroupSheet().OnSheetCancel();
        View(doc_)->MissionSheet().OnSheetCancel();
        EditorFixture::TearDown();
    }
    CMission& Mission() { return doc_->GetMission(); }
    MissionCore& Core() { return *Mission().GetCore(); }
    CEditorPage& Page(int index) {
        View(doc_)->ShowMissionProperties();
        ui_.SelectPage(View(doc_)->MissionSheet(), index);
        return *View(doc_)->MissionSheet().Pages().at(static_cast<size_t>(index));
    }

    CMsnDoc* doc_ = nullptr;
};
