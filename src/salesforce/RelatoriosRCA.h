#pragma once

// The stored projects of the representative screen's report pages, drawn on the band engine
// over the page's dataset, handed in under the connection name of the page
// (TFormRCARelatorios::Imprime).
void RegistrarProjetosRCA();
