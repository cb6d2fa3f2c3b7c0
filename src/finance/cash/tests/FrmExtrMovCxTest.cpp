// The cash statement TFrmExtrMovCx driven as a user drives it, offscreen against the test
// database: running balances per register and day, the filters (bound), the summaries, the OFX
// box, the marks and the verification filter, the Jasper requests, printing and exporting an
// empty result, the menu item.
#include "finance/cash/tests/CaixaTestSupport.h"
#include "finance/cash/tests/ExtratoCaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

namespace {

class FrmExtrMovCxTest : public CaixaTest
{
protected:
    void TearDown() override
    {
        delete FrmExtrMovCx.data();
        CaixaTest::TearDown();
    }

    TFrmExtrMovCx *Tela(const QDate &de, const QDate &ate, const QString &caixa = QString())
    {
        return AbreExtratoCaixa(de, ate, caixa);
    }

    // Each row as "code:acumulado".
    static QStringList Linhas(TFrmExtrMovCx *f, const char *campo = "acumulado")
    {
        QStringList linhas;
        for (f->QCxmv->First(); !f->QCxmv->Eof(); f->QCxmv->Next())
            linhas << QStringLiteral("%1:%2")
                          .arg(f->QCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger())
                          .arg(f->QCxmv->FieldByName(QString::fromLatin1(campo)).AsFloat());
        f->QCxmv->First();
        return linhas;
    }

    static QStringList Resumo(TDataSet *q, const char *codigo)
    {
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << QStringLiteral("%1:%2:%3")
                          .arg(q->FieldByName(QString::fromLatin1(codigo)).AsString(),
                               FormataValor(q->FieldByName(QStringLiteral("credito")).AsFloat()),
                               FormataValor(q->FieldByName(QStringLiteral("debito")).AsFloat()));
        return linhas;
    }
};

} // namespace

