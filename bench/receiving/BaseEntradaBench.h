#pragma once

// The database the entry benchmarks start from: company 5001 (entry updating on) with its
// supplier 5901, products from 20001 each with a box of 6 and 1,000 in stock at 12,50, the
// purchase kind "CO"; then the benchmark's own rows (its operation first). The session is user
// "ANA" of company 5001.

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "testsupport/TestDatabase.h"

#include <initializer_list>

inline void MontaBaseEntrada(int produtos, std::initializer_list<const char *> proprios)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    const QString ultimo = QString::number(20000 + produtos);
    for (const QString &sql :
         {QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (5001, 'EMPRESA', "
                         "'11222333000181'), (5901, 'FORNECEDOR', '44555666000259')"),
          QStringLiteral("insert into emp (empparcod) values (5001)"),
          QStringLiteral("insert into conf (confempparcod, confusaratualizentrada) values (5001, "
                         "'S')"),
          QStringLiteral("insert into forn (forparcod) values (5901)"),
          QStringLiteral("insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on "
                         "conflict do nothing"),
          QStringLiteral("insert into pro (procod, prodes) select g, 'PRODUTO ' || g from "
                         "generate_series(20001, %1) g")
              .arg(ultimo),
          QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                         "uvemult, uvedispven) select g, g, 'P', 'CAIXA', 'CX', 6, 'S' from "
                         "generate_series(20001, %1) g")
              .arg(ultimo),
          QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtdebloq, "
                         "estcustocompra, estcustoreal) select 5001, g, 1000, 0, 12.5, 12.5 from "
                         "generate_series(20001, %1) g")
              .arg(ultimo)})
        ExecutaSQL(sql);
    for (const char *sql : proprios)
        ExecutaSQL(QString::fromLatin1(sql));
    ExecutaSQL(QStringLiteral("analyze"));
    DefineEmpresaSessao(5001);
    Sessao.CodigoUsuario = 5001;
    Sessao.Login = QStringLiteral("ANA");
}
