#pragma once

// The game's screens that have no class: each is its UI file "ui/<name>.xml" with the event script beside it.
// The world map and the main menu push them by name.

// The names, in creation order; `count` receives how many.
const char* const* TemplateScreens_GetNames(int* count);

// Creates every one not yet known to the screen manager; answers how many were made.
int TemplateScreens_Register();
