#pragma once

#include <string>

#include "support/inifile.h"

class QTableView;
class QTreeView;

namespace tvx::app {

// Keeps a grid view's sorting column and direction and its columns' widths and order in the
// view's section of the settings ("DView", "DViewM", ...): restored now, written again whenever
// the person changes them. A view without sorting keeps no sorting column.
void KeepGridView(QTableView& view, support::TDIniFile& ini, std::string section);
void KeepGridView(QTreeView& view, support::TDIniFile& ini, std::string section);

}  // namespace tvx::app
