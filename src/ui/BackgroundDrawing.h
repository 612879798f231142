#pragma once

// How the background picture fills the Track view: at its own size from the top-left corner,
// scaled to fit and centred, or stretched over the whole view.
enum class BackgroundDrawing { Natural, Center, Stretch };
