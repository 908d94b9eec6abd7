#pragma once

// The program's windows, created once at start and kept until it ends.

// Registers the compiled-in resources (the icon); safe to call more than once.
void LoadResources();

// Qt's own dialogs and texts in French (translations, dates, sizes) whatever
// the user's locale; sorting keeps following the user's locale. Needs the
// application object, and UseFrenchSystemLocale() before it; safe to call
// more than once.
void UseFrenchInterface();

// Creates the six windows in their start order: Frm_Olun (the main window,
// whose creation reads the settings and loads the film list), then
// Frm_OpenDir, Frm_About, Frm_Add, Frm_Img and Frm_Edit.
void CreateForms();

// Destroys the windows made by CreateForms and clears their instances.
void DestroyForms();
