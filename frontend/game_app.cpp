#include "frontend/game_app.h"
#include "frontend/online_front.h"

#include "frontend/pref_pages.h"
#include "screen/flight_strings.h"

#include <cstdio>

#include "aircraft/aircraft_types.h"
#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "world/theater.h"
#include "core/user.h"
#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "controls/macros.h"
#include "frontend/shell.h"
#include "platform/base/files.h"
#include "frontend/assets.h"
#include "frontend/game_sound_links.h"
#include "frontend/film_doc.h"
#include "frontend/flight_services.h"
#include "frontend/flying_view.h"
#include "frontend/grid_list.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/opening.h"
#include "frontend/pref_pages.h"
#include "controls/key_bindings.h"
#include "frontend/report_dialogs.h"
#include "frontend/shell_strings.h"
#include "frontend/splash.h"
#include "frontend/sound_manager.h"
#include "films/film_flight.h"
#include "films/film_recorder.h"
#include "net/host_message.h"
#include "net/pkt_codec.h"
#include "sim/model/aircraft_table.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"
#include "screen/fade_palette.h"

namespace {

std::unique_ptr<CDocTemplate> g_templates[5];

CDocTemplate* MakeTemplate(int kind) {
    switch (kind) {
        case kDocOpening:
            return new CDocTemplate([] { return new COpenDoc; }, [] { return new CChildFrame(kDocOpening); },
                                    [] { return new COpenView; });
        case kDocOffline:
            return new CDocTemplate([] { return new CConfigDoc; }, [] { return new CChildFrame(kDocOffline); },
                                    [] { return new CConfigView; });
        case kDocFlight:
            return new CDocTemplate(&CFlyingDoc::CreateObject, [] { return new CChildFrame(kDocFlight); },
                                    [] { return new CFlyingView; });
        case kDocFilm:
            // The film screen is the flight screen.
            return new CDocTemplate(&CFilmDoc::CreateObject, [] { return new CChildFrame(kDocFilm); },
                                    [] { return new CFlyingView; });
        default: {
            // The online front end lives above this library: the program installs it.
            const OnlineRoomParts& online = GetOnlineRoomParts();
            if (!online.newDocument || !online.newView) return new CDocTemplate(nullptr, nullptr, nullptr);
            return new CDocTemplate(online.newDocument, [] { return new CChildFrame(kDocOnline); }, online.newView);
        }
    }
}

}  // namespace

CDocTemplate* GetDocumentTemplate(int kind) {
    if (kind < 1 || kind > 5) return nullptr;
    if (!g_templates[kind - 1]) g_templates[kind - 1].reset(MakeTemplate(kind));
    return g_templates[kind - 1].get();
}

std::optional<std::string> ProgramString(UINT id) {
    std::string text;
    if (!LoadString(static_cast<uint32_t>(id), &text)) return std::nullopt;
    return text;
}

namespace {
const char kMacroFileName[] = "SKYREN.MAC";
}  // namespace

CGameApp::CGameApp() {
    RegisterShellStrings();
    // The user's controller models answer from the joystick library's tables; the flight's
    // keyboard macros live in the support folder's macro file.
    InstallControllerLibrary(g_User);
    SetMacroFileAccess({[](const char* mode) { return FOpenDataFile(kDirSupport, kMacroFileName, mode, nullptr); },
                        [] {
                            std::string path = g_System.GetDir(kDirSupport);
                            if (!path.empty() && path.back() != '\\') path += '\\';
                            std::remove(platform::ToHostPath(path + kMacroFileName).c_str());
                        }});
    m_steps.objectsList = [] { return LoadObjectsList(); };

    m_steps.macrosAndWorld = [] {
        if (InitWorldDatabase() < 0 && g_StartupStatus == kStatusOk) SetErrorState(kStatusOk, 0);
    };
    m_steps.openDisplay = [] { return 0; };
}

CGameApp::~CGameApp() = default;

void CGameApp::UseGameKeyBindings() {
    // The key bindings of the support folder, loaded again when the language changes.
    m_steps.keyBindings = [] {
        InitKeyBindings();
        LoadGameKeyBindings();
        LoadMacros();
    };
    LanguageReloadHooks reload = GetLanguageReloadHooks();
    reload.loadKeyBindings = LoadGameKeyBindings;
    SetLanguageReloadHooks(std::move(reload));
}

bool CGameApp::CheckStatus() {
    if (g_StartupStatus == kStatusOk) return true;
    CSplashScreen::HideSplash();
    if (g_StartupStatus == kStatusNonFatal) {
        g_ErrorReporter.ReportError(g_StartupMessageId);
        return true;
    }
    g_ErrorReporter.FatalError(g_StartupMessageId);
}

