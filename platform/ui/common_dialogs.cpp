/*
 * Packs the caller's choices into a request, lets the installed back end ask the user, and turns
 * the answer into IDOK or IDCANCEL, or into a bool for directories.
 */
#include "platform/ui/common_dialogs.h"

#include "platform/ui/backend.h"

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExt, const std::string& fileName, DWORD flags,
                         const std::string& filter, CWnd* parent)
    : m_open(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_filter(filter), m_flags(flags),
      m_pParent(parent) {}

int CFileDialog::DoModal() {
  ui::FileDialogRequest r;
  r.open = m_open;
  r.title = m_title;
  r.defaultExt = m_defaultExt;
  r.fileName = m_fileName;
  r.filter = m_filter;
  r.initialDir = m_initialDir;
  r.flags = m_flags;
  r.owner = m_pParent ? m_pParent->GetSafeHwnd() : 0;
  auto chosen = ui::GetBackend().FileDialog(r);
  // An empty path counts as a cancel, and m_path keeps its earlier value.
  if (!chosen || chosen->empty()) return IDCANCEL;
  m_path = *chosen;
  // A save name typed without an extension gets the default one.
  if (!m_open && !m_defaultExt.empty()) {
    // Only the last part of the path is searched, so a dot in a folder name does not count: with
    // "msn" as default, "old.d/alpha" becomes "old.d/alpha.msn", while "alpha.txt" stays.
    std::string name = GetFileName();
    if (name.find('.') == std::string::npos) m_path += "." + m_defaultExt;
  }
  return IDOK;
}

std::string CFileDialog::GetFileName() const {
  auto slash = m_path.find_last_of("/\\");
  return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

bool BrowseForDirectory(CWnd* parent, const std::string& title, std::string& path) {
  auto chosen = ui::GetBackend().DirectoryDialog(title, path, parent ? parent->GetSafeHwnd() : 0);
  if (!chosen) return false;
  path = *chosen;
  return true;
}
