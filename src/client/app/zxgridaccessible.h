#pragma once

// Makes every data grid speak to assistive technology as the person sees it: the
// columns that are shown, in the order they are shown, announced by their titles;
// rows chosen through the interface become the current one. Installed once, by the
// first grid created.
void InstallGridAccessibility();

class QModelIndex;
class TZxDBGrid;

// The child number of a cell in the grid's interface; -1 for a hidden column.
int GridAccessibleChild(TZxDBGrid *grid, const QModelIndex &index);