// One register: a period starting on days without movement opens with the balance at its start;
// three movements of a day over an opening of 100 run 150, 120, 125; the next day starts from
// its own opening; reversed movements and later days count nowhere.
TEST_F(FrmExtrMovCxTest, SaldoAcumuladoPorCaixaEDia)
{
    Mov(1, Loja, 100, D1);
    Mov(2, Loja, 999, D1.addDays(1), ClienteA, QDate(), false, "X");
    Mov(10, Loja, 50, D5);
    Mov(11, Loja, -30, D5);
    Mov(12, Loja, 5, D5);
    Mov(13, Loja, 10, D6);
    Mov(14, Loja, 1000, D7);
    TFrmExtrMovCx *f = Tela(QDate(2026, 5, 3), D6, QString::number(Loja));
    f->Selecionar();
    EXPECT_EQ(Linhas(f), QStringList({"10:150", "11:120", "12:125", "13:135"}));
    EXPECT_EQ(Linhas(f, "fretsaldovlsaldo"), QStringList({"10:100", "11:100", "12:100", "13:125"}));
    EXPECT_EQ(f->lbSaldoInicial->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(f->lbSaldoFinal->Caption(), QStringLiteral("135,00"));
    EXPECT_EQ(f->lbEntradas->Caption(), QStringLiteral("65,00"));
    EXPECT_EQ(f->lbSaidas->Caption(), QStringLiteral("30,00"));
    EXPECT_EQ(f->lbDiferenca->Caption(), QStringLiteral("35,00"));
    EXPECT_EQ(f->StatusMovimentos->Panels()[2].Text(), QStringLiteral("4"));
    EXPECT_EQ(f->lbUltimoFechamento->Caption(), QStringLiteral("05/05/2026 00:00"));
    EXPECT_EQ(f->QCxmv->FieldByName(QStringLiteral("cxmv_cx_des")).AsString(),
              QStringLiteral("LOJA (Cód:7601)"));
    EXPECT_FALSE(f->GroupBoxOfx->isVisibleTo(f));
}

// Without a filter beyond the registers the screen works out each day's opening from the rows it
// read (and the balance before the first day); with any other filter the server sums the days.
// Both give the same doubles on every row, over several registers and days, cents that add up
// inexactly in binary, a reversed movement and a movement of neither nature (counted nowhere).
TEST_F(FrmExtrMovCxTest, SaldosDosDiasPelasLinhasIguaisAosDoServidor)
{
    Mov(1, Loja, 100.10, D1);
    Mov(2, Banco, 1000.20, D1);
    Mov(10, Loja, 0.10, D5);
    Mov(11, Banco, -0.20, D5);
    Mov(12, Loja, 0.20, D5);
    Mov(13, Loja, 999, D5, ClienteA, QDate(), false, "X");
    Mov(14, Banco, 0.30, D6);
    Mov(15, Loja, -0.70, D6);
    Mov(16, Loja, 12.34, D6);
    Mov(17, Loja, 5, D7);
    ExecutaSQL(QStringLiteral("update cxmv set cxmvtipo = 'T' where cxmvcod = 12"));
    TFrmExtrMovCx *f = Tela(D5, D7, QStringLiteral("VÁRIOS"));
    f->EditCxDes->SetText(QStringLiteral("%1,%2").arg(Loja).arg(Banco));
    const auto linhas = [f] {
        QStringList l;
        for (f->QCxmv->First(); !f->QCxmv->Eof(); f->QCxmv->Next()) {
            QString linha = f->QCxmv->FieldByName(QStringLiteral("cxmvcod")).AsString();
            for (const char *campo : {"fretsaldodt", "fretsaldovlsaldo", "acumulado", "t_acumulado",
                                      "t_entrada", "t_saida"}) {
                const TField &c = f->QCxmv->FieldByName(QString::fromLatin1(campo));
                linha += u' ' + (c.IsNull()                ? QStringLiteral("null")
                                 : c.DataType() == ftFloat ? QString::number(c.AsFloat(), 'g', 17)
                                                           : c.AsString());
            }
            l << linha;
        }
        return l;
    };
    f->Selecionar();
    const QStringList pelasLinhas = linhas();
    ASSERT_EQ(pelasLinhas.size(), 7);
    EXPECT_TRUE(pelasLinhas[0].startsWith(QStringLiteral("10 ")));
    // A value range that every movement passes: the server's day sums.
    f->Edit1->SetText(QStringLiteral("0"));
    f->Edit3->SetText(QStringLiteral("100000"));
    f->Selecionar();
    EXPECT_EQ(linhas(), pelasLinhas);
    EXPECT_EQ(Linhas(f, "fretsaldovlsaldo"),
              QStringList({"10:100.1", "11:1000.2", "12:100.1", "14:1000", "15:100.2", "16:100.2",
                           "17:111.84"}));
}

// The rows' texts are those of the cash view (sd.vw_cxmv_dados) for the same movements: the
// register, the account and its group, the cost centre, the collection type, the party (the
// movement's own, else the document's debtor), the document's number and instalment (never
// through the document for half of a transfer), the employee, the movement type and the nature;
// the observation with its control characters turned into blanks.
TEST_F(FrmExtrMovCxTest, TextosDasLinhasIguaisAosDaVisao)
{
    CriaTiposTransferencia();
    ExecutaSQL(QStringLiteral("update tc set tctdoc = 'BOL' where tccod = 8602"));
    ExecutaSQL(QStringLiteral(
        "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docnum, doc_notafiscal, "
        "docparc, docdevparcod) values (7711, 5001, 'CRC', 'BA', 30, 'D1', 'NF711', '2', 5602) "
        "on conflict do nothing"));
    Mov(20, Loja, 50, D5);
    Mov(21, Loja, -30, D5, ClienteA, QDate(), false, "B", 8602);
    Mov(22, Loja, 30, D5);
    Mov(23, Loja, 40, D5);
    Mov(24, Banco, 70, D5);
    ExecutaSQL(QStringLiteral("update cxmv set cxmvparcod = null, cxmvdoccod = 7711, "
                              "cxmvfunparcod = 5601, cxmvobs = 'LINHA' || chr(10) || 'DOIS' || "
                              "chr(9) where cxmvcod = 22"));
    ExecutaSQL(QStringLiteral("update cxmv set cxmvdoccod = 7711, cxmvtcxmvcod = 9602, "
                              "cxmv_conta_id = null, cxmv_cc_id = null, cxmvtccod = null where "
                              "cxmvcod = 23"));
    TFrmExtrMovCx *f = Tela(D5, D5, QStringLiteral("VÁRIOS"));
    f->EditCxDes->SetText(QStringLiteral("%1,%2").arg(Loja).arg(Banco));
    f->Selecionar();
    TQuery visao(&dbvux());
    visao.SQL().SetText(QStringLiteral(
        "select id, cast(caixa || ' (Cód:' || caixa_id || ')' as varchar(80)) as caixa_codigo, "
        "caixa, conta, grupoconta, cc, tipocobranca, parceiro_id, parceiro, numdocumento, parc, "
        "funcionario, left(tipo_movimento, 30) as historico, natureza from sd.vw_cxmv_dados "
        "where dtconc = :0 order by dtconc, id"));
    visao.Params()[0].SetAsDate(D5);
    visao.Open();
    ASSERT_EQ(visao.RecordCount(), 5);
    ASSERT_EQ(f->QCxmv->RecordCount(), 5);
    const std::pair<const char *, const char *> colunas[] = {{"cxmv_cx_des", "caixa_codigo"},
                                                             {"cxmv_cx_nome", "caixa"},
                                                             {"conta_descricao", "conta"},
                                                             {"cxmv_grupoconta_des", "grupoconta"},
                                                             {"cc_descricao", "cc"},
                                                             {"tctdoc", "tipocobranca"},
                                                             {"cxmv_par_cod", "parceiro_id"},
                                                             {"cxmv_par_des", "parceiro"},
                                                             {"doc_notafiscal", "numdocumento"},
                                                             {"docparc", "parc"},
                                                             {"cxmv_fun_des", "funcionario"},
                                                             {"historico", "historico"},
                                                             {"cxmv_tipo", "natureza"},
                                                             {"tipo", "natureza"}};
    int nulos = 0;
    for (visao.First(), f->QCxmv->First(); !visao.Eof(); visao.Next(), f->QCxmv->Next()) {
        const int codigo = visao.FieldByName(QStringLiteral("id")).AsInteger();
        ASSERT_EQ(f->QCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger(), codigo);
        for (const auto &[tela, vista] : colunas) {
            const TField &a = f->QCxmv->FieldByName(QString::fromLatin1(tela));
            const TField &b = visao.FieldByName(QString::fromLatin1(vista));
            EXPECT_EQ(a.IsNull(), b.IsNull()) << codigo << " " << tela;
            EXPECT_EQ(a.AsString(), b.AsString()) << codigo << " " << tela;
            nulos += b.IsNull() ? 1 : 0;
        }
    }
    EXPECT_GT(nulos, 0); // the transfer half and the party-less movement leave texts empty
    ASSERT_TRUE(f->QCxmv->Locate(QStringLiteral("cxmvcod"), Variant(22)));
    EXPECT_EQ(f->QCxmv->FieldByName(QStringLiteral("cxmv_par_des")).AsString(),
              QStringLiteral("CLIENTE B"));
    EXPECT_EQ(f->QCxmv->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("NF711"));
    EXPECT_EQ(f->QCxmv->FieldByName(QStringLiteral("cxmvobs")).AsString(),
              QStringLiteral("LINHA DOIS "));
    ASSERT_TRUE(f->QCxmv->Locate(QStringLiteral("cxmvcod"), Variant(23)));
    EXPECT_EQ(f->QCxmv->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("D23"));
    EXPECT_TRUE(f->QCxmv->FieldByName(QStringLiteral("docparc")).IsNull());
}

// Two registers ("VÁRIOS"): each runs its own sums from its own opening; the balances are both
// registers' (the openings summed, the final one what they and the period's movements make), the
// OFX box stays hidden and the reports get the list; the register summary has one row per
// register and the account summary is not multiplied by the balances' join.
TEST_F(FrmExtrMovCxTest, VariosCaixasSomasProprias)
{
    Mov(1, Loja, 100, D1);
    Mov(2, Banco, 1000, D1);
    Mov(10, Loja, 50, D5);
    Mov(11, Banco, -200, D5);
    Mov(12, Loja, -30, D5);
    Mov(13, Banco, 20, D5);
    TFrmExtrMovCx *f = Tela(D5, D5, QStringLiteral("VÁRIOS"));
    f->EditCxDes->SetText(QStringLiteral("%1,%2").arg(Loja).arg(Banco));
    f->Selecionar();
    EXPECT_EQ(Linhas(f), QStringList({"10:150", "11:800", "12:120", "13:820"}));
    EXPECT_EQ(f->lbSaldoInicial->Caption(), QStringLiteral("1.100,00"));
    EXPECT_EQ(f->lbSaldoFinal->Caption(), QStringLiteral("940,00"));
    EXPECT_EQ(f->lbEntradas->Caption(), QStringLiteral("70,00"));
    EXPECT_EQ(f->lbSaidas->Caption(), QStringLiteral("230,00"));
    EXPECT_FALSE(f->GroupBoxOfx->isVisibleTo(f));
    EXPECT_EQ(Resumo(f->QCaixa, "cxmv_cx_cod"),
              QStringList({"7601:50,00:30,00", "7602:20,00:200,00"}));
    EXPECT_EQ(Resumo(f->QConta, "cxmv_conta_id"),
              QStringList({"8662:0,00:230,00", "8661:70,00:0,00"}));
    EXPECT_EQ(Resumo(f->QGrupoConta, "cxmv_grupoconta_cod"),
              QStringList({"8652:0,00:230,00", "8651:70,00:0,00"}));
    EXPECT_EQ(Resumo(f->QCentroCusto, "cxmv_cc_cod"), QStringList({"8671:70,00:230,00"}));
    EXPECT_TRUE(f->RelatorioExtrato(false).Parametros().contains(QStringLiteral("P_CX=7601,7602")));

    // Marking two rows counts them and sums their values.
    f->QCxmv->First();
    f->DBGridCXMVDblClick(f->DBGridCXMV);
    f->QCxmv->Next();
    f->DBGridCXMVDblClick(f->DBGridCXMV);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("2"));
    EXPECT_EQ(f->StatusMarcados->Panels()[3].Text(), QStringLiteral("250,00"));
    f->DBGridCXMVDblClick(f->DBGridCXMV);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("1"));
    EXPECT_EQ(f->StatusMarcados->Panels()[3].Text(), QStringLiteral("50,00"));
    // The first title marks every row, then clears them.
    TColumn *marca = f->DBGridCXMV->Columns().Items(0);
    f->DBGridCXMVTitleClick(marca);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("4"));
    EXPECT_EQ(f->StatusMarcados->Panels()[3].Text(), QStringLiteral("300,00"));
    f->DBGridCXMVTitleClick(marca);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(f->StatusMarcados->Panels()[3].Text(), QStringLiteral("0,00"));
}

