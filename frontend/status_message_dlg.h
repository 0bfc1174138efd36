// The small status window of the front end (dialog 206): a caption and one line of text
// shown while the program waits for something (a call being placed, a terrain loading).
// Modeless; Enter and Esc leave it open, its owner hides or destroys it.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

inline constexpr int kStatusMessageText = 1247;

class CStatusMessageDlg : public CDialog {
public:
    CStatusMessageDlg();
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    // Shows the window over `parent` with the caption and text, created on first use, and
    // paints it at once (the caller is about to wait without pumping messages).
    void Show(CWnd* parent, const std::string& caption, const std::string& text);
    void Hide();
    const std::string& Text() const { return m_text; }
    const std::string& Caption() const { return m_caption; }

private:
    std::string m_caption = "Online Multiplayer";
    std::string m_text;
};
