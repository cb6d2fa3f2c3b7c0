#pragma once

// What the reports give start-up: the report request screens by form key, and the reports the
// program draws itself by report name.
void RegistrarTelasRelatorios();
void RegistrarRelatoriosPrograma();
