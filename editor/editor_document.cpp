/*
 * Decides where a document is saved and whether its window may close. The derived class does the
 * writing in OnSaveDocument; DoSave leaves m_keptPath and m_modified to it.
 */
#include "editor/editor_document.h"

#include <filesystem>

#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"

bool CEditorDocument::DoSave(bool askForName) {
    std::string path = m_keptPath;
    if (askForName || path.empty()) {
        CFileDialog dlg(false, FileExtension(), path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FileFilter(),
                        AfxGetMainWnd());
        dlg.m_initialDir = g_MissionDirectory;
        if (dlg.DoModal() != IDOK) return false;
        path = dlg.GetPathName();
        // A name without an extension gets the document's.
        if (std::filesystem::path(path).extension().empty()) path += std::string(".") + FileExtension();
    }
    return OnSaveDocument(path);
}

bool CEditorDocument::SaveModified() {
    if (!m_modified) return true;
    std::string name = DocumentTitle();
    if (name.empty()) name = m_keptPath.empty() ? "Untitled" : std::filesystem::path(m_keptPath).filename().string();
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        // A cancelled dialog or failed write returns false here, so the window stays open and the
        // changes are kept.
        case IDYES: return DoSave(false);
        case IDNO: return true;
        default: return false;
    }
}

bool CEditorDocument::OnCmdMsg(UINT id, int code) {
    if (code != 0) return false;
    switch (id) {
        // True means the command was handled, not that the file was saved.
        case ID_FILE_SAVE: DoSave(false); return true;
        case ID_FILE_SAVE_AS: DoSave(true); return true;
        case ID_FILE_CLOSE:
            if (CFrameWnd* frame = GetFrame()) frame->SendMessage(WM_CLOSE);
            return true;
        default: return false;
    }
}
