// The average price screen by product and operation, driven as a user against the database.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/listings/FormL.h"
#include "core/printing/FormExportaArq.h"
#include "core/system/UtilSistema.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "reports/FiltrosPrecoMedio.h"
#include "reports/FormVenAcumulada.h"
#include "reports/FrmRelPrecMedio.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr int ProCafe = 7801;   // three sellable packagings
constexpr int ProAcucar = 7802; // one packaging, another department
constexpr int ProSal = 7803;    // its quantities sum to zero
constexpr int ProOleo = 7804;   // no sellable packaging
constexpr int FornPrincipal = 7850;
constexpr int FornAlternativo = 7851;

} // namespace

class FrmRelPrecMedioTest : public RelatoriosTest
{
protected:
    // An invoice of the fixture's company (a code below 0: a work copy, number 0).
    static void Nota(int cod, int op, int parte, const char *sta, const QDateTime &emissao)
    {
        ExecutaSQL(
            QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                           "nfopnfcod, nfsta, nfdtemi, nfdtsai, nfcadhorario) values (:0, "
                           "7100, :1, :2, :3, :4, :5, :6, :6, :6)"),
            VarArrayOf({cod, parte, cod > 0 ? cod % 1000 : 0, QString::number(cod / 1000 % 10), op,
                        QString::fromLatin1(sta), emissao}));
    }
    // Its item `seq` in the product's packaging named `embalagem` (none: the main one).
    static void Item(int cod, int seq, int pro, double qtde, double valor,
                     const char *embalagem = nullptr, const Variant &custo = Variant::Null())
    {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                  "nfiuvecod, nfiuvemult, nfivlunit, nfivl, nficustoreal) select "
                                  ":0, :1, :2, :3, uvecod, uvemult, :4, :5, :6 from uve_base "
                                  "where uveprocod = :2 and (uvedes = :7 or (:7 = '' and uvetipo "
                                  "= 'P'))"),
                   VarArrayOf({cod, seq, pro, qtde, valor / qtde, valor, custo,
                               QString::fromLatin1(embalagem ? embalagem : "")}));
    }

    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 780001")))
            return;
        const char *const linhas[] = {
            "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('BO', "
            "'BONIFICACAO') on conflict do nothing",
            "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values (7801, "
            "'VENDA PM', 'S', 'VE', 'GC'), (7802, 'BONIF PM', 'S', 'BO', 'C'), (7803, 'COMPRA PM', "
            "'E', 'CO', 'G')",
            "insert into mun (muncod, mundes, munufsigla) values (7890001, 'CIDADE SP PM', 'SP'), "
            "(7890002, 'CIDADE MG PM', 'MG')",
            "insert into marcas (marcascod, marcasdes) values (7801, 'MARCA PM')",
            "insert into depp (deppcod, deppdes) values (7801, 'MERCEARIA PM'), (7802, 'DOCES PM')",
            "insert into secp (secpcod, secpdes, secpdeppcod) values (7811, 'GRAOS PM', 7801), "
            "(7812, 'ACUCARES PM', 7802)",
            "insert into cat (catcod, catdes, catsecpcod) values (7821, 'CAFES PM', 7811), "
            "(7822, 'REFINADOS PM', 7812)",
            "insert into scat (scatcod, scatdes, scatcatcod) values (7831, 'MOIDOS PM', 7821), "
            "(7832, 'UM QUILO PM', 7822)",
            "insert into pro (procod, prodes, promarcascod, proscatcod) values (7801, 'CAFE PM', "
            "7801, 7831), (7802, 'ACUCAR PM', 7801, 7832), (7803, 'SAL PM', 7801, 7831), (7804, "
            "'OLEO PM', 7801, 7831)",
            "insert into uve_base (uveprocod, uvetipo, uvedes, uvemult, uvedispven, uvepesobruto) "
            "values (7801, 'P', 'UN', 1, 'S', 1), (7801, 'A', 'CX6', 6, 'S', 6.5), (7801, 'A', "
            "'CX12', 12, 'S', 13), (7802, 'P', 'KG', 1, 'S', null), (7803, 'P', 'KG', 1, 'S', "
            "null), (7804, 'P', 'LT', 1, 'N', null)",
            "insert into par (parcod, pardes, parmuncod) values (7850, 'FORNECEDOR P PM', "
            "7890002), (7851, 'FORNECEDOR A PM', 7890001) on conflict do nothing",
            "update cli set climuncodent = 7890001 where cliparcod = 7101",
            "update cli set climuncodent = 7890002 where cliparcod = 7102",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7100, 7850, "
            "7801, 'P'), (5001, 7850, 7801, 'P'), (7100, 7850, 7802, 'P'), (7100, 7851, 7801, "
            "'A')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
        // Invoices: code, operation, issued, items (product, quantity, value). A work copy
        // (code below 0) and an invoice of the day before the period.
        struct I
        {
            int Pro;
            double Qt, Vl;
            const char *Emb = nullptr; // the main packaging when none
        };
        struct N
        {
            int Cod, Op;
            QDateTime Emi;
            QList<I> Itens;
            int Parte = ClienteAlfa;
        };
        const N notas[] = {
            {780001,
             7801,
             QDateTime(QDate(2025, 4, 1), QTime(10, 0)),
             {{ProCafe, 10, 100}, {ProAcucar, 5, 20}}},
            {780002, 7801, QDateTime(QDate(2025, 4, 1), QTime(18, 30)), {{ProCafe, 2, 30, "CX6"}}},
            {780003,
             7802,
             QDateTime(QDate(2025, 4, 2), QTime(9, 0)),
             {{ProCafe, 1, 5}},
             ClienteBeta},
            {780004,
             7801,
             QDateTime(QDate(2025, 4, 3), QTime(9, 0)),
             {{ProSal, 2, 10}, {ProSal, -2, -10}, {ProOleo, 3, 9}}},
            {-780005, 7801, QDateTime(QDate(2025, 4, 1), QTime(11, 0)), {{ProCafe, 100, 1000}}},
            {780006, 7801, QDateTime(QDate(2025, 3, 31), QTime(23, 59)), {{ProCafe, 7, 70}}},
            {780007,
             7803,
             QDateTime(QDate(2025, 4, 2), QTime(15, 0)),
             {{ProCafe, 20, 150}},
             FornPrincipal},
        };
        for (const N &n : notas) {
            Nota(n.Cod, n.Op, n.Parte, "FT", n.Emi);
            int seq = 0;
            for (const I &i : n.Itens)
                Item(n.Cod, ++seq, i.Pro, i.Qt, i.Vl, i.Emb);
        }
    }

    void SetUp() override
    {
        RelatoriosTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        RegistrarRelatoriosPrograma();
    }
    void TearDown() override
    {
        delete FrmRelPrecMedio.data();
        delete FrmRelNFI.data();
        RelatoriosTest::TearDown();
    }

    // The screen opened from the menu, on the period of the fixture.
    TFrmRelPrecMedio *Abre(QDate de = QDate(2025, 4, 1), QDate ate = QDate(2025, 4, 3))
    {
        AberturaTela(QStringLiteral("frmrelprecmedio"))();
        TFrmRelPrecMedio *f = FrmRelPrecMedio;
        if (f) {
            f->DTP1Qui->SetDate(de);
            f->DTP2Qui->SetDate(ate);
        }
        return f;
    }

    // A row as the tests compare it: its key, quantity, value and average (two decimals; "-"
    // for none).
    static QString Linha(const QString &chave, double qtde, double valor, const Variant &media)
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(chave)
            .arg(qtde)
            .arg(valor, 0, 'f', 2)
            .arg(media.IsNull() ? QStringLiteral("-") : QString::number(media.AsFloat(), 'f', 2));
    }

    // The grid's rows, each keyed by `chave`; the average as the screen gives it.
    static QStringList LinhasGrade(TQuery &q, const std::function<QString(TQuery &)> &chave)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            r << Linha(chave(q), q.FieldByName(QStringLiteral("qtde")).AsFloat(),
                       q.FieldByName(QStringLiteral("valor")).AsFloat(),
                       q.FieldByName(QStringLiteral("media")).AsVariant());
        }
        return r;
    }

    // A statement's rows written by hand: key columns 0 and 1 (joined by `separador`), quantity,
    // value and the average's divisor.
    static QStringList LinhasSQL(const QString &sql, QChar separador)
    {
        const auto q = AbreConsultaSQL(sql);
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            const double valor = q->Fields(3).AsFloat(), base = q->Fields(4).AsFloat();
            r << Linha(q->Fields(0).AsString() + separador + q->Fields(1).AsString(),
                       q->Fields(2).AsFloat(), valor,
                       base == 0 ? Variant::Null() : Variant(valor / base));
        }
        return r;
    }

    // The grid's rows: product/operation, quantity, value, average.
    static QStringList Linhas(TFrmRelPrecMedio &f)
    {
        return LinhasGrade(*f.QRelEst, [](TQuery &q) {
            return q.FieldByName(QStringLiteral("nfipprocod")).AsString() + QLatin1Char('/') +
                   q.FieldByName(QStringLiteral("nfopnfcod")).AsString();
        });
    }

    // "&Imprimir" to a PDF on the test desktop (page 1 kept as PNG); its text.
    static QString Imprime(TFormPrecoMedioBase &f, const TAreaDeTrabalhoTeste &desktop,
                           const QString &nome)
    {
        std::unique_ptr<TDMImpressao> dm;
        if (!DMImpressao)
            dm = std::make_unique<TDMImpressao>();
        const QString pdf = desktop.Arquivo(nome + QStringLiteral(".pdf"));
        const auto anterior = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [pdf](const TReportDocument &d) { d.SaveToPdf(pdf); };
        f.tbImprimir->Click();
        TDMImpressao::MostraRelatorio = anterior;
        PdfProbe::SaveArtefact(pdf, 1, nome);
        return PdfProbe::Text(pdf);
    }

    // The screen by product and packaging, any date.
    TFrmRelNFI *AbreNFI()
    {
        AberturaTela(QStringLiteral("frmrelnfi"))();
        TFrmRelNFI *f = FrmRelNFI;
        if (f)
            f->CheckQData->SetChecked(true);
        return f;
    }

    // Its rows: product, packaging name, quantity, value, average.
    static QStringList LinhasNFI(TFrmRelNFI &f)
    {
        return LinhasGrade(*f.QRelEst, [](TQuery &q) {
            return q.FieldByName(QStringLiteral("nfipprocod")).AsString() + QLatin1Char(' ') +
                   q.FieldByName(QStringLiteral("prodes")).AsString().section(QLatin1Char(' '), -1);
        });
    }

    // By hand: the items of valid invoices of the nature, per product and packaging.
    static QStringList EsperadoNFI(const char *natureza, const QString &condicao)
    {
        const QString sql =
            QStringLiteral("select nfiprocod, uvedes, sum(nfiqtde), sum(nfivl), "
                           "sum(nfiqtde * nfiuvemult) from nf join opnf on opnfcod = nfopnfcod "
                           "join nfi on nfinfcod = nfcod join uve_base on uvecod = nfiuvecod "
                           "join par on parcod = nfparcod left join cli on cliparcod = nfparcod "
                           "left join mun mp on mp.muncod = parmuncod left join mun mc on "
                           "mc.muncod = climuncodent where nfcod > 0 and nfsta <> 'EX' and "
                           "nfiprocod between 7801 and 7804 and opnfnat = '") +
            QLatin1String(natureza) + QStringLiteral("' and ") + condicao +
            QStringLiteral(" group by 1, 2 order by 1, 2");
        return LinhasSQL(sql, QLatin1Char(' '));
    }

    // The same sums written by hand over the item table, one row per product and operation.
    static QStringList Esperado(const QString &condicao)
    {
        return LinhasSQL(QStringLiteral("select nfiprocod, nfopnfcod, sum(nfiqtde), sum(nfivl), "
                                        "sum(nfiqtde) from nf join nfi on nfinfcod = nfcod where "
                                        "nfcod > 0 and ") +
                             condicao + QStringLiteral(" group by 1, 2 order by 1, 2"),
                         QLatin1Char('/'));
    }
};