bool CGameApp::InitInstance() {
    ui::SetAppTitle("Skyrend");
    // 1. One copy at a time: a window with the main window's own title is brought forward.
    if (m_steps.topLevelTitles) {
        for (const std::string& title : m_steps.topLevelTitles()) {
            if (title.substr(0, 19) == kMainWindowTitle) {
                if (m_steps.activateWindow) m_steps.activateWindow(title);
                m_nStartupStop = 1;
                return false;
            }
        }
    }
    // 2, 3.
    g_System.InitLanguage();
    // The window layer's texts (the Guide, dialogs) come from the program's string table.
    ui::SetStringLookup(ProgramString);
    // A stopwatch the timer cannot serve tells the player in a message box.
    core::SetTimerMessageBox([](const char* text) { AfxMessageBox(text, MB_OK); });
    // The running clock's start mark and the timer period.
    StartGameTimer();
    CSplashScreen::EnableSplash(m_bShowSplash);
    CSplashScreen::ShowSplash(nullptr);
    // 5. The document templates.
    for (int k = 1; k <= 5; ++k) GetDocumentTemplate(k);
    // 6.
    g_System.SetApp(this);
    if (!g_System.InitDirectories()) {
        CSplashScreen::HideSplash();
        AfxMessageBox(LoadString(6041), MB_OK | MB_ICONSTOP);
        m_nStartupStop = 6;
        return false;
    }
    // 7. The main frame.
    g_System.SetScreenMeasure([](int* w, int* h) { return ui::GetBackend().ScreenSize(w, h); });
    g_System.InitScreenSize();
    int sw = 0, sh = 0;
    g_System.GetScreenSize(&sw, &sh);
    if (sw <= 0 || sh <= 0) g_System.SetScreenMeasure([](int* w, int* h) { *w = 1024; *h = 768; return true; }),
                            g_System.InitScreenSize();
    // The link to the host is made by the on-line log-in, which is not part of the program
    // yet: the frame starts without one and the program plays stand-alone.
    std::unique_ptr<net::HostLink> link;
    m_pMainFrame = std::make_unique<CMainFrame>();
    if (!m_pMainFrame->Create(kMainWindowTitle, std::move(link))) {
        m_nStartupStop = 7;
        return false;
    }
    m_pMainWnd = m_pMainFrame.get();
    g_System.SetMainFrame(m_pMainFrame.get());
    g_System.SetExitHandler([] {
        if (CMainFrame* f = GetMainFrame()) f->PostMessage(WM_CLOSE);
    });
    SetHostSendPath([] { return g_System.IsConnected(); }, [](std::string_view t) { SendNetworkText(t); });
    // 8.
    g_ErrorReporter.OpenLog(CErrorReporter::kLogToFile | CErrorReporter::kShowDialogs);
    InstallAssetBitmapLoader();
    RegisterAssetCursors();
    InstallGameSoundLinks();
    // The camera's and the line codec's messages ("Camera starts ...", "Illegal send_buffer")
    // go to the flight screen's message area.
    set_film_message_function([](const std::string& line) { AddMessageLine(line.c_str(), 0); });
    PktSetMessageLineFunction([](const char* line) { AddMessageLine(line, 0); });
    // A film keeps the objects destroyed for a while (the flight's timed restores).
    static FilmSceneTimedRestores filmRestores;
    set_film_timed_restores(&filmRestores);
    // The debrief windows and the campaign's closing screens of the offline road.
    if (const auto& install = GetOfflineRoomParts().installWindows) install();
    // A language chosen on the preference sheet reloads the flight's string tables.
    {
        LanguageReloadHooks reload = GetLanguageReloadHooks();
        reload.loadFlightStrings = [] { LoadFlightStrings(); };
        SetLanguageReloadHooks(std::move(reload));
    }
    if (m_bInstallErrorDialogs) InstallErrorDialogs([] {
        // The display gives the screen back before a fatal report: the view is hidden.
        if (CView* v = g_System.GetView()) v->ShowWindow(SW_HIDE);
    });
    // 9. The keyboard accelerators.
    ui::SetAccelerators({{'C', true, true, false, 32810}, {VK_F1, false, false, false, ID_HELP},
                         {VK_F1 + 1, false, false, false, 32779}, {VK_F1 + 2, false, false, false, 32812},
                         {VK_F1 + 2, false, true, false, 32813}, {VK_F1 + 4, false, false, false, 32798},
                         {VK_F1 + 5, false, false, false, 32780}, {VK_F1 + 5, false, true, false, 57681},
                         {VK_F1 + 6, false, false, false, 32799}, {VK_F1 + 8, false, false, false, 32776},
                         {VK_F1 + 9, false, false, false, 32777}, {VK_F1 + 11, false, false, false, 32811},
                         {VK_TAB, false, false, true, 32778}});
    // 10. The flight preferences read the stores, capabilities and handling of the types
    // from the aircraft catalogue.
    CUser::PlaneLink planes;
    planes.typeFacts = [](int type, CUser::PlaneTypeFacts* facts) {
        std::string error;
        if (!PlaneCatalogueLoaded()) LoadBuiltInPlaneCatalogue(&error);
        const PlaneData* data = GetPlaneData(type);
        if (data == nullptr) return false;
        *facts = {data->defaultStores, GetPlaneCapabilities(type), data->handling};
        return true;
    };
    CUser::SetPlaneLink(planes);
    g_User.LoadSettings();
    g_System.SetHostState(0);
    ClearErrorState();
    // 11. The flight's string tables: plane names and codes (the labels' and tag lines'
    // names), the flight messages and the vehicle names.
    if (!LoadFlightStrings()) {
        g_StartupStatus = kStatusFatal;
        g_StartupMessageId = 5807;
        if (!CheckStatus()) return false;
    }
    // 12. The loaders under the status word.
    if (m_steps.keyBindings) m_steps.keyBindings();
    if (!CheckStatus()) return false;
    if (m_steps.macrosAndWorld) m_steps.macrosAndWorld();
    if (!CheckStatus()) return false;
    if (m_steps.effects) m_steps.effects();
    if (!CheckStatus()) return false;
    if (m_steps.flightData) m_steps.flightData();
    if (!CheckStatus()) return false;
    if (m_steps.objectsList) {
        const int32_t r = m_steps.objectsList();
        if (r != 0) {
            CSplashScreen::HideSplash();
            m_nStartupStop = 12;
            g_ErrorReporter.FatalError((r & OBJLIST_NOT_OPENED) ? 6114 : (r & OBJLIST_BAD_CHECK) ? 6115 : 6116);
        }
    }
    // 13. The display: the display devices this machine offers (the software renderer, and
    // OpenGL where a context opens) merged with the ones the user settings kept, and the list
    // written back for the Performance page and the flight's choice.
    CSplashScreen::HideSplash();
    ClearErrorState();
    {
        MachineDisplaySource devices(m_steps.openGlProbe);
        g_DisplayDriver.LoadKnownRecords(g_User);
        g_DisplayDriver.EnumerateDrivers(devices);
        g_DisplayDriver.SaveDriverRecords(g_User);
        if (!g_DisplayDriver.Note().empty()) g_ErrorReporter.SetDisplayDriverText(g_DisplayDriver.Note());
    }
    const int32_t display = m_steps.openDisplay ? m_steps.openDisplay() : 0;
    if (display != 0) {
        const int id = display == -1 ? 61225 : display == -2 ? 61226 : 61222;
        SetErrorState(kStatusFatal, id);
        g_ErrorReporter.ReportError(id);
        m_nStartupStop = 13;
        return false;
    }
    // The flight document's link to the program (its sound, keys, view and data).
    m_pFlightServices = std::make_unique<GameFlightServices>();
    SetFlyingDocServices(m_pFlightServices.get());
    m_pFilmServices = std::make_unique<GameFilmServices>();
    SetFilmDocServices(m_pFilmServices.get());
    // 14. The opening sequence.
    OnFileNew();
    // 16.
    g_System.InhibitScreenSaver(0);
    m_nStartupStop = 0;
    return true;
}