// The four summaries summed from the movements fetched (the statement by reconciliation date)
// equal the summaries' own statements (run when the statement selects by launch date; here the
// same days), filter by filter: rows, order (descriptions as the server orders them, an empty
// one last), sums; a reversed movement never counted.
TEST_F(FrmExtrMovCxTest, ResumosDosMovimentosIguaisAosDaConsulta)
{
    Mov(1, Loja, 100, D5, ClienteA);
    Mov(2, Loja, -40, D5, ClienteB);
    Mov(3, Banco, 300, D6, ClienteA, QDate(), false, "B", 8602);
    Mov(4, Banco, -25.5, D6, ClienteB);
    Mov(5, Loja, 12.25, D7, ClienteA);
    Mov(6, Loja, 999, D7, ClienteA, QDate(), false, "X");
    ExecutaSQL(QStringLiteral(
        "update cxmv set cxmv_conta_id = null, cxmv_cc_id = null where cxmvcod = 5"));
    TFrmExtrMovCx *f = Tela(D5, D7, QStringLiteral("VÁRIOS"));
    const auto resumos = [f] {
        QStringList r;
        for (const auto &[tabela, codigo, descricao] :
             {std::tuple{static_cast<TDataSet *>(f->QConta), "cxmv_conta_id", "conta_descricao"},
              std::tuple{static_cast<TDataSet *>(f->QGrupoConta), "cxmv_grupoconta_cod",
                         "cxmv_grupoconta_des"},
              std::tuple{static_cast<TDataSet *>(f->QCentroCusto), "cxmv_cc_cod", "cxmv_cc_desc"},
              std::tuple{static_cast<TDataSet *>(f->QCaixa), "cxmv_cx_cod", "cxmv_cx_des"}}) {
            QStringList linhas;
            for (tabela->First(); !tabela->Eof(); tabela->Next())
                linhas
                    << tabela->FieldByName(QString::fromLatin1(codigo)).AsString() +
                           QLatin1Char(':') +
                           tabela->FieldByName(QString::fromLatin1(descricao)).AsString() +
                           QLatin1Char(':') +
                           FormataValor(tabela->FieldByName(QStringLiteral("credito")).AsFloat()) +
                           QLatin1Char(':') +
                           FormataValor(tabela->FieldByName(QStringLiteral("debito")).AsFloat()) +
                           QLatin1Char(':') +
                           FormataValor(tabela->FieldByName(QStringLiteral("diferenca")).AsFloat());
            r << linhas.join(QStringLiteral(", "));
        }
        return r;
    };
    struct Caso
    {
        const char *nome;
        std::function<void()> ajusta;
    };
    const Caso casos[] = {
        {"sem filtro", [] {}},
        {"parceiro", [f] { f->Editpar->SetText(QString::number(ClienteA)); }},
        {"valores",
         [f] {
             f->Edit1->SetText(QStringLiteral("20"));
             f->Edit3->SetText(QStringLiteral("200"));
         }},
        {"documento", [f] { f->EditDocnum->SetText(QStringLiteral("D%")); }},
        {"cobrança", [f] { f->EditTcCod->SetText(QStringLiteral("8602")); }},
        {"um caixa",
         [f] {
             f->EditCxCod->SetText(QString::number(Loja));
             f->EditCxDes->SetText(QString());
         }},
    };
    for (const Caso &c : casos) {
        f->EditCxCod->SetText(QStringLiteral("VÁRIOS"));
        f->EditCxDes->SetText(QStringLiteral("%1,%2").arg(Loja).arg(Banco));
        for (TEdit *e : {f->Editpar, f->Edit1, f->Edit3, f->EditDocnum, f->EditTcCod})
            e->SetText(QString());
        c.ajusta();
        f->ComboData->SetItemIndex(0);
        f->Selecionar();
        const QStringList dosMovimentos = resumos();
        f->ComboData->SetItemIndex(1);
        f->Selecionar();
        EXPECT_EQ(dosMovimentos, resumos()) << c.nome;
    }
    f->ComboData->SetItemIndex(0);
    f->EditCxCod->SetText(QStringLiteral("VÁRIOS"));
    f->EditCxDes->SetText(QStringLiteral("%1,%2").arg(Loja).arg(Banco));
    f->Selecionar();
    EXPECT_EQ(resumos(),
              QStringList({"8662:ALUGUEL:0,00:65,50:-65,50, 8661:VENDAS:400,00:0,00:400,00, "
                           "::12,25:0,00:12,25",
                           "8652:DESPESAS:0,00:65,50:-65,50, 8651:RECEITAS:400,00:0,00:400,00, "
                           "::12,25:0,00:12,25",
                           "8671:LOJA:400,00:65,50:334,50, ::12,25:0,00:12,25",
                           "7601:LOJA:112,25:40,00:72,25, 7602:BANCO X:300,00:25,50:274,50"}));
}

