#pragma once

// The column pairs of the sales force's tables (RegistraParColunas), registered at start-up.
void RegistrarParesColunasForcaVendas();
