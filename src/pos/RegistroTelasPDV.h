#pragma once

// The form keys and classic-menu items of the counter cash register's screens, given to the
// menu dispatcher at start-up (after the transport screens').
void RegistrarTelasPDV();