// The filters: a party keeps the register's full opening balance; "Dt. Lançamento" selects by
// launch but orders and balances by reconciliation date (the summaries keep the reconciliation
// date); one value bound alone filters nothing; typed text reaches the server as a value.
TEST_F(FrmExtrMovCxTest, Filtros)
{
    Mov(1, Loja, 100, D1, ClienteB);
    Mov(10, Loja, 50, D5, ClienteA);
    Mov(11, Loja, -30, D5, ClienteB);
    Mov(12, Loja, 5, D5, ClienteA, QDate(), false, "B", 8602, QStringLiteral("NF-77"));
    Mov(13, Loja, 8, D6, ClienteA, D5);
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Loja));

    struct Caso
    {
        const char *nome;
        std::function<void()> ajusta;
        QStringList esperado;
    };
    const QList<Caso> casos{
        {"parceiro", [f] { f->Editpar->SetText(QString::number(ClienteA)); }, {"10:150", "12:155"}},
        {"lançamento",
         [f] { f->ComboData->SetItemIndex(1); },
         {"10:150", "11:120", "12:125", "13:133"}},
        {"um valor só",
         [f] { f->Edit1->SetText(QStringLiteral("40")); },
         {"10:150", "11:120", "12:125"}},
        {"faixa de valor",
         [f] {
             f->Edit1->SetText(QStringLiteral("4,00"));
             f->Edit3->SetText(QStringLiteral("30"));
         },
         {"11:70", "12:75"}},
        {"padrão de documento",
         [f] { f->EditDocnum->SetText(QStringLiteral("NF-%")); },
         {"12:105"}},
        {"texto com aspas", [f] { f->EditDocnum->SetText(QStringLiteral("x' or '1'='1")); }, {}},
        {"VÁRIOS tipos de cobrança",
         [f] {
             f->EditTcCod->SetText(QStringLiteral("VÁRIOS"));
             f->EditTcDes->SetText(QStringLiteral("8602, 9999"));
         },
         {"12:105"}},
    };
    for (const Caso &c : casos) {
        for (TEdit *e : {f->Editpar, f->Edit1, f->Edit3, f->EditDocnum, f->EditTcCod, f->EditTcDes})
            e->SetText(QString());
        f->ComboData->SetItemIndex(0);
        c.ajusta();
        f->Selecionar();
        EXPECT_EQ(Linhas(f), c.esperado) << c.nome;
    }
    // With "Dt. Lançamento" the summaries still read the reconciliation day.
    for (TEdit *e : {f->EditTcCod, f->EditTcDes})
        e->SetText(QString());
    f->ComboData->SetItemIndex(1);
    f->Selecionar();
    EXPECT_EQ(Resumo(f->QCaixa, "cxmv_cx_cod"), QStringList({"7601:55,00:30,00"}));
}