void CGameApp::OnFileNew() {
    if (m_pMainFrame) m_pMainFrame->FitToScreen();
    g_System.SetNextDocument(kDocOpening);
    GetDocumentTemplate(kDocOpening)->OpenDocumentFile(m_pMainFrame.get(), true);
}

bool CGameApp::OnIdle(long count) {
    if (m_pMainFrame) {
        m_pMainFrame->PollLink();
        m_pMainFrame->CheckDisconnect();
        m_pMainFrame->CheckSpeechTimeout();
    }
    if (g_pCurrentDoc) {
        g_pCurrentDoc->Heartbeat();
        return true;
    }
    return CWinApp::OnIdle(count);
}

int CGameApp::ExitInstance() {
    FreeKeyBindings();
    TheForceFeedback().Stop();
    GetSound().StopMusic();
    // The library stops its output before the program goes.
    GetSound().Shutdown();
    g_System.InhibitScreenSaver(1);
    g_System.RestoreWorkingDir();
    g_System.Shutdown();
    FreeGridPictures();
    g_pCurrentDoc = nullptr;
    // The open document is closed with its frame before the frame goes.
    if (CDocument* doc = g_System.GetDocument()) doc->OnCloseDocument();
    SetFlyingDocServices(nullptr);
    m_pFlightServices.reset();
    SetFilmDocServices(nullptr);
    m_pFilmServices.reset();
    ClearHostSendPath();
    if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
    if (m_pMainFrame) {
        m_pMainFrame->ShutdownLink();
        if (m_pMainFrame->IsWindow()) m_pMainFrame->DestroyWindow();
    }
    m_pMainWnd = nullptr;
    g_System.SetMainFrame(nullptr);
    m_pMainFrame.reset();
    ui::SetStringLookup({});
    FreeObjectsList();
    FreeFlightStrings();
    return CWinApp::ExitInstance();
}
