/*
 * Seeds a small, fixed set of sales once per database and turns query results into plain strings
 * that a test can compare cell by cell. SetUpTestSuite writes the catalogue rows first and the
 * invoices after them, because the invoices refer to products and operations by code. Tests then
 * read back through Tabela, either from their own SQL (TabelaSQL) or from a listing opened with a
 * request (Linhas), while Recusa gives the message of a request that the listing rejects. Expected
 * values in tests depend on these rows, so changing a quantity, value or date here changes their
 * totals.
 */
#pragma once

// The sales fixture of the report tests, on the receivables fixture's company, clients and
// representative: two departments with their sections and categories, three products in the
// company's stock, sales of March and May 2025 at known hours, a cancelled sale, a bonus, two
// recent sales, and a future sale half delivered (a cancelled delivery beside it).
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>

// These codes are also written as literals in the product and stock inserts below, so a changed
// constant needs the same change in the SQL text. This product has all four levels filled, from
// department to subcategory.
constexpr int ProGuarana = 7401;
// Sold although its stock is 0, and classified only down to the category: its subcategory is null.
constexpr int ProSabao = 7402;
// Has 5 units in stock but appears in no invoice below, which makes it the product without sales.
// Its category and subcategory are null.
constexpr int ProAgua = 7403;

class VendasTest : public RelatoriosTest
{
protected:
    // The base class must run first: company 7100, the clients and representative 7110 used below
    // are not inserted here.
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        // Invoice 740001 marks the whole set as present. The address, invoice and item inserts
        // have no "on conflict" clause, so running them again for another suite on the same
        // database would not be skipped row by row.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 740001")))
            return;
        // Parents come before the rows that carry their codes: departments, sections, categories,
        // subcategories, products, then stock. Stock entry dates count back from the database's
        // current date, so their age stays at 60, 40 and 90 days on the day of seeding.
        const char *const linhas[] = {
            "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('BO', "
            "'BONIFICACAO'), ('SR', 'REMESSA') on conflict do nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfusaentregafutura) "
            "values (7401, 'VENDA V', 'S', 'VE', 'N'), (7402, 'VENDA FUTURA V', 'S', 'VE', 'S'), "
            "(7403, 'ENTREGA V', 'S', 'SR', 'N'), (7404, 'BONIF V', 'S', 'BO', 'N') on conflict "
            "do nothing",
            "insert into depp (deppcod, deppdes) values (7401, 'BEBIDAS V'), (7402, 'LIMPEZA V') "
            "on conflict do nothing",
            "insert into secp (secpcod, secpdes, secpdeppcod) values (7411, 'REFRIGERANTES V', "
            "7401), (7412, 'SABOES V', 7402), (7413, 'AGUAS V', 7401) on conflict do nothing",
            "insert into cat (catcod, catdes, catsecpcod) values (7421, 'GUARANA V', 7411), "
            "(7422, 'EM PO V', 7412) on conflict do nothing",
            "insert into scat (scatcod, scatdes, scatcatcod) values (7431, 'DOIS LITROS V', "
            "7421) on conflict do nothing",
            "insert into pro (procod, prodes, prodeppcod, prosecpcod, procatcod, proscatcod, "
            "propesobruto) values (7401, 'GUARANA 2L V', 7401, 7411, 7421, 7431, 2), (7402, "
            "'SABAO PO V', 7402, 7412, 7422, null, 1), (7403, 'AGUA 500ML V', 7401, 7413, null, "
            "null, 0.5) on conflict do nothing",
            "insert into est (estempparcod, estprocod, estqtde, estdtultentr) values (7100, 7401, "
            "10, current_date - 60), (7100, 7402, 0, current_date - 40), (7100, 7403, 5, "
            "current_date - 90) on conflict do nothing",
            "insert into cliend (cliendcliparcod, cliendtipo, cliendrua, cliendnro, "
            "cliendinstituicao, cliendinvestidor) values (7101, 'E', 'RUA A', '10', "
            "'SÃO JOSÉ', 'FUNDO A'), (7102, 'E', 'RUA B', '20', 'CRECHE', null)",
        };
        // The literals hold accented text such as 'SÃO JOSÉ', which needs the UTF-8 conversion to
        // reach the database intact.
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
        // Invoices: code, operation, client, status, issued, future sale, items (product,
        // quantity, list unit price, value).
        struct I
        {
            int Pro;
            double Qt, Tab, Vl;
        };
        struct N
        {
            int Cod, Op, Cli;
            const char *Sta;
            QDateTime Emi;
            // The code of the future sale that this invoice delivers, or 0 for none, which is
            // stored as null.
            int VendaFutura;
            QList<I> Itens;
        };
        // Two sales are dated 10 and 45 days before today, so that listings over recent days find
        // them whenever the data is seeded; the others have fixed dates.
        const QDate hoje = Hoje();
        // In March 2025 the "FT" invoices with a sale operation add up to 85: 65 from 740001 and
        // 20 from 740002. The cancelled 740004 would add 30 and the bonus 740005 another 10, so a
        // wrong filter shows in the total. Of the 10 units of future sale 740008, 740009 delivers
        // 5; the 3 of 740010 are cancelled with "EX". The future sale stands before its
        // deliveries, so its row exists when they refer to it.
        const N notas[] = {
            {740001,
             7401,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 3, 5), QTime(9, 30)),
             0,
             {{ProGuarana, 10, 5, 45}, {ProSabao, 2, 10, 20}}},
            {740002,
             7401,
             ClienteBeta,
             "FT",
             QDateTime(QDate(2025, 3, 20), QTime(14, 10)),
             0,
             {{ProGuarana, 4, 5, 20}}},
            {740003,
             7401,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 5, 2), QTime(9, 5)),
             0,
             {{ProGuarana, 6, 5, 27}}},
            {740004,
             7401,
             ClienteAlfa,
             "EX",
             QDateTime(QDate(2025, 3, 10), QTime(10, 0)),
             0,
             {{ProSabao, 3, 10, 30}}},
            {740005,
             7404,
             ClienteBeta,
             "FT",
             QDateTime(QDate(2025, 3, 11), QTime(11, 0)),
             0,
             {{ProSabao, 1, 10, 10}}},
            {740006,
             7401,
             ClienteAlfa,
             "FT",
             QDateTime(hoje.addDays(-10), QTime(8, 0)),
             0,
             {{ProGuarana, 1, 5, 5}}},
            {740007,
             7401,
             ClienteBeta,
             "FT",
             QDateTime(hoje.addDays(-45), QTime(8, 0)),
             0,
             {{ProSabao, 1, 10, 10}}},
            {740008,
             7402,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 6, 1), QTime(10, 0)),
             0,
             {{ProGuarana, 10, 5, 50}}},
            {740009,
             7403,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 6, 10), QTime(10, 0)),
             740008,
             {{ProGuarana, 5, 5, 25}}},
            {740010,
             7403,
             ClienteAlfa,
             "EX",
             QDateTime(QDate(2025, 6, 11), QTime(10, 0)),
             740008,
             {{ProGuarana, 3, 5, 15}}},
        };
        for (const N &n : notas) {
            // The invoice value is the sum of its item values, so header and items agree: 45 + 20
            // = 65 for 740001.
            double total = 0;
            for (const I &i : n.Itens)
                total += i.Vl;
            // The invoice number is the code less 740000, so 740001 becomes number 1. Parameter :5
            // fills the issue, exit and registration times alike, so a listing finds the same
            // invoices whichever of the three it filters on.
            ExecutaSQL(
                QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfopnfcod, nfsta, nfdtemi, nfdtsai, nfcadhorario, nfvl, "
                               "nfrcaparcod, nfvendfutnfcod) values (:0, 7100, :1, :2, '1', "
                               ":3, :4, :5, :5, :5, :6, 7110, :7)"),
                VarArrayOf({n.Cod, n.Cli, n.Cod - 740000, n.Op, QString::fromLatin1(n.Sta), n.Emi,
                            total, n.VendaFutura ? Variant(n.VendaFutura) : Variant::Null()}));
            int seq = 0;
            // The unit price is derived from the value, so a discount shows against the list
            // price: 45 / 10 gives 4.50 where the list says 5. An item's quantity must therefore
            // not be zero. The sequence restarts at 1 for each invoice.
            for (const I &i : n.Itens)
                ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                          "nfiuvemult, nfivltabunit, nfivlunit, nfivl) values "
                                          "(:0, :1, :2, :3, 1, :4, :5, :6)"),
                           VarArrayOf({n.Cod, ++seq, i.Pro, i.Qt, i.Tab, i.Vl / i.Qt, i.Vl}));
        }
    }

    // The rows of a statement, each cell as text; numbers with two decimals.
    static QList<QStringList> Tabela(TQuery &q, const QStringList &campos)
    {
        QList<QStringList> linhas;
        // Rewinds first, so the rows are complete even if the query was already read; it is left
        // at its end.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : campos) {
                TField &f = q.FieldByName(c);
                // Types outside this list, dates among them, are given as their own AsString text.
                const bool numero = f.DataType() == ftFloat || f.DataType() == ftCurrency ||
                                    f.DataType() == ftInteger || f.DataType() == ftBCD ||
                                    f.DataType() == ftLargeint || f.DataType() == ftSmallint;
                // Null is tested before the number format, so a null number gives an empty cell
                // and not "0.00". Integers get decimals too: code 7401 reads "7401.00".
                l << (f.IsNull() ? QString()
                      : numero   ? QString::number(f.AsFloat(), 'f', 2)
                                 : f.AsString());
            }
            linhas << l;
        }
        return linhas;
    }

    static QList<QStringList> TabelaSQL(const QString &sql, const QStringList &campos)
    {
        // The query stays alive until Tabela has copied its cells into strings.
        const auto q = AbreConsultaSQL(sql);
        return Tabela(*q, campos);
    }

    // A listing's rows for a request, as Tabela gives them.
    static QList<QStringList> Linhas(const TListagemRelatorio &l, const QString &nome,
                                     const QStringList &pecas, const QStringList &campos)
    {
        const auto q = l.Abre(TParametrosRelatorio(nome, pecas));
        return Tabela(*q, campos);
    }

    // The refusal of a request, or "aceitou".
    static QString Recusa(const TListagemRelatorio &l, const QString &nome,
                          const QStringList &pecas)
    {
        // Only Exception and its descendants count as a refusal; anything else thrown leaves the
        // method and fails the test. The opened query is dropped, since only the outcome matters.
        try {
            l.Abre(TParametrosRelatorio(nome, pecas));
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("aceitou");
    }
};