// "Não Conciliados" with every row reconciled: nothing shown, count 0 and total "0,00"; the
// reconcile button follows the filter, which stays in force across a new selection.
TEST_F(FrmExtrMovCxTest, FiltroVerificados)
{
    Mov(10, Loja, 50, D5, ClienteA, QDate(), true);
    Mov(11, Loja, -30, D5, ClienteA, QDate(), true);
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Loja));
    f->Selecionar();
    f->DBGridCXMVDblClick(f->DBGridCXMV);
    f->RgVerificado->SetItemIndex(2);
    EXPECT_EQ(f->QCxmv->RecordCount(), 0);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(f->StatusMarcados->Panels()[3].Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f->lbEntradas->Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(f->ToolButton8->Caption(), QStringLiteral("&Conciliar"));
    f->RgVerificado->SetItemIndex(1);
    EXPECT_EQ(f->QCxmv->RecordCount(), 2);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("1"));
    EXPECT_EQ(f->lbSaidas->Caption(), QStringLiteral("30,00"));
    EXPECT_EQ(f->ToolButton8->Caption(), QStringLiteral("&Desconciliar"));
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null where cxmvcod = 11"));
    f->Selecionar();
    EXPECT_EQ(Linhas(f), QStringList({"10:50"}));
    f->RgVerificado->SetItemIndex(0);
    EXPECT_EQ(f->QCxmv->RecordCount(), 2);
}

