// The small status window of the front end (dialog 206): one line of text under a caption,
// standing over the front-end view while work the player waits for runs (loading a
// theater, scanning the missions folder, loading a campaign, a call being placed). Enter
// and Esc leave it open; its owner hides or destroys it when the work is done.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class CStatusMessageDlg : public CDialog {
public:
    static constexpr int kTextControl = 1247;
    static constexpr uint32_t kProgramTitle = 57344;

    explicit CStatusMessageDlg(CWnd* parent = nullptr);
    // String ids of the text and the caption (-1 keeps the template's caption); set before
    // the window is created.
    void SetTextId(uint32_t id) { m_textId = id; }
    void SetCaptionId(uint32_t id) { m_captionId = id; }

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
    uint32_t m_textId = 0;
    uint32_t m_captionId = uint32_t(-1);
    std::string m_caption;
    std::string m_text;
};

// A status window with the text of string `textId` under the program's title, over the
// front-end view, for as long as the object lives; it is painted before the work starts.
class StatusWindowScope {
public:
    explicit StatusWindowScope(uint32_t textId);
    ~StatusWindowScope();
    StatusWindowScope(const StatusWindowScope&) = delete;
    StatusWindowScope& operator=(const StatusWindowScope&) = delete;

private:
    CStatusMessageDlg m_dlg;
};

// What the status windows showed: how many were opened, the text of the last one, and
// whether one stands now.
struct StatusWindowLog {
    int32_t opened = 0;
    std::string lastText;
    bool open = false;
};
const StatusWindowLog& StatusWindows();
