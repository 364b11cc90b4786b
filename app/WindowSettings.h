#pragma once

#include "core/SettingsStore.h"
#include "extract/ToolProcess.h"

// The settings the window keeps, each with its default; the properties' "Column1" to "Column11"
// are declared with the property catalogue.
namespace WindowSettings
{
// "Prompt for password…" ticked.
inline constexpr Setting PasswordPrompt { "Check1", 0 };
// The splash is not shown again when this is not 0.
inline constexpr Setting HideSplash { "ShowAgain", 0 };
// The extension last typed for a folder scan; kept, never read back.
inline constexpr Setting Extension { "Extension", 0 };
// Seconds every program a run starts may take per file; 0 for no limit.
inline constexpr Setting ToolTimeout { "ToolTimeout", kDefaultTimeoutSeconds };
// Texts, empty until first kept: the folder the results were last saved in, the window's size
// and place (Qt's geometry, base64), and the widths the user gave result columns
// ("Header=pixels" joined by "|").
inline constexpr Setting SaveFolder { "SaveFolder", 0 };
inline constexpr Setting Geometry { "WindowGeometry", 0 };
inline constexpr Setting ColumnWidths { "ResultColumnWidths", 0 };
// The share of the lists' extra height that the input list gets when the window is larger than
// its first size (the results get the rest); the result columns the user hid ("|" between them).
inline constexpr Setting InputShare { "InputListShare", 0.25 };
inline constexpr Setting HiddenColumns { "HiddenResultColumns", 0 };
} // namespace WindowSettings
