#pragma once

class QMenuBar;

// The main window's menus; each entry carries the name its owner finds and connects it by.
// The View and Help menus as designed.
void BuildDesignedMenu(QMenuBar& bar);
// The Tracker menu in front of them, and the entries added to the designed ones.
void InjectMenu(QMenuBar& bar);
