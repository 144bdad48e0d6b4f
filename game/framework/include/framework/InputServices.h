// The framework's and the texts' questions about the players' input, answered by the input manager.
#pragma once

// Fills the service hooks' player set-up, sources, vibration and cursor clipping, the console font, the
// mapped texts' control interface and the screen manager's virtual-controls tick, draw and events.
void Framework_InstallInputServices();
