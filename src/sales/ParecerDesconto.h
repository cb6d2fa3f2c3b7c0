#pragma once

#include <QString>

#include <vector>

// The authoriser's opinion on discount requests (descpv), as the approval screen gives it: the
// requests take the opinion ("A" or "N"), the user, the workstation's date and time and the text
// (empty when approving); then every order the requests belong to, its pv row locked, gets its
// block from the requests that remain open (unblocked, without note, when none is pending or
// denied; otherwise blocked with the "product - opinion" texts as note), the status "AA" ("MP"
// for a counter order, channel "BL") and its totals from its lines (sold total plus freight;
// attended totals from the attended quantities); the kept reservation of its products moves by
// the order's change under the stock locks. An order already deleted, loaded or billed ("EX", "MT",
// "FT") keeps status, block and totals: only the opinion is recorded. All in one transaction (the
// caller's when it holds one); any error leaves nothing written.
//
// A denial without text raises "Informe uma observação do parecer" before anything is written;
// an empty list does nothing.
void RegistraParecerDesconto(const std::vector<int> &requisicoes, bool aprovar,
                             const QString &parecer, const void *dono = nullptr);

// The request codes as a PostgreSQL array literal ("{1,2,3}"), bound as text and cast to
// integer[] by the statements.
QString ListaInteirosSQL(const std::vector<int> &codigos);