// Each filter as a user sets it, against the sums written by hand: every item once (a product
// with three sellable packagings, with and without the product filter), the issue day whole,
// work copies and products without a sellable packaging left out, an empty average where the
// quantities sum to zero.
TEST_F(FrmRelPrecMedioTest, SelecaoPorFiltro)
{
    const QString periodo =
        QStringLiteral("nfdtemi >= '2025-04-01' and nfdtemi < '2025-04-04' and nfiprocod <> 7804");
    const int cx6 = RetornaValorSQL(QStringLiteral("select uvecod from uve_base where "
                                                   "uveprocod = 7801 and uvedes = 'CX6'"))
                        .AsInteger();
    struct Caso
    {
        const char *Nome;
        std::function<void(TFrmRelPrecMedio &)> Faz;
        QString Condicao;
    };
    const QList<Caso> casos = {
        {"sem filtro", [](TFrmRelPrecMedio &) {}, periodo},
        {"um dia", [](TFrmRelPrecMedio &f) { f.DTP2Qui->SetDate(QDate(2025, 4, 1)); },
         QStringLiteral("nfdtemi::date = '2025-04-01'")},
        {"produto e embalagem",
         [cx6](TFrmRelPrecMedio &f) {
             f.Filtros->EditPro->SetText(QString::number(ProCafe));
             f.Filtros->Edit2->SetText(QString::number(cx6));
         },
         periodo + QStringLiteral(" and nfiprocod = 7801")},
        {"produto sem embalagem",
         [](TFrmRelPrecMedio &f) { f.Filtros->EditPro->SetText(QString::number(ProCafe)); },
         periodo + QStringLiteral(" and nfiprocod = 7801")},
        {"departamento",
         [](TFrmRelPrecMedio &f) { f.Filtros->EditDeppCod->SetText(QStringLiteral("7802")); },
         periodo + QStringLiteral(" and nfiprocod = 7802")},
        {"subcategoria",
         [](TFrmRelPrecMedio &f) { f.Filtros->EditSCatCod->SetText(QStringLiteral("7831")); },
         periodo + QStringLiteral(" and nfiprocod in (7801, 7803)")},
        {"fornecedor principal (em duas empresas)",
         [](TFrmRelPrecMedio &f) {
             f.Filtros->EditForCod->SetText(QString::number(FornPrincipal));
         },
         periodo + QStringLiteral(" and nfiprocod in (7801, 7802)")},
        {"principal e alternativo",
         [](TFrmRelPrecMedio &f) {
             f.Filtros->EditForCod->SetText(QString::number(FornPrincipal));
             f.Filtros->EditForAltCod->SetText(QString::number(FornAlternativo));
         },
         periodo + QStringLiteral(" and nfiprocod = 7801")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        TFrmRelPrecMedio *f = Abre();
        ASSERT_TRUE(f);
        c.Faz(*f);
        f->ToolButton1->Click();
        const QStringList esperado = Esperado(c.Condicao);
        EXPECT_FALSE(esperado.isEmpty());
        EXPECT_EQ(Linhas(*f), esperado);
        delete f;
    }
}

// The totals panel: sums of the selection, an empty average only where the quantities sum to
// zero, zeros when nothing is selected; the order, descending.
TEST_F(FrmRelPrecMedioTest, TotaisEOrdem)
{
    TFrmRelPrecMedio *f = Abre();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption().left(24), QStringLiteral("Relatório de Preço Médio"));
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_EQ(f->ComboOrdem->ItemIndex(), 0);
    f->ToolButton1->Click();
    EXPECT_EQ(Linhas(*f), (QStringList{QStringLiteral("7801/7801 12 130.00 10.83"),
                                       QStringLiteral("7801/7802 1 5.00 5.00"),
                                       QStringLiteral("7801/7803 20 150.00 7.50"),
                                       QStringLiteral("7802/7801 5 20.00 4.00"),
                                       QStringLiteral("7803/7801 0 0.00 -")}));
    EXPECT_EQ(f->Panel1->Caption(),
              QStringLiteral("Totais             Qtde: 38             Valor: 305,00             "
                             "Média: 8,03"));

    // "Média", not ascending.
    f->ComboOrdem->SetItemIndex(6);
    f->CheckBox1->SetChecked(false);
    EXPECT_TRUE(f->MontaSQL(false).Texto().endsWith(QStringLiteral(" order by media  desc")));
    f->ToolButton1->Click();
    QStringList medias;
    for (const QString &l : Linhas(*f))
        medias << l.section(QLatin1Char(' '), 3);
    EXPECT_EQ(medias,
              (QStringList{QStringLiteral("-"), QStringLiteral("10.83"), QStringLiteral("7.50"),
                           QStringLiteral("5.00"), QStringLiteral("4.00")}));

    // Only the product whose quantities sum to zero: its average and the total's are empty.
    f->Filtros->EditPro->SetText(QString::number(ProSal));
    f->ToolButton1->Click();
    EXPECT_EQ(f->Panel1->Caption(),
              QStringLiteral("Totais             Qtde: 0             Valor: 0,00             "
                             "Média: "));

    // Nothing selected: zeros, and nothing to print.
    f->DTP1Qui->SetDate(QDate(2020, 1, 1));
    f->DTP2Qui->SetDate(QDate(2020, 1, 1));
    f->ToolButton1->Click();
    EXPECT_TRUE(f->QRelEst->IsEmpty());
    EXPECT_EQ(f->Panel1->Caption(),
              QStringLiteral("Totais             Qtde: 0             Valor: 0,00             "
                             "Média: 0,00"));
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f->tbImprimir->Enabled());

    // A code that is no whole number is refused before the database sees it.
    f->Filtros->EditDeppCod->SetText(QStringLiteral("12A"));
    try {
        f->Selecionar();
        ADD_FAILURE() << "aceitou";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 12A"));
    }
}

