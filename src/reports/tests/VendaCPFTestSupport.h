#pragma once

// The fixture of the sales-to-individuals listings: the report company (7100, in the town
// "CIDADE CPF") selling to two individuals and a firm in February 2024, entry invoices of the
// products bought before, a work copy, an invoice out of the period, and the pages of every
// printout kept (ProjetoPlanoTest).
#include "reports/tests/ProjetoPlanoTestSupport.h"

#include "platform/print/TReportDocument.h"

constexpr int ConsumidorUm = 7711;   // CPF 98765432100
constexpr int ConsumidorDois = 7712; // CPF 12345678909
constexpr int FirmaCNPJ = 7713;
constexpr int FornecedorCPF = 7720;
constexpr int OpVendaCPF = 7701, OpCompraCPF = 7702, OpDevolucaoCPF = 7703;

class VendaCPFTest : public ProjetoPlanoTest
{
protected:
    static void SetUpTestSuite()
    {
        ProjetoPlanoTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from opnf where opnfcod = 7701")))
            return;
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (7700001, 'CIDADE CPF', "
                 "'GO')",
                 "update par set parmuncod = 7700001 where parcod = 7100",
                 "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('CO', "
                 "'COMPRA'), ('DV', 'DEVOLUCAO'), ('AJ', 'AJUSTE'), ('BO', 'BONIFICACAO') on "
                 "conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                 "values (7701, 'VENDA CPF', 'S', 'VE', 'GC', 'NF'), (7702, 'COMPRA CPF', 'E', "
                 "'CO', 'GC', 'NF'), (7703, 'DEVOLUCAO CPF', 'E', 'DV', 'GC', 'NF'), (7704, "
                 "'BONIFICACAO CPF', 'S', 'BO', 'GC', 'NF')",
                 "insert into marcas (marcascod, marcasdes) values (7701, 'MARCA CPF')",
                 "insert into pro (procod, prodes, promarcascod) select g, 'PRODUTO ' || g, 7701 "
                 "from generate_series(7701, 7706) g",
                 "insert into uve_base (uveprocod, uvetipo, uvedes, uvemult, uvedispven) select "
                 "g, 'P', 'UN', 1, 'S' from generate_series(7701, 7706) g",
                 "insert into par (parcod, pardes, parcnpjcpf) values (7711, 'CONSUMIDOR UM', "
                 "'98765432100'), (7712, 'CONSUMIDOR DOIS', '12345678909'), (7713, 'FIRMA "
                 "CNPJ', '33000167000101'), (7720, 'FORNECEDOR CPF', '61565579000104')",
                 "insert into cli (cliparcod) values (7711), (7712), (7713)",
                 "insert into car (carcod, carempparcod, carsta) values (7755, 7100, 'FT')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // Sales of February 2024 (code, number, client, loading, posted day, items).
        Nota(770101, 101, ConsumidorUm, OpVendaCPF, QDate(2024, 2, 5), 7755);
        Item(770101, 1, 7701, 3, 30, 18, 30);
        Item(770101, 2, 7702, 1, 20, 12, 20);
        Item(770101, 3, 7703, 2, 50, 12, 50);
        // debit 10,00 against credit 12,50
        Nota(770102, 102, ConsumidorDois, OpVendaCPF, QDate(2024, 2, 6));
        Item(770102, 1, 7702, 1, 100, 10, 100);
        // debit 6,00 and credit 6,00
        Nota(770103, 103, ConsumidorDois, OpVendaCPF, QDate(2024, 2, 7));
        Item(770103, 1, 7703, 2, 50, 12, 50);
        // a product without an entry; a quantity of 0 against an entry of 0.4 units
        Nota(770104, 104, ConsumidorUm, OpVendaCPF, QDate(2024, 2, 8));
        Item(770104, 1, 7704, 1, 40, 18, 40);
        Item(770104, 2, 7705, 0, 10, 18, 10);
        // a firm, a work copy of an individual and a sale out of the period: never listed here
        Nota(770105, 105, FirmaCNPJ, OpVendaCPF, QDate(2024, 2, 9));
        Item(770105, 1, 7701, 1, 10, 18, 10);
        Nota(-770106, 909, ConsumidorUm, OpVendaCPF, QDate(2024, 2, 9));
        Item(-770106, 1, 7701, 99, 990, 18, 990);
        Nota(770107, 107, ConsumidorUm, OpVendaCPF, QDate(2024, 3, 1));
        Item(770107, 1, 7701, 1, 10, 18, 10);
        // Entries: the latest of each product counts (base 100 for 10 units at 12 % on 7701,
        // an older one at 7 %); a later return and a later work copy of 7701 are not entries.
        Nota(770201, 5001, FornecedorCPF, OpCompraCPF, QDate(2023, 12, 1));
        Item(770201, 1, 7701, 10, 200, 7, 200);
        Nota(770202, 5002, FornecedorCPF, OpCompraCPF, QDate(2024, 1, 10));
        Item(770202, 1, 7701, 10, 150, 12, 100);
        Item(770202, 2, 7702, 4, 600, 10, 500);
        Item(770202, 3, 7703, 5, 125, 12, 125);
        Item(770202, 4, 7705, 0.4, 8, 12, 8);
        Nota(770203, 5003, FornecedorCPF, OpDevolucaoCPF, QDate(2024, 1, 20));
        Item(770203, 1, 7701, 1, 1, 25, 1);
        Nota(-770204, 5004, FornecedorCPF, OpCompraCPF, QDate(2024, 1, 25));
        Item(-770204, 1, 7701, 1, 1, 25, 1);
    }

    // An invoice of the report company posted and issued on that day.
    static void Nota(int cod, int numero, int parte, int op, const QDate &dia, int car = 0)
    {
        const QDateTime momento(dia, QTime(10, 0));
        ExecutaSQL(
            QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                           "nfopnfcod, nfsta, nfdtemi, nfcadhorario, nfcarcod, nfvc, "
                           "nfbcicms, nfvicms) values (:0, 7100, :1, :2, '1', :3, 'FT', "
                           ":4, :4, :5, :6, :7, :8)"),
            VarArrayOf({cod, parte, numero, op, momento, car ? Variant(car) : Variant::Null(),
                        numero * 10.0, numero * 5.0, numero * 1.0}));
    }
    // An item: product, quantity, total, ICMS rate and base.
    static void Item(int cod, int seq, int pro, double qtde, double total, double aliq, double base)
    {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl, "
                                  "nfialiqicms, nfibcicms, nfiuvecod) select :0, :1, :2, :3, :4, "
                                  ":5, :6, uvecod from uve_base where uveprocod = :2"),
                   VarArrayOf({cod, seq, pro, qtde, total, aliq, base}));
    }

    // The texts of a page (1-based) in drawing order, trimmed.
    static QStringList Textos(const TReportDocument &d, int pagina)
    {
        QStringList t;
        for (const TReportItem &i : d.Page(pagina - 1))
            if (i.kind == TReportItem::Kind::Text)
                t << i.text.trimmed();
        return t;
    }
    // The lines of a page (1-based), each line its texts (trimmed) joined by "|".
    static QStringList LinhasPagina(const TReportDocument &d, int pagina)
    {
        QStringList linhas;
        double y = -1;
        for (const TReportItem &i : d.Page(pagina - 1)) {
            if (i.kind != TReportItem::Kind::Text)
                continue;
            if (linhas.isEmpty() || qAbs(i.rect.y() - y) > 0.01)
                linhas << i.text.trimmed();
            else
                linhas.last() += u'|' + i.text.trimmed();
            y = i.rect.y();
        }
        return linhas;
    }
    // The text drawn at that anchor x (cm) on the same line as `vizinho`, on a page.
    static QString NaLinha(const TReportDocument &d, int pagina, const QString &vizinho, double x)
    {
        const TReportPage &p = d.Page(pagina - 1);
        for (const TReportItem &v : p) {
            if (v.kind != TReportItem::Kind::Text || v.text.trimmed() != vizinho)
                continue;
            for (const TReportItem &i : p)
                if (i.kind == TReportItem::Kind::Text && qAbs(i.rect.y() - v.rect.y()) < 0.01 &&
                    qAbs(i.rect.x() - x * 10) < 0.01)
                    return i.text.trimmed();
        }
        return QString();
    }
};
