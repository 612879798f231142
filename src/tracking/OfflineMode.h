#pragma once

class Shell;
struct ProgramState;

// Turns offline mode on and tells the operator what that means at the door.
void SwitchToOfflineMode(Shell& shell, ProgramState& state);
// Leaves offline mode: the next check-ins go to the server again.
void DoGoOnline(Shell& shell, ProgramState& state);
