#pragma once

// Rows shared by the settlement tests of finance: a company with two registers (one closed up
// to 2026-03-15), two collection types (one posting to cash), the movement types and accounts
// the settlements and reversals look up, documents straight into the tables, and the columns of
// a settlement grid.
#include "core/data/ConsultaSQL.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

namespace BaixaTeste {

constexpr int Usuario = 5401;
constexpr int CaixaLoja = 7401;  // closed up to 2026-03-15
constexpr int CaixaBanco = 7402; // never closed
constexpr int TipoLancaCaixa = 8401;
constexpr int TipoSemCaixa = 8402;

inline int Inteiro(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsInteger();
}

inline QString Texto(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsString();
}

// Once per program: the user, the registers and the collection types (company 5001).
inline void Cadastros()
{
    for (const char *sql : {
             "insert into par (parcod, pardes, parcnpjcpf) values (5401, 'CAIXA ANA', "
             "'52998224725') on conflict do nothing",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7401, 5001, 'LOJA', "
             "'A'), (7402, 5001, 'BANCO', 'A') on conflict do nothing",
             "insert into tc (tccod, tcdes, tclancx) values (8401, 'DINHEIRO', 'S'), (8402, "
             "'BONIFICACAO', 'N') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

// Before each test: no document nor movement; the movement types "BR", "BP", "EL", "TR", "EF";
// the reversal accounts; the company's anticipation-reversal account; register 7401 closed on
// 2026-03-15.
inline void Limpa()
{
    for (const char *sql :
         {"delete from cxf", "delete from cxmvs", "update doc set doccxmvcod = null",
          "delete from cxmv", "delete from cde", "delete from docs", "delete from clicred",
          "delete from rateio_conta", "delete from doc", "delete from tcxmv",
          "update conf set confcontaestornoantecip = null", "delete from conta"})
        ExecutaSQL(QString::fromLatin1(sql));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                              "(9401, 'BAIXA RECEBER', 'BR'), (9402, 'BAIXA PAGAR', 'BP'), "
                              "(9403, 'ESTORNO', 'EL'), (9404, 'TRANSFERENCIA', 'TR'), "
                              "(9405, 'EFETIVACAO', 'EF')"));
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                              "values (841, 'ESTORNO BAIXA', 'S'), (842, 'ESTORNO BAIXA', "
                              "'E'), (843, 'ESTORNO ANTECIPACAO', 'S'), (844, 'VENDAS', 'R')"));
    ExecutaSQL(QStringLiteral("update conf set confcontaestornoantecip = 843 where "
                              "confempparcod = 5001"));
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7401, '2026-03-15')"));
}

// A document straight into the tables (number "N" + code, invoice "4455", account 844, payment
// date 2026-03-20, held by register 7401), with the history rows given (a minute apart from
// 2026-03-01 08:00).
inline int Documento(const char *status, double valor, int tipoCobranca = TipoLancaCaixa,
                     const QStringList &historico = {}, const char *doctipo = "CRC")
{
    const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, docsta, docv, docnum, "
                              "doctccod, doctipo, doc_notafiscal, docdonocxcod, doc_conta_id, "
                              "docdpag) values (:0, 5001, :1, :2, :3, :4, :5, '4455', 7401, 844, "
                              "'2026-03-20 10:00')"),
               VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)), Variant(valor),
                           Variant(QStringLiteral("N%1").arg(doc)), Variant(tipoCobranca),
                           Variant(QString::fromLatin1(doctipo))}));
    int minuto = 0;
    for (const QString &s : historico)
        ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, timestamp "
                                  "'2026-03-01 08:00' + :2 * interval '1 minute', 5401)"),
                   VarArrayOf({Variant(doc), Variant(s), Variant(minuto++)}));
    return doc;
}

// The document's status, its "BA" history rows, and its movements by cxmvdoccod
// (type sigla, nature, value, value date, ":LS" when legacy), or "-".
inline QString Estado(int doc)
{
    return Texto(
        QStringLiteral("select d.docsta || ' ' || (select count(*) from docs where docsdoccod = "
                       "d.doccod and docsdocsta = 'BA') || ' ' || coalesce((select "
                       "string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
                       "m.cxmv_d_conc || coalesce(':L' || m.cxmv_legado, ''), ',' order by "
                       "m.cxmvcod) from cxmv m join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod "
                       "where m.cxmvdoccod = d.doccod), '-') from doc d where d.doccod = :0"),
        Variant(doc));
}

// The columns a settlement or reversal grid hands to TDMDoc.
inline void CamposGrade(TMemTable &grade)
{
    grade.AddField(QStringLiteral("doccod"), ftInteger);
    grade.AddField(QStringLiteral("docempparcod"), ftInteger);
    grade.AddField(QStringLiteral("docnum"), ftString, 18);
    grade.AddField(QStringLiteral("docsta"), ftString, 2);
    grade.AddField(QStringLiteral("docv"), ftFloat);
    grade.AddField(QStringLiteral("valor_pag"), ftFloat);
    grade.AddField(QStringLiteral("docdescb"), ftFloat);
    grade.AddField(QStringLiteral("docjurosb"), ftFloat);
    grade.AddField(QStringLiteral("docdpag"), ftDateTime);
    grade.AddField(QStringLiteral("doc_conta_id"), ftInteger);
    grade.AddField(QStringLiteral("doc_cc_id"), ftInteger);
    grade.AddField(QStringLiteral("doctccod"), ftInteger);
    grade.AddField(QStringLiteral("docbancod"), ftInteger);
    grade.AddField(QStringLiteral("docag"), ftString, 10);
    grade.AddField(QStringLiteral("doccc"), ftString, 10);
    grade.AddField(QStringLiteral("docobs"), ftString, 254);
    grade.AddField(QStringLiteral("doc_notafiscal"), ftString, 20);
    grade.AddField(QStringLiteral("pardes"), ftString, 40);
    grade.AddField(QStringLiteral("dtconciliacao"), ftDateTime);
    grade.Open();
}

// One row of the settlement grid for a stored document.
inline void Linha(TMemTable &grade, int doc, double valorPago, double desconto = 0,
                  double juros = 0, int tipoCobranca = TipoLancaCaixa,
                  const QDate &pagamento = QDate(2026, 3, 20))
{
    grade.Append();
    const auto define = [&grade](const char *nome, const Variant &v) {
        grade.FieldByName(QString::fromLatin1(nome)).SetValue(v);
    };
    define("doccod", Variant(doc));
    define("docempparcod", Variant(5001));
    define("docnum", Variant(QStringLiteral("N%1").arg(doc)));
    define("docsta", Variant(Texto(QStringLiteral("select docsta from doc where doccod = :0"),
                                   Variant(doc))));
    define("docv",
           Variant(Texto(QStringLiteral("select docv from doc where doccod = :0"), Variant(doc))
                       .toDouble()));
    define("valor_pag", Variant(valorPago));
    define("docdescb", Variant(desconto));
    define("docjurosb", Variant(juros));
    define("docdpag", Variant(QDateTime(pagamento, QTime(10, 0))));
    define("doc_conta_id", Variant(844));
    define("doctccod", Variant(tipoCobranca));
    define("pardes", Variant(QStringLiteral("CLIENTE")));
    define("dtconciliacao", Variant(QDateTime(pagamento, QTime(10, 0))));
    grade.Post();
}

} // namespace BaixaTeste
