#pragma once

// Registers, in the order of the subsystems, every subsystem's screens (form keys of the menu
// dispatcher), classic-menu items and the shared data modules start-up creates. The program
// calls it once before start-up; tests call it to see the menu as the program does.
void RegistraSubsistemas();
