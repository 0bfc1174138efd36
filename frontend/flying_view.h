// The view of a flight document: the flight's window, black while a flight runs (the flight
// screen draws nothing here yet), showing the post-flight picture when one is chosen, and
// passing its key events to the flight's keyboard.
#pragma once

#include <memory>
#include <string>

#include "frontend/dlg_dib.h"
#include "platform/ui/doc_view.h"

class CFlyingView : public CView {
public:
    CFlyingView();
    ~CFlyingView() override;
    void OnInitialUpdate() override;

    // Reads the picture from the picture directory and shows it over the whole view;
    // false (the view stays as it was) when it cannot be read.
    bool ShowPicture(const std::string& fileName);
    // Back to plain black.
    void ClearPicture();
    bool HasPicture() const { return m_picture != nullptr; }

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    std::unique_ptr<CDlgDib> m_picture;
};

// The view of the flight document while one is open (null otherwise).
CFlyingView* GetFlyingView();
