#pragma once

// Builds the content tools' screens (one instance each) and registers them under their screen names.
void Editors_RegisterScreens();

// One registration step per group of tools; Editors_RegisterScreens calls them in this order.
void EditorsShared_RegisterScreens();      // editors menu, popups, pickers, value selector, message console
void ContentEditors_RegisterScreens();     // stage preview users: actor type editors, key-value store editor
void EffectEditors_RegisterScreens();      // model viewer, particle effect and float curve editors
void Mods_RegisterScreens();               // mods screen, create and publish
void Diagnostics_RegisterScreens();        // automatic players, play logs, performance tests, settings, search