// The OFX box of a bank account: per day and nature the lines' sum, what was reconciled on that
// day and the rest; the detail leaves out the balance lines.
TEST_F(FrmExtrMovCxTest, ExtratoOfxDoBanco)
{
    Mov(10, Banco, 70, D5, ClienteA, QDate(), true);
    Mov(11, Banco, 30, D5);
    ExecutaSQL(QStringLiteral(
        "insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, "
        "cxmvofxtrntype, cxmvofxtrnamt, cxmvofxchecknum, cxmvofxmemo) values "
        "(1, 5001, 7602, '2026-05-05 00:00', 'C', 70, '123', 'DEPOSITO'), "
        "(2, 5001, 7602, '2026-05-05 00:00', 'C', 30, '124', 'TED RECEBIDA'), "
        "(3, 5001, 7602, '2026-05-05 00:00', 'C', 0, '', 'SALDO TOTAL DISPONIVEL'), "
        "(4, 5001, 7601, '2026-05-05 00:00', 'C', 5, '', 'OUTRA CONTA')"));
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Banco));
    f->Selecionar();
    EXPECT_TRUE(f->GroupBoxOfx->isVisibleTo(f));
    ASSERT_EQ(f->QCxmvOfx->RecordCount(), 1);
    EXPECT_EQ(f->QCxmvOfx->FieldByName(QStringLiteral("cxmvofxtrnamt")).AsFloat(), 100);
    EXPECT_EQ(f->QCxmvOfx->FieldByName(QStringLiteral("conciliado")).AsFloat(), 70);
    EXPECT_EQ(f->QCxmvOfx->FieldByName(QStringLiteral("restante")).AsFloat(), 30);
    EXPECT_EQ(f->QCxmvOfxDet->RecordCount(), 2);
    f->resize(1200, 720);
    f->DBGridCXMVDblClick(f->DBGridCXMV);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FrmExtrMovCx.png")).isEmpty());
}

