// What the mission and the campaign documents share: the path the document was last opened
// from or saved to, the modified flag, Save and Save As (a name asked for when there is
// none), the "Save changes to ...?" question before the window closes, and the File menu's
// Close, Save and Save As.
#pragma once

#include <string>

#include "platform/ui/doc_view.h"

class CEditorDocument : public CDocument {
public:
    const std::string& GetKeptPath() const { return m_keptPath; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Writes the document's file; false with a message when it cannot be written.
    virtual bool OnSaveDocument(const std::string& path) = 0;
    // Save (under the kept path, else asked for one) and Save As; false when nothing was saved.
    bool DoSave(bool askForName);
    // A modified document asks "Save changes to ...?" (Yes saves, No drops, Cancel keeps the
    // window open).
    bool SaveModified() override;
    // File Close, Save and Save As.
    bool OnCmdMsg(UINT id, int code) override;

protected:
    // The save dialog's extension (added to a name given without one) and filter.
    virtual const char* FileExtension() const = 0;
    virtual const char* FileFilter() const = 0;
    // The name the question gives the document; empty: the file's name, else "Untitled".
    virtual std::string DocumentTitle() const = 0;

    std::string m_keptPath;
    bool m_modified = false;
};
