// The desktop font, found, loaded and shaped on a thread of its own while
// the GUI thread starts the toolkit and builds its first windows, so that
// the main frame's first text measurement finds it ready instead of
// waiting for the font configuration, the font matching and the font file.
// Thread-safety: every call on the GUI thread; the worker touches only the
// font configuration and a font map of its own until takeWarmFonts hands
// that map over.
#pragma once

namespace gui::detail {

// Starts the worker, which loads the font configuration meanwhile; before
// the toolkit reads its settings.
void startFontWarmup();
// Tells the worker the font, options and resolution the toolkit's layouts
// use; after the toolkit started, before any window measures text. Starts
// the worker if startFontWarmup did not.
void warmFonts();
// Waits for the worker and makes its font map the GUI thread's default font
// map, the one the toolkit's text layouts ask for; the main frame calls it
// before its first text measurement. Without warmFonts it only stops the
// worker.
void takeWarmFonts();

}  // namespace gui::detail
