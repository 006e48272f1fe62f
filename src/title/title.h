#pragma once

namespace canal {

// Draws the title screen and blinks "PRESS ANY KEY" until a key is waiting; returns 0 with that
// key still unread.
int titulka();

}  // namespace canal