// Answers the next listing with the row whose first columns hold `valores`; the rows it offered
// (their first columns joined by '|') go to `oferecidas`.
void EscolheNaListagem(TScriptedDialogs &dialogs, const QStringList &valores,
                       QStringList *oferecidas = nullptr)
{
    dialogs.AnswerForm(QStringLiteral("TFormL"), [valores, oferecidas](TForm &form) {
        auto &d = dynamic_cast<TFormL &>(form);
        TQuery &q = *d.QueryLoc;
        const auto linha = [&q](qsizetype colunas) {
            QStringList r;
            for (int i = 0; i < colunas; ++i)
                r << q.Fields(i).AsString();
            return r;
        };
        if (oferecidas) {
            oferecidas->clear();
            for (q.First(); !q.Eof(); q.Next())
                *oferecidas << linha(q.FieldCount()).join(QLatin1Char('|'));
        }
        for (q.First(); !q.Eof(); q.Next())
            if (linha(valores.size()) == valores) {
                d.DBGridBDblClick(d.DBGridB);
                return mrNone;
            }
        ADD_FAILURE() << "listagem sem " << valores.join(QLatin1Char('|')).toStdString();
        return mrCancel;
    });
}

// The filters' lookups as a user works them: the product's listing offers the sellable
// packagings of the products on sale in the company and fills the code, the hidden packaging and
// the description; a typed code resolves alone when the product has one sellable packaging and
// opens the listing when it has several; department and suppliers by code and by listing.
TEST_F(FrmRelPrecMedioTest, LookupsDosFiltros)
{
    DefineEmpresaSessao(EmpresaRel);
    // On sale in the company: coffee, sugar and oil (whose only packaging is not sellable); salt
    // not on sale; sugar also on sale elsewhere.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estdispven) values (7100, "
                              "7801, 'S'), (7100, 7802, 'S'), (7100, 7804, 'S'), (7100, 7803, "
                              "'N'), (5001, 7802, 'S') on conflict do nothing"));
    const auto uve = [](const char *des, int pro) {
        return RetornaValorSQL(QStringLiteral("select uvecod from uve_base where uveprocod = :0 "
                                              "and uvedes = :1"),
                               VarArrayOf({pro, QString::fromLatin1(des)}))
            .AsString();
    };
    TFrmRelPrecMedio *f = Abre();
    ASSERT_TRUE(f);
    MostraAtivo(*f);
    TFiltrosPrecoMedio &filtros = *f->Filtros;
    const auto sai = [&filtros](TEdit *edit, const QString &texto) {
        edit->SetFocus();
        TypeText(edit, texto);
        (edit == filtros.EditForAltCod ? filtros.EditPro : filtros.EditForAltCod)->SetFocus();
    };
    const auto produto = [&filtros] {
        return QStringList{filtros.EditPro->Text(), filtros.Edit2->Text(),
                           filtros.EditProDes->Text()};
    };

    QStringList oferecidas;
    EscolheNaListagem(dialogs, {QStringLiteral("7801"), uve("CX6", ProCafe)}, &oferecidas);
    filtros.bbPro->Click();
    EXPECT_EQ(produto(), (QStringList{QStringLiteral("7801"), uve("CX6", ProCafe),
                                      QStringLiteral("CAFE PM MARCA PM CX6")}));
    // Offered: every sellable packaging of coffee and sugar; not the oil (none sellable) nor the
    // salt (not on sale in the company).
    QStringList venda{
        QStringLiteral("7801|") + uve("CX12", ProCafe) + QStringLiteral("|CAFE PM MARCA PM CX12|"),
        QStringLiteral("7801|") + uve("CX6", ProCafe) + QStringLiteral("|CAFE PM MARCA PM CX6|"),
        QStringLiteral("7801|") + uve("UN", ProCafe) + QStringLiteral("|CAFE PM MARCA PM UN|"),
        QStringLiteral("7802|") + uve("KG", ProAcucar) + QStringLiteral("|ACUCAR PM MARCA PM KG|")};
    venda.sort();
    oferecidas.sort();
    EXPECT_EQ(oferecidas, venda);

    // One sellable packaging: the code alone resolves; a typed code clears what was chosen.
    filtros.EditPro->SelectAll();
    sai(filtros.EditPro, QString::number(ProAcucar));
    EXPECT_EQ(produto(), (QStringList{QStringLiteral("7802"), uve("KG", ProAcucar),
                                      QStringLiteral("ACUCAR PM MARCA PM KG")}));
    // Three: the listing, for the packaging to be chosen.
    filtros.EditPro->SelectAll();
    EscolheNaListagem(dialogs, {QStringLiteral("7801"), uve("CX12", ProCafe)});
    sai(filtros.EditPro, QString::number(ProCafe));
    EXPECT_EQ(produto(), (QStringList{QStringLiteral("7801"), uve("CX12", ProCafe),
                                      QStringLiteral("CAFE PM MARCA PM CX12")}));

    sai(filtros.EditDeppCod, QStringLiteral("7802"));
    EXPECT_EQ(filtros.EditDepPDes->Text(), QStringLiteral("DOCES PM"));
    EscolheNaListagem(dialogs, {QStringLiteral("7801")});
    filtros.bbDepP->Click();
    EXPECT_EQ(filtros.EditDeppCod->Text(), QStringLiteral("7801"));
    EXPECT_EQ(filtros.EditDepPDes->Text(), QStringLiteral("MERCEARIA PM"));

    sai(filtros.EditForCod, QString::number(FornPrincipal));
    EXPECT_EQ(filtros.EditForDes->Text(), QStringLiteral("FORNECEDOR P PM"));
    EscolheNaListagem(dialogs, {QString::number(FornAlternativo)}, &oferecidas);
    filtros.bbForAlt->Click();
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("7851|FORNECEDOR A PM")});
    EXPECT_EQ(filtros.EditForAltCod->Text(), QStringLiteral("7851"));
    EXPECT_EQ(filtros.EditForAltDes->Text(), QStringLiteral("FORNECEDOR A PM"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Imprimir" to PDF through the project (rows and totals), the screen as PNG, and "Exportar"
// read back as a workbook.
TEST_F(FrmRelPrecMedioTest, ImprimeEExporta)
{
    TAreaDeTrabalhoTeste desktop;
    TFrmRelPrecMedio *f = Abre();
    ASSERT_TRUE(f);
    f->ToolButton1->Click();
    SalvaImagem(*f, QStringLiteral("frmrelprecmedio.png"));
    const QString texto = Imprime(*f, desktop, QStringLiteral("PrecoMedio"));
    for (const char *t : {"RELATÓRIO DE PREÇO MÉDIO", "CAFE PM MARCA PM UN", "VENDA PM", "BONIF PM",
                          "130,00", "10,83", "ACUCAR PM", "Totais", "305,00", "8,03"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    f->ToolButton4->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QStringList arquivos =
        QDir(desktop.Pasta()).entryList({QStringLiteral("PreçoMedio *.xlsx")}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    const QString linhas = QString::fromUtf8(
        QJsonDocument(LeXLSX(desktop.Arquivo(arquivos[0])).value(QStringLiteral("rows")).toArray())
            .toJson(QJsonDocument::Compact));
    EXPECT_TRUE(linhas.contains(QStringLiteral("CAFE PM"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("ACUCAR PM"))) << linhas.toStdString();
}

// By product and packaging: nature, date kind or any date, the party's state (entries by the
// party's municipality, exits by the client's delivery municipality), the operations' statuses;
// one row per packaging, the average over base units.
TEST_F(FrmRelPrecMedioTest, NFIPorFiltro)
{
    struct Caso
    {
        const char *Nome;
        std::function<void(TFrmRelNFI &)> Faz;
        const char *Natureza;
        QString Condicao;
    };
    const QList<Caso> casos = {
        {"saídas de qualquer data", [](TFrmRelNFI &) {}, "S", QStringLiteral("true")},
        {"UF digitada com Todas", [](TFrmRelNFI &f) { f.EditUF->SetText(QStringLiteral("SP")); },
         "S", QStringLiteral("true")},
        {"emissão de um dia",
         [](TFrmRelNFI &f) {
             f.CheckQData->SetChecked(false);
             f.ComboData->SetItemIndex(1);
             f.Dti->SetDate(QDate(2025, 4, 1));
             f.Dtf->SetDate(QDate(2025, 4, 1));
         },
         "S", QStringLiteral("nfdtemi::date = '2025-04-01'")},
        {"saídas para SP",
         [](TFrmRelNFI &f) {
             f.ComboUF->SetItemIndex(1);
             f.EditUF->SetText(QStringLiteral("sp"));
         },
         "S", QStringLiteral("mc.munufsigla = 'SP'")},
        {"saídas fora de SP",
         [](TFrmRelNFI &f) {
             f.ComboUF->SetItemIndex(2);
             f.EditUF->SetText(QStringLiteral("SP"));
         },
         "S", QStringLiteral("mc.munufsigla <> 'SP'")},
        {"entradas de MG",
         [](TFrmRelNFI &f) {
             f.rdNatureza->SetItemIndex(0);
             f.ComboUF->SetItemIndex(1);
             f.EditUF->SetText(QStringLiteral("MG"));
         },
         "E", QStringLiteral("mp.munufsigla = 'MG'")},
        {"operações C", [](TFrmRelNFI &f) { f.ComboEspecie->SetItemIndex(5); }, "S",
         QStringLiteral("opnfsta = 'C'")},
        {"produto e embalagem",
         [](TFrmRelNFI &f) {
             f.Filtros->EditPro->SetText(QString::number(ProCafe));
             f.Filtros->Edit2->SetText(
                 RetornaValorSQL(QStringLiteral("select uvecod from uve_base where uveprocod = "
                                                "7801 and uvedes = 'CX6'"))
                     .AsString());
         },
         "S", QStringLiteral("uvedes = 'CX6'")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        TFrmRelNFI *f = AbreNFI();
        ASSERT_TRUE(f);
        c.Faz(*f);
        f->ToolButton1->Click();
        // Ordered by product: its packagings in any order.
        QStringList linhas = LinhasNFI(*f), esperado = EsperadoNFI(c.Natureza, c.Condicao);
        linhas.sort();
        esperado.sort();
        EXPECT_FALSE(esperado.isEmpty());
        EXPECT_EQ(linhas.join(QLatin1Char('\n')).toStdString(),
                  esperado.join(QLatin1Char('\n')).toStdString());
        delete f;
    }
}

// The totals: quantity in base units, the weight; "Qualquer Data" adds no date; descending
// average; the print with "DataFiltro".
TEST_F(FrmRelPrecMedioTest, NFITotaisEImpressao)
{
    TFrmRelNFI *f = AbreNFI();
    ASSERT_TRUE(f);
    f->ToolButton1->Click();
    EXPECT_FALSE(f->MontaSQL(false).Texto().contains(QStringLiteral("nfdlan")));
    // The coffee in two packagings: two rows.
    QStringList cafe = LinhasNFI(*f).filter(QRegularExpression(QStringLiteral("^7801 ")));
    cafe.sort();
    EXPECT_EQ(cafe, (QStringList{QStringLiteral("7801 CX6 2 30.00 2.50"),
                                 QStringLiteral("7801 UN 18 175.00 9.72")}));
    // 18 + 2 x 6 + 5 + 0 + 3 base units; 18 x 1 + 2 x 6,5 kg.
    EXPECT_EQ(f->Panel1->Caption(),
              QStringLiteral("Totais             Qtde: 38             Valor: 234,00             "
                             "Média: 6,16                  Peso: 31,00"));
    SalvaImagem(*f, QStringLiteral("frmrelnfi.png"));
    TAreaDeTrabalhoTeste desktop;
    const QString texto = Imprime(*f, desktop, QStringLiteral("RelNFI"));
    for (const char *t : {"RELATÓRIO DE PREÇO MÉDIO", "De Qualquer Data", "CAFE PM MARCA PM CX6",
                          "2,50", "9,72", "Totais", "234,00", "6,16", "31,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    f->ComboOrdem->SetItemIndex(4);
    f->CheckBox1->SetChecked(false);
    f->CheckQData->SetChecked(false);
    f->Dti->SetDate(QDate(2025, 4, 1));
    f->Dtf->SetDate(QDate(2025, 4, 3));
    const QString sql = f->MontaSQL(false).Texto();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" order by media  desc"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("nfdlan >= :dti"))) << sql.toStdString();
}

// The accumulated daily sales: one row per day carrying every result of the day (a day of
// orders only too), operations of status "C" nowhere, work copies never, the days whole; the
// grid shows every column; the title search finds the first 5 March.
TEST_F(FrmRelPrecMedioTest, VendaAcumuladaPorDia)
{
    DefineEmpresaSessao(EmpresaRel);
    const char *const linhas[] = {
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values (7804, "
        "'BONIF G PM', 'S', 'BO', 'G'), (7805, 'DEVOL PM', 'E', 'DC', 'G'), (7806, 'VENDA C PM', "
        "'S', 'VE', 'C')",
        "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, pvcadhorario) values "
        "(7100, 780101, 'FT', 7801, 7101, '2025-05-05 08:00'), (7100, 780102, 'AA', 7801, 7101, "
        "'2025-05-06 23:59'), (7100, 780103, 'AA', 7806, 7101, '2025-05-06 10:00')",
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
        "pviqtde, pviqtdeate, pvivlven) select 7100, pvcod, 1, 7801, uvecod, 1, q, a, p from "
        "(values (780101, 10, 8, 3), (780102, 5, 5, 2), (780103, 4, 4, 9)) as v(pvcod, q, a, p) "
        "join uve_base on uveprocod = 7801 and uvetipo = 'P'",
    };
    for (const char *l : linhas)
        ExecutaSQL(QString::fromUtf8(l));
    // Invoices: code, operation, status, issued, value, cost of the unit, quantity.
    struct N
    {
        int Cod, Op;
        const char *Sta;
        QDateTime Emi;
        double Vl, Custo, Qt;
    };
    const N notas[] = {
        {780101, 7801, "FT", QDateTime(QDate(2025, 5, 5), QTime(9, 0)), 30, 10, 2},
        {780102, 7801, "EX", QDateTime(QDate(2025, 5, 5), QTime(9, 30)), 12, 0, 1},
        {780103, 7804, "FT", QDateTime(QDate(2025, 5, 6), QTime(10, 0)), 7, 0, 1},
        {780104, 7805, "FT", QDateTime(QDate(2025, 5, 6), QTime(11, 0)), 4, 0, 1},
        {780105, 7802, "FT", QDateTime(QDate(2025, 5, 6), QTime(12, 0)), 50, 0, 1},
        {780106, 7806, "FT", QDateTime(QDate(2025, 5, 5), QTime(12, 0)), 60, 0, 1},
        {780107, 7801, "FT", QDateTime(QDate(2025, 3, 5), QTime(23, 30)), 8, 3, 1},
        {780108, 7801, "FT", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 99, 1, 1},
        {-780109, 7801, "FT", QDateTime(QDate(2025, 5, 5), QTime(10, 0)), 500, 1, 1},
    };
    for (const N &n : notas) {
        Nota(n.Cod, n.Op, ClienteAlfa, n.Sta, n.Emi);
        Item(n.Cod, 1, ProCafe, n.Qt, n.Vl, nullptr, n.Custo);
    }

    AberturaTela(QStringLiteral("formvenacumulada"))();
    TFormVenAcumulada *f = FormVenAcumulada;
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Consultar Nota Fiscal")));
    EXPECT_TRUE(f->Caption().endsWith(QStringLiteral(" - Entrada")));
    EXPECT_EQ(f->Dti->Date(), DataHoraServidor().date());
    f->Dti->SetDate(QDate(2025, 3, 1));
    f->Dtf->SetDate(QDate(2025, 5, 6));
    f->ToolButton3->Click();
    TQuery &q = *f->QueryPai;
    const QStringList colunas = {"demi",  "atendido",   "nao_faturado", "faturado",  "custo",
                                 "lucro", "bonificado", "cancelado",    "devolvido", "corte"};
    QStringList tabela;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList celulas;
        for (const QString &c : colunas) {
            const TField &campo = q.FieldByName(c);
            celulas << (campo.IsNull()               ? QStringLiteral("-")
                        : c == QLatin1String("demi") ? campo.AsString()
                                                     : QString::number(campo.AsFloat()));
        }
        tabela << celulas.join(QLatin1Char(' '));
    }
    // demi atendido nao_faturado faturado custo lucro bonificado cancelado devolvido corte
    EXPECT_EQ(tabela.join(QLatin1Char('\n')).toStdString(),
              QStringList({QStringLiteral("05/03/2025 - - 8 3 5 - - - -"),
                           // The average price fixture's sales, without costs; its bonus of 2
                           // April has an operation of status "C", its purchase is no sale.
                           QStringLiteral("31/03/2025 - - 70 - 0 - - - -"),
                           QStringLiteral("01/04/2025 - - 150 - 0 - - - -"),
                           QStringLiteral("03/04/2025 - - 9 - 0 - - - -"),
                           QStringLiteral("05/05/2025 24 - 30 20 10 - 12 - 6"),
                           QStringLiteral("06/05/2025 10 10 0 - 0 7 - 4 0")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(f->DBGrid2->Columns().Count(), 10);
    SalvaImagem(*f, QStringLiteral("formvenacumulada.png"));

    // The title search on "demi".
    q.Last();
    dialogs.AnswerInput(QStringLiteral("05/03"));
    f->DBGrid2->OnTitleClick(f->DBGrid2->Columns()[0]);
    EXPECT_EQ(q.FieldByName(QStringLiteral("demi")).AsString(), QStringLiteral("05/03/2025"));
    dialogs.AnswerInput(QStringLiteral("31/12"));
    EsperaMensagem(QStringLiteral("NF não encontrada."), MENS_INFORMACAO);
    f->DBGrid2->OnTitleClick(f->DBGrid2->Columns()[0]);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    delete f;
}
