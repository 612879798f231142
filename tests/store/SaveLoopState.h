#pragma once

// The state the save-loop helper keeps in each data file, and its check.
//
// Each table holds a marker row whose text field says "marker:<n>" and the rows numbered
// n-19 .. n (at least 1). Saving generation n adds row n, drops row n-20 and rewrites the
// marker in one save, so a file that holds a complete state satisfies the check.

#include "store/Table.h"

namespace SaveLoopState {
constexpr int kWindow = 20;

struct Layout {
    const char* table;
    const char* keyField;  // unique per row
    const char* textField; // "marker:<n>" or "<i>"
};
extern const Layout kLayouts[4];

const TableDef& DefinitionOfTable(const char* tableName);
// The generation a table holds (0 when empty); sets *error when the state is incomplete.
int Check(Cursor& table, const Layout& layout, QString* error);
// Moves the table from generation n-1 to n.
void Advance(Cursor& table, const Layout& layout, int n);
} // namespace SaveLoopState
