#pragma once

// The order-query screens' help: the application's help file becomes the company's
// installation folder (conf.confdirinst) + "orvalek/Orvalek.hlp", so F1 opens the pages kept
// beside it; a company without an installation folder leaves the help file unset.
void DefineAjudaEmpresa();