// The Jasper requests: each button and layout with the parameters in their order, empty values
// as "0", "VÁRIOS" boxes as their lists.
TEST_F(FrmExtrMovCxTest, ParametrosDosRelatorios)
{
    TFrmExtrMovCx *f = Tela(D5, D6, QString::number(Loja));
    f->EditEmpCod->SetText(QStringLiteral("VÁRIOS"));
    f->EditEmpDes->SetText(QStringLiteral("5001,5002"));
    f->EditDocnum->SetText(QStringLiteral("NF%"));
    f->Edit1->SetText(QStringLiteral("1.234,5"));
    f->EditConta->SetText(QStringLiteral("8661"));
    const QStringList comuns{"P_USU=" + QString::number(Sessao.CodigoUsuario),
                             "P_TPDT=0",
                             "P_DTDE=2026-05-05",
                             "P_DTATE=2026-05-06",
                             "P_CX=7601",
                             "P_EMPCOD=5001,5002",
                             "P_PARCOD=0",
                             "P_TCCOD=0",
                             "P_DOCNUM=NF%",
                             "P_VLRINI=1234.5000",
                             "P_VLRFIM=.0000",
                             "P_CONTACOD=8661"};
    const TRelatorioVisualizador imprimir = f->RelatorioExtrato(false);
    EXPECT_EQ(imprimir.Relatorio(), QStringLiteral("ov_extrato_caixa"));
    EXPECT_EQ(imprimir.Parametros(), comuns + QStringList({"P_CCCOD=0"}));
    const TRelatorioVisualizador resumo = f->RelatorioExtrato(true);
    EXPECT_EQ(resumo.Relatorio(), QStringLiteral("ov_extrato_caixa_resumo"));
    EXPECT_EQ(resumo.Parametros(), comuns + QStringList({"P_CCCOD=0"}));
    f->ComboLayoutImpres->SetItemIndex(1);
    for (bool botaoResumo : {false, true}) {
        const TRelatorioVisualizador layout2 = f->RelatorioExtrato(botaoResumo);
        EXPECT_EQ(layout2.Relatorio(), QStringLiteral("ov_extrato_cx_layout_II"));
        EXPECT_EQ(layout2.Parametros(), comuns + QStringList({"P_VISAO=0", "P_CCCOD=0"}));
    }
}

// Printing, summarising or exporting an empty result says so and produces nothing.
TEST_F(FrmExtrMovCxTest, ResultadoVazioNaoImprimeNemExporta)
{
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Loja));
    EsperaMensagem(QStringLiteral("não há o que ser impresso!"));
    f->ToolButton4->Click();
    EsperaMensagem(QStringLiteral("não há o que ser impresso!"));
    f->ToolButton2->Click();
    EsperaMensagem(QStringLiteral("não há o que ser exportado!"));
    f->ToolButton6->Click();
    EXPECT_EQ(dialogs.Records().size(), 3);

    // The export's rows carry the launch, the account, the party and the balances.
    Mov(10, Loja, 50, D5);
    f->SelecionarRell();
    ASSERT_EQ(f->QCxmvRell->RecordCount(), 1);
    EXPECT_EQ(f->QCxmvRell->FieldByName(QStringLiteral("conta_descricao_1")).AsString(),
              QStringLiteral("VENDAS"));
    EXPECT_EQ(f->QCxmvRell->FieldByName(QStringLiteral("acumulado")).AsFloat(), 50);
}

