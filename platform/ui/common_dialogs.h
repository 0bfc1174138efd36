// The file open/save and directory dialogs.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000;

class CFileDialog {
 public:
  // filter: "Missions (*.msn)|*.msn|All Files (*.*)|*.*||"
  CFileDialog(bool openFileDialog, const std::string& defaultExt = {}, const std::string& fileName = {},
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = {},
              CWnd* parent = nullptr);
  // IDOK with a chosen path, else IDCANCEL.
  int DoModal();
  std::string GetPathName() const { return m_path; }
  // The name without its folder.
  std::string GetFileName() const;
  std::string m_initialDir;
  std::string m_title;

 private:
  bool m_open;
  std::string m_defaultExt, m_fileName, m_filter;
  DWORD m_flags;
  CWnd* m_pParent;
  std::string m_path;
};

// The directory chooser: true with the chosen directory in path; false (path untouched)
// when cancelled.
bool BrowseForDirectory(CWnd* parent, const std::string& title, std::string& path);
