#pragma once

// Ends the innermost modal window as if it was cancelled; false when none is open.
bool CancelActiveModalWindow();