// "&Conciliar" on the marked rows: nothing marked, credit and debit together and a mixed
// selection are refused; the direct road stamps every marked row in one go (the marks vanish
// with the new selection); undoing needs the right (the support login has it) and refuses a
// closed day; a bank account that uses bank statements goes to the reconciliation screen.
TEST_F(FrmExtrMovCxTest, ConciliacaoDireta)
{
    Mov(10, Loja, 50, D5);
    Mov(11, Loja, -30, D5);
    Mov(12, Loja, 5, D5);
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Loja));
    f->Selecionar();
    const auto marca = [f](std::initializer_list<int> codigos) {
        for (int c : codigos) {
            ASSERT_TRUE(f->QCxmv->Locate(QStringLiteral("cxmvcod"), Variant(c)));
            f->DBGridCXMVDblClick(f->DBGridCXMV);
        }
    };
    const auto conciliados = [] {
        return RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text || ':' || "
                                              "cxmvcheckusuparcod, ',' order by cxmvcod) from "
                                              "cxmv where cxmvcheckdt is not null"))
            .AsString();
    };
    Sessao.CodigoUsuario = ClienteB;

    EsperaMensagem(QStringLiteral("Nenhum título marcado para conciliação."));
    f->ToolButton8->Click();
    marca({10, 11});
    EsperaMensagem(QStringLiteral("Marque apenas um tipo antes de conciliar via OFX."));
    f->ToolButton8->Click();
    marca({10, 12});
    f->ToolButton8->Click();
    EXPECT_EQ(conciliados(), QStringLiteral("10:5602,12:5602"));
    EXPECT_EQ(f->QuantidadeMarcados(), 0);
    EXPECT_EQ(f->StatusMarcados->Panels()[1].Text(), QStringLiteral("0"));

    marca({10, 11});
    EsperaMensagem(QStringLiteral("Separe a seleção."));
    f->ToolButton8->Click();
    marca({10, 12});
    EsperaMensagem(QStringLiteral("Usuário sem permissão para estornar conciliação."),
                   MENS_INFORMACAO);
    f->ToolButton8->Click();
    EXPECT_EQ(conciliados(), QStringLiteral("10:5602,12:5602"));

    Sessao.Login = LoginSuporte;
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7601, '2026-05-05')"));
    marca({10, 12});
    EXPECT_THROW(f->ToolButton8->Click(), Exception);
    EXPECT_EQ(conciliados(), QStringLiteral("10:5602,12:5602"));
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7601"));
    marca({10, 12});
    EsperaMensagem(QStringLiteral("Conciliação estornada."), MENS_INFORMACAO);
    f->ToolButton8->Click();
    EXPECT_EQ(conciliados(), QString());

    ExecutaSQL(QStringLiteral("update cx set cxusaofx = 'S' where cxcod = 7602"));
    Mov(20, Banco, 70, D5);
    f->EditCxCod->SetText(QString::number(Banco));
    f->Selecionar();
    marca({20});
    dialogs.AnswerForm(QStringLiteral("TFormExtOFX"), mrCancel);
    f->ToolButton8->Click();
    EXPECT_EQ(conciliados(), QString());
    EXPECT_FALSE(f->ConciliacaoOfxConfirmada());
}

// Two workstations stamping one movement: the screen waits for the other's stamp and leaves it
// (one stamp, the first one); a failure in the middle of a run (a row another workstation holds
// past the lock timeout) leaves nothing of the run stamped.
TEST_F(FrmExtrMovCxTest, ConciliacaoDiretaEmDuasEstacoes)
{
    Mov(10, Loja, 50, D5);
    Mov(12, Loja, 5, D5);
    TFrmExtrMovCx *f = Tela(D5, D5, QString::number(Loja));
    f->Selecionar();
    const auto marca = [f] {
        for (int c : {10, 12}) {
            ASSERT_TRUE(f->QCxmv->Locate(QStringLiteral("cxmvcod"), Variant(c)));
            f->DBGridCXMVDblClick(f->DBGridCXMV);
        }
    };
    const auto conciliados = [] {
        return RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text || ':' || "
                                              "cxmvcheckusuparcod, ',' order by cxmvcod) from "
                                              "cxmv where cxmvcheckdt is not null"))
            .AsString();
    };
    Sessao.CodigoUsuario = ClienteB;
    TDatabase &outra = TestDatabase::OutraEstacao();

    marca();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("update cxmv set cxmvcheckdt = now(), cxmvcheckusuparcod = 5601 "
                                 "where cxmvcod = 10 and cxmvcheckdt is null"));
    std::atomic<bool> confirmou{false};
    std::thread outraEstacao([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        confirmou = true;
        outra.Commit();
    });
    f->ToolButton8->Click();
    outraEstacao.join();
    EXPECT_TRUE(confirmou.load());
    EXPECT_EQ(conciliados(), QStringLiteral("10:5601,12:5602"));

    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null, cxmvcheckusuparcod = null"));
    f->Selecionar();
    marca();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("update cxmv set cxmvobs = 'OUTRA' where cxmvcod = 12"));
    dbvux().Execute(QStringLiteral("set lock_timeout = '300ms'"));
    EXPECT_THROW(f->ToolButton8->Click(), std::exception);
    dbvux().Execute(QStringLiteral("set lock_timeout = '5s'"));
    outra.Rollback();
    EXPECT_EQ(conciliados(), QString());
    EXPECT_FALSE(dbvux().InTransaction());
}
