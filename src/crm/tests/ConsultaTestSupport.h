#pragma once

// What the customer-relations tests share: reading a selection and a hand-written statement as
// a line of values, and the session of the sales fixture's company and seller.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "testsupport/FixtureVendas.h"

#include <QStringList>

#include <memory>

// The selection opened with its bound values.
inline std::unique_ptr<TQuery> AbreSelecao(const TSQLParametrizado &sql)
{
    auto q = std::make_unique<TQuery>(&dbvux());
    q->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*q);
    q->Open();
    return q;
}

// The column's values in the rows' order, joined by blanks; the query is left on its first row.
inline QString ColunaSelecao(TQuery &q, const char *coluna)
{
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << q.FieldByName(QString::fromLatin1(coluna)).AsString();
    q.First();
    return valores.join(QLatin1Char(' '));
}

// The first column of a hand-written statement, in its order.
inline QString PrimeiraColunaSQL(const char *sql)
{
    auto q = AbreConsultaSQL(QString::fromUtf8(sql));
    QStringList valores;
    for (q->First(); !q->Eof(); q->Next())
        valores << q->Fields(0).AsString();
    return valores.join(QLatin1Char(' '));
}

// The sales fixture's first company, the support login (every right) and its seller as the user.
inline void SessaoVendedorFixture()
{
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoEmpresa = TFixtureVendas::Empresa;
    Sessao.Login = LoginSuporte;
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
}
