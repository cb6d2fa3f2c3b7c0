#pragma once

// A statement read bare through libpq, the floor a screen's selection is compared with: its rows
// counted and every cell read (the characters summed, so nothing is skipped).

#include <libpq-fe.h>

#include <QtGlobal>

#include <cstdio>
#include <vector>

struct TSelecaoNua
{
    int Linhas = 0;
    qint64 Caracteres = 0;

    // Runs `sql` with its text parameters; Linhas -1 when it fails (the message on stderr).
    void Executa(PGconn *conexao, const char *sql, const std::vector<const char *> &valores)
    {
        PGresult *r = PQexecParams(conexao, sql, int(valores.size()), nullptr, valores.data(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
            PQclear(r);
            Linhas = -1;
            return;
        }
        Linhas = PQntuples(r);
        Caracteres = 0;
        const int colunas = PQnfields(r);
        for (int l = 0; l < Linhas; ++l)
            for (int c = 0; c < colunas; ++c)
                Caracteres += PQgetlength(r, l, c) + (PQgetvalue(r, l, c)[0] != 0);
        PQclear(r);
    }
};
