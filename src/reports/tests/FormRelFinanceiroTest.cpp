// The payables and finance request screens: the parameters each sends in its order, and what a
// registered report receives from their controls (date types with and without one added, the
// value and observation patterns, the operation-type list, pickers left at their design date).
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelCPag.h"
#include "reports/FormRelFinanceiro.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QJsonArray>

#include <functional>
#include <tuple>

namespace {

// Opens each payables and finance screen by its menu key and follows a request from the controls
// to the result. One test reads the parameters straight from the blank screen, another swaps the
// reports named here for recorders and presses print, and two more let the real reports write a
// PDF and a workbook from the same table of cases. The lookup test goes under the screens, to the
// SQL behind their search boxes. The tests share rows created once for the suite, and each loop
// closes its screen before opening the next, because the opener takes the first visible one it
// finds.
const char *const kRelatoriosFinanceiros[] = {
    "ov_conta_pag_quitada",     "ov_cpag_resumo",         "ov_conta_pag_centro_custo",
    "ov_conta_pag_grupo_conta", "ov_demonstrativo_conta", "ov_demonstrativo_fluxo_caixa",
    "ov_debito_credito",        "ov_historico_titulos",   "ov_consulta_faturado_x_financeiro"};

// Adds to the shared fixture the finance rows, the opening of a screen by key and the list that
// the recording reports write to.
class FormRelFinanceiroTest : public TelasRelatoriosTest
{
protected:
    // This hides the base class's function of the same name, so the base has to be called by hand,
    // and first, before the finance rows are added. It runs once for the suite, which means the
    // tests work on the same rows.
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        CriaPagar();
        CriaFaturamento();
        CriaFluxoCaixa();
        CriaDebitoCredito();
        CriaDemonstrativo();
    }

    // Sends the nine report names to recorders. The printing tests must not call it, because they
    // need the real reports to produce a file.
    void GravaPedidos()
    {
        for (const char *nome : kRelatoriosFinanceiros)
            RegistrarRelatorioJasper(QString::fromLatin1(nome),
                                     std::make_shared<TRelatorioQueAnota>(&pedidos));
    }

    // The screen of the key, opened as the menu does.
    TFormRelBase *Abre(const QString &chave)
    {
        // AberturaTela gives back a callable, run at once. It hands over no form, so the screen
        // has to be looked for among the application's windows.
        AberturaTela(chave)();
        // The first visible request screen wins, whatever its key. A screen left open by an
        // earlier case could be returned in place of the new one, which is why each loop closes
        // its screen and processes the pending releases.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormRelBase *>(w); f && f->isVisible())
                return f;
        // Reached when the key opened no visible request screen; callers assert on it before using
        // the pointer.
        return nullptr;
    }

    // The case's screen with its filters.
    template <class TCaso> TFormRelBase *AbreCaso(const TCaso &c)
    {
        TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
        if (f) {
            // The common filters come first so that the case's own can replace them: the cash flow
            // case, for one, then puts company 7400 in the same box.
            QualquerDataEEmpresa(f);
            // Several cases leave Filtros empty, and calling an empty std::function throws.
            if (c.Filtros)
                c.Filtros(f);
        }
        // Still null if the screen did not open; no filter has been touched in that case.
        return f;
    }

    // Builds the request straight from the controls, without printing, and writes it as "P_DTQD=N
    // P_TPDT=0 ...". The order is kept, so one comparison checks names, values and sequence
    // together.
    static QString Pares(const TFormRelBase *f)
    {
        QStringList pares;
        for (const auto &[nome, valor] : f->Pedido().Pares())
            pares << nome + QLatin1Char('=') + valor;
        return pares.join(QLatin1Char(' '));
    }

    // The recorders hold this list's address and append to it; a test that counts requests has to
    // clear it between cases.
    QList<TParametrosRelatorio> pedidos;
};

// Every screen by its key, blank: its parameters in the order the report reads them.
TEST_F(FormRelFinanceiroTest, ParametrosEmOrdem)
{
    // Both date types are on their first choice here, yet the first sends 0 and the second 1,
    // because the second is sent as index plus one. Each %1 is filled with today by a single arg()
    // call later on.
    const QString comuns1 =
        QStringLiteral("P_DTQD1=N P_TPDT1=0 P_DTDE1=%1 P_DTATE1=%1 P_DTQD2=N P_TPDT2=1 "
                       "P_DTDE2=%1 P_DTATE2=%1 P_EMP=0 P_PAR=0 P_TC=0 P_FUNCBAI=0 P_CXB=0 ");
    // Kept apart from the first run because two of the screens put P_AGRUP between them, while the
    // cost centre screen joins them directly.
    const QString comuns2 = QStringLiteral(
        "P_CONTA=0 P_NF=0 P_DOCNUM=0 P_VL=0 P_OBS=0 P_CLASSIF=0 P_CLASSIFORDEM=A P_CC=0 "
        "P_NOTAINI=0 P_NOTAFIM=0");
    const struct
    {
        const char *Chave;
        const char *Titulo;
        QString Pares;
    } casos[] = {
        {"formrelcpagquitado", "Relatório de Contas a Pagar Quitado",
         comuns1 + QStringLiteral("P_AGRUP=0 ") + comuns2 +
             QStringLiteral(" P_GRUPOCLI=0 P_GRUPOCONTA=0")},
        {"formrelcpagresumo", "RELATÓRIO DE CONTAS A PAGAR RESUMO",
         QStringLiteral("P_DTQD=N P_TPDT=0 P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_SIT=0 P_FORN=0 "
                        "P_GCONTA=0 P_CONTA=0 P_APR=1")},
        {"formrelcpagcentrocusto", "Relatório de Contas a Pagar por Centro de Custo",
         comuns1 + comuns2 + QStringLiteral(" P_SITCONTA=0 P_CCRINI=0 P_CCRFIM=0")},
        {"formrelcpaggrupoconta", "Relatório de Contas a Pagar por Grupo de Contas",
         comuns1 + QStringLiteral("P_AGRUP=0 ") + comuns2 + QStringLiteral(" P_SITCONTA=0")},
        {"formreldemonstrativoconta", "Relatório Demonstrativo de Conta",
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_GRUPOCONTA=0 P_CONTA=0 P_APR=0")},
        {"formreldemfluxocaixa", "Relatório Demonstrativo de Fluxo de Caixa",
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_APR=1")},
        {"formreldebcred", "Relatório de Débito/Crédito",
         QStringLiteral("P_DTQD=N P_DTDE=2001-10-08 P_DTATE=2001-10-08 P_SUP=0 P_RCA=0 "
                        "P_CLASSIF=1")},
        {"formrelhisttitulos", "Histórico de Títulos",
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_DTQD=N P_EMP=0 P_CLI=0 P_TC=0 P_DOC=0 "
                        "P_NOSSONUM=0 P_TITULO=0 P_PARC=0")},
        {"formrelrelacaofinanceiroxfaturado", "Relatório - Faturado X Financeiro",
         QStringLiteral("P_DTQD=N P_TPDT=0 P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_FORN=0 P_GRUPOCLI=0 "
                        "P_ORDEM=1 P_OPNF=0 P_TOPNFA=S P_TOPNF='0' P_PAR=0 P_COB=0 P_PLPG=0 "
                        "P_NFSTA=0 P_NF=0 P_SERIE=0 P_ESPECIE=0")},
    };
    // Screens that preset their period show this day. The debit and credit row has no %1, so arg()
    // leaves its text unchanged and the fixed 2001-10-08 is what gets compared.
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Chave);
        TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
        ASSERT_TRUE(f);
        // The titles hold accented letters and so are read as UTF-8; the keys are plain ASCII, for
        // which Latin-1 is enough.
        EXPECT_EQ(f->Caption(), QString::fromUtf8(c.Titulo));
        EXPECT_EQ(Pares(f), c.Pares.arg(hoje));
        f->Close();
        ProcessaLiberacoes();
    }
}

// What the registered report receives after the user sets the controls.
TEST_F(FormRelFinanceiroTest, PedidosDasTelas)
{
    // Has to come before the first click, or that click would run the real report and leave
    // pedidos empty.
    GravaPedidos();
    using Ajuste = std::function<void(TFormRelBase *)>;
    // These two shorten the casts in the table. The cases hold them by reference, which works
    // because the table is used up inside this same function.
    const auto quitado = [](TFormRelBase *f) { return static_cast<TFormRelCPagQuitado *>(f); };
    const auto fat = [](TFormRelBase *f) { return static_cast<TFormRelFatXFinanceiro *>(f); };
    const struct
    {
        // Esperado lists just the pairs a case is about. Parameters left out of it are not
        // compared here; their blank values are covered by ParametrosEmOrdem.
        const char *Chave;
        Ajuste Faz;
        const char *Relatorio;
        QStringList Esperado;
    } casos[] = {
        // Date type 1 as its index (2: entry date), type 2 plus one; "10,5" left as "10.5".
        {"formrelcpagquitado",
         [&](TFormRelBase *f) {
             // The two date types reach the same number by different routes: index 2 is sent as 2,
             // and index 1 is sent as 1 + 1 = 2.
             auto *q = quitado(f);
             q->Data1.Tipo->SetItemIndex(2);
             q->Data2.Tipo->SetItemIndex(1);
             q->EditValor->SetText(QStringLiteral("10,5"));
             // The exit handler is called by hand because setting the text is not the same as
             // leaving the field. The value then travels as a pattern between percent signs,
             // %10.5%, where a blank one is sent as a plain 0.
             q->EditValor->OnExit(q->EditValor);
             q->cbClassifOrdem->SetChecked(false);
         },
         "ov_conta_pag_quitada",
         {"P_TPDT1=2", "P_TPDT2=2", "P_VL=%10.5%", "P_OBS=0", "P_CLASSIFORDEM=D"}},
        {"formrelcpagquitado",
         [&](TFormRelBase *f) {
             // The apostrophe must reach the report as typed, neither doubled nor dropped:
             // P_OBS=%pago d'água%.
             auto *q = quitado(f);
             q->EditObs->SetText(QStringLiteral("pago d'água"));
             q->EditEmp->SetText(QStringLiteral("VÁRIOS"));
             q->EditEmpDes->SetText(QStringLiteral("3,7"));
         },
         "ov_conta_pag_quitada",
         {"P_TPDT1=0", "P_TPDT2=1", "P_VL=0", "P_OBS=%pago d'água%", "P_EMP=3,7"}},
        {"formrelcpagcentrocusto",
         [](TFormRelBase *f) {
             // The account situation goes as its index, 2 staying 2, and the two ends of the cost
             // centre range go as typed.
             auto *c = static_cast<TFormRelCPagCentroCusto *>(f);
             c->rgSitConta->SetItemIndex(2);
             c->EditCCRIni->SetText(QStringLiteral("4"));
             c->EditCCRFim->SetText(QStringLiteral("9"));
         },
         "ov_conta_pag_centro_custo",
         {"P_SITCONTA=2", "P_CCRINI=4", "P_CCRFIM=9"}},
        {"formrelcpaggrupoconta",
         [](TFormRelBase *f) {
             auto *g = static_cast<TFormRelCPagGrupoConta *>(f);
             g->cbAgrup->SetItemIndex(2);
             g->rgSitConta->SetItemIndex(1);
         },
         "ov_conta_pag_grupo_conta",
         {"P_AGRUP=2", "P_SITCONTA=1"}},
        {"formrelcpagresumo",
         [](TFormRelBase *f) {
             // Three controls and two rules: date type 4 and account type 2 go as their index,
             // while the presentation adds one, so index 1 is sent as P_APR=2.
             auto *r = static_cast<TFormRelCPagResumo *>(f);
             r->Periodo.Tipo->SetItemIndex(4);
             r->cbApresentacao->SetItemIndex(1);
             r->rgTipoconta->SetItemIndex(2);
         },
         "ov_cpag_resumo",
         {"P_TPDT=4", "P_APR=2", "P_SIT=2"}},
        {"formreldemonstrativoconta",
         [](TFormRelBase *f) {
             // Here the presentation is the plain index, 1 staying 1, unlike the summary and cash
             // flow screens, which add one. The rule belongs to the screen and cannot be shared by
             // the parameter's name.
             static_cast<TFormRelDemonstrativoConta *>(f)->cbApresentacao->SetItemIndex(1);
         },
         "ov_demonstrativo_conta",
         {"P_APR=1"}},
        {"formreldemfluxocaixa",
         [](TFormRelBase *f) {
             // Index 2 is sent as P_APR=3.
             static_cast<TFormRelDemFluxoCaixa *>(f)->cbApresentacao->SetItemIndex(2);
         },
         "ov_demonstrativo_fluxo_caixa",
         {"P_APR=3"}},
        // The pickers are not preset: the design date goes as it stands.
        {"formreldebcred",
         [](TFormRelBase *f) { static_cast<TFormRelDebCred *>(f)->cbOrdem->SetItemIndex(2); },
         "ov_debito_credito",
         {"P_DTQD=N", "P_DTDE=2001-10-08", "P_DTATE=2001-10-08", "P_CLASSIF=3"}},
        {"formrelhisttitulos",
         [](TFormRelBase *f) {
             auto *h = static_cast<TFormRelHistTitulos *>(f);
             // "Any date" is sent as P_DTQD=S, against the N of the blank screen.
             h->Periodo.Qualquer->SetChecked(true);
             h->EditNumTitulo->SetText(QStringLiteral("A1"));
             h->EditParc->SetText(QStringLiteral("2"));
         },
         "ov_historico_titulos",
         {"P_DTQD=S", "P_TITULO=A1", "P_PARC=2"}},
        // Operation types: none, one, several.
        {"formrelrelacaofinanceiroxfaturado",
         [](TFormRelBase *) {},
         "ov_consulta_faturado_x_financeiro",
         {"P_TOPNFA=S", "P_TOPNF='0'"}},
        {"formrelrelacaofinanceiroxfaturado",
         [&](TFormRelBase *f) { fat(f)->EditTipoOpnfCod->SetText(QStringLiteral("VE")); },
         "ov_consulta_faturado_x_financeiro",
         {"P_TOPNFA=N", "P_TOPNF='0','VE'"}},
        {"formrelrelacaofinanceiroxfaturado",
         [&](TFormRelBase *f) {
             // With several types the quoted list replaces the default, giving 'VE','BO','TR'
             // without the '0' that leads the list for none or one. P_TOPNFA turns to N as soon as
             // there is a type. In the same case the order adds one, 2 becoming 3, while the radio
             // group's 1 stays 1.
             auto *x = fat(f);
             x->EditTipoOpnfCod->SetText(QStringLiteral("VÁRIOS"));
             x->findChild<TEdit *>(QStringLiteral("EditTipoOpnfCodDes"))
                 ->SetText(QStringLiteral("VE,BO,TR"));
             x->cbOrdem->SetItemIndex(2);
             x->RGEx->SetItemIndex(1);
         },
         "ov_consulta_faturado_x_financeiro",
         {"P_TOPNFA=N", "P_TOPNF='VE','BO','TR'", "P_ORDEM=3", "P_NFSTA=1"}},
    };
    for (const auto &c : casos) {
        // Several cases share a key, so the expected pairs are added to the trace to tell which
        // one failed.
        SCOPED_TRACE(std::string(c.Chave) + " " + c.Esperado.join(' ').toStdString());
        // Drops the previous case's request, so that the size check below counts this click alone.
        pedidos.clear();
        TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
        ASSERT_TRUE(f);
        c.Faz(f);
        f->bbImprimir->Click();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Relatorio(), QString::fromLatin1(c.Relatorio));
        for (const QString &par : c.Esperado) {
            // Split at the first "=" only: "P_TOPNF='0','VE'" is cut at position 7 into the name
            // P_TOPNF and everything after the sign as its value.
            const qsizetype igual = par.indexOf(QLatin1Char('='));
            EXPECT_EQ(pedidos[0].Bruto(par.left(igual)), par.mid(igual + 1)) << par.toStdString();
        }
        f->Close();
        ProcessaLiberacoes();
    }
    // A dialog answer still queued would mean that a dialog the test expected never appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The lookup catalogue: both kinds of every lookup run; the variants keep their base and add
// their difference (an inactive partner left out, other titles and columns, the loadings of
// invoices by their driver); the screens use them.
TEST_F(FormRelFinanceiroTest, CatalogoDeLookups)
{
    // The order matters: partner 7151 is created before the driver that points to it, the driver
    // before the loading 7161, and the loading before the invoice that receives it. Existing rows
    // are skipped, so the inserts can be repeated. The last update gives charge type 7191 the S
    // and N that its listing row shows below.
    for (const char *sql :
         {"insert into par (parcod, pardes, parfan, parsit) values (7150, 'PARCEIRO INATIVO', "
          "'INATIVO', 'I'), (7151, 'MOTORISTA REL', null, 'A') on conflict do nothing",
          "insert into mot (motparcod) values (7151) on conflict do nothing",
          "insert into car (carcod, carempparcod, carmotparcod) values (7161, 7100, 7151) on "
          "conflict do nothing",
          "update nf set nfcarcod = 7161 where nfcod = 730001",
          "update tc set tcbaidoc = 'S', tclancx = 'N' where tccod = 7191"})
        ExecutaSQL(QString::fromUtf8(sql));
    // The lookup's function writes its SQL into the last argument. Kind 1 searches by code and
    // yields a description; kind 2 lists rows by a description pattern.
    const auto consulta = [](TLookupRel lookup, int tipo) {
        QString sql;
        ConsultaLookupRel(lookup)(nullptr, tipo, sql);
        return sql;
    };
    // Joins the field names in query order, so a renamed column and a moved one both fail the
    // comparison.
    const auto colunas = [](const std::unique_ptr<TQuery> &q) {
        QStringList c;
        for (int i = 0; i < q->FieldCount(); ++i)
            c << q->Fields(i).FieldName();
        return c.join(QLatin1Char('|'));
    };
    // The loop counts from 0 up to Carregamento, so it covers the whole catalogue just as long as
    // the values are consecutive and that one stays last. A lookup added after it would go
    // untested here.
    for (int i = 0; i <= int(TLookupRel::Carregamento); ++i) {
        const auto lookup = TLookupRel(i);
        SCOPED_TRACE(i);
        // These three have text codes and get "X"; the others get the number 0. No row needs to
        // match, since the point is that the query accepts the value and runs.
        const bool textual = lookup == TLookupRel::Veiculo || lookup == TLookupRel::Estado ||
                             lookup == TLookupRel::TipoOperacao;
        EXPECT_NO_THROW(AbreConsultaSQL(consulta(lookup, 1),
                                        textual ? Variant(QStringLiteral("X")) : Variant(0)));
        EXPECT_NO_THROW(AbreConsultaSQL(consulta(lookup, 2), Variant(QStringLiteral("%"))));
    }
    const auto descricao = [&](TLookupRel lookup, const Variant &codigo) {
        return RetornaValorSQL(consulta(lookup, 1), codigo).AsString();
    };
    EXPECT_EQ(descricao(TLookupRel::Parceiro, 7150), QStringLiteral("PARCEIRO INATIVO"));
    // The inactive partner, found by the plain lookup just above, gives no row here, and that
    // comes back as an empty text. The active one below shows that the filter does not simply
    // reject everybody.
    EXPECT_EQ(descricao(TLookupRel::ParceiroAtivo, 7150), QString());
    EXPECT_EQ(descricao(TLookupRel::ParceiroAtivo, 7101), QStringLiteral("CLIENTE ALFA"));
    // The loading has no description of its own: 7161 leads to driver 7151, whose partner name is
    // the text shown.
    EXPECT_EQ(descricao(TLookupRel::Carregamento, 7161), QStringLiteral("MOTORISTA REL"));
    const struct
    {
        // An empty Linha stands for no row at all, because even a row of three blank cells would
        // be joined as "||". The "PARCEIRO%" filter relies on this: the partner it is meant for is
        // inactive and must not be listed.
        TLookupRel Lookup;
        const char *Filtro;
        const char *Colunas;
        const char *Linha; // the first row, cells joined by "|"
    } listagens[] = {
        {TLookupRel::ParceiroAtivo, "PARCEIRO%", "Código|Descrição|Fantasia", ""},
        {TLookupRel::ParceiroHistorico, "PARCEIRO INATIVO", "Codigo|cliente|Fantasia",
         "7150|PARCEIRO INATIVO|INATIVO"},
        {TLookupRel::FornecedorCNPJ, "%", "Código|Descrição|CNPJ", ""},
        {TLookupRel::TipoCobrancaBaixa, "DUPLICATA REL",
         "Código|Descrição|BAIXA AUTOMATICA|LANC NO CAIXA", "7191|DUPLICATA REL|S|N"},
        {TLookupRel::Carregamento, "MOTORISTA%", "Código|Descrição", "7161|MOTORISTA REL"},
    };
    for (const auto &l : listagens) {
        SCOPED_TRACE(l.Colunas);
        const auto q = AbreConsultaSQL(consulta(l.Lookup, 2), Variant(QString::fromUtf8(l.Filtro)));
        EXPECT_EQ(colunas(q).toStdString(), l.Colunas);
        QStringList linha;
        // Cells are read only when there is a current row; otherwise the list stays empty and
        // matches an empty Linha. Values are trimmed, so padding does not count.
        if (!q->Eof())
            for (int i = 0; i < q->FieldCount(); ++i)
                linha << q->Fields(i).AsString().trimmed();
        EXPECT_EQ(linha.join(QLatin1Char('|')).toStdString(), l.Linha);
    }
    // On the billed-versus-financial screen: the partner and the loading found by their codes
    // (the loading's driver as its description); the loading is not sent.
    TFormRelBase *f = Abre(QStringLiteral("formrelrelacaofinanceiroxfaturado"));
    ASSERT_TRUE(f);
    for (const auto &[edit, codigo, texto] : {std::tuple{"Editpar", "7101", "CLIENTE ALFA"},
                                              std::tuple{"EditCarCod", "7161", "MOTORISTA REL"}}) {
        SCOPED_TRACE(edit);
        // The lookup object is a child of its edit box, and is therefore searched for from the
        // edit and not from the form.
        auto *e = f->findChild<TEdit *>(QString::fromLatin1(edit));
        e->SetText(QString::fromLatin1(codigo));
        // Runs the search by code. The description then has to appear in the box that has the same
        // name plus "Des".
        EXPECT_TRUE(e->findChild<TCriadorLookup *>()->Executar(e));
        EXPECT_EQ(f->findChild<TEdit *>(QString::fromLatin1(edit) + QStringLiteral("Des"))->Text(),
                  QString::fromLatin1(texto));
    }
    // The loading was typed and found, yet its code must not turn up anywhere in the parameters. A
    // date cannot match by chance, as its digits are broken by hyphens after the year.
    EXPECT_FALSE(Pares(f).contains(QStringLiteral("7161")));
    f->Close();
    ProcessaLiberacoes();
}

// A screen asked as a user would, with filters that find the fixtures' rows; what its PDF
// and its workbook must hold.
struct TCasoImpressao
{
    // Besides opening the screen, the key names the images saved by the PDF test.
    const char *Chave;
    const char *Titulo;
    // May be left empty. When set, it runs after the common date and company filters and can
    // override them.
    std::function<void(TFormRelBase *)> Filtros;
    // Lines of the PDF's text (blanks squeezed) holding these fragments: rows, subtotals, total.
    QStringList Pdf;
    // Rows of the workbook, cells joined by "|"; the first is the heading.
    QStringList Planilha;
};

// One table feeds both the PDF and the workbook test, so a changed fixture row has to be corrected
// in the two lists of the same case.
QList<TCasoImpressao> CasosImpressao(const QDate &hoje)
{
    // The returned lambda copies the name and the text, because it is called long after this
    // helper and its arguments are gone. The box is found by name, so the cases need no cast.
    const auto editar = [](const char *nome, const QString &texto) {
        return [nome, texto](TFormRelBase *f) {
            f->findChild<TEdit *>(QString::fromLatin1(nome))->SetText(texto);
        };
    };
    const QString dia = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // The payables' columns up to the partner, the account and its centre.
    const QString pago = dia + "|" + dia + "|" + dia + "|" + dia;
    // An open title has no payment or settlement day. The two trailing bars keep those cells
    // empty, so that the document still falls in the fifth column.
    const QString aberto = dia + "|" + dia + "||";
    // The payables cases rest on three titles: P1 of 100 and P2 of 50, both paid, and P3 of 30,
    // still open. Paid titles therefore total 150 and all of them 180. P1 splits 60/40 between
    // LOJA and DEPOSITO, P3 splits 18/12, and P2 goes whole to LOJA. That gives 40 + 12 = 52 for
    // one centre and 60 + 18 + 50 = 128 for the other, again 180. A split title takes two rows,
    // hence five records.
    return {
        {"formrelcpagquitado",
         "Contas a Pagar Quitadas",
         {},
         {"P1 901 FORNECEDOR REL ALUGUEL REL LOJA 100,00 100,00 aluguel",
          "P2 902 FORNECEDOR REL ALUGUEL REL LOJA 50,00 50,00 pago d'água",
          "Total geral (2 registros) 150,00 150,00"},
         {"Emissão|Vencimento|Pagamento|Baixa|Documento|NF|Parceiro|Conta|C.Custo|Cobrança|Valor|"
          "Valor Pago|Observação",
          pago + "|P1|901|FORNECEDOR REL|ALUGUEL REL|LOJA||100|100|aluguel",
          pago + "|P2|902|FORNECEDOR REL|ALUGUEL REL|LOJA||50|50|pago d'água"}},
        {"formrelcpagresumo",
         "Contas a Pagar - Resumo",
         editar("EditForn", QStringLiteral("7130")),
         {dia + " 3 180,00", "Total geral (1 registro) 3 180,00"},
         {"Apresentação|Títulos|Valor", dia + "|3|180"}},
        {"formrelcpagcentrocusto",
         "Contas a Pagar por Centro de Custo",
         {},
         {"Centro de Custo: 7223 - DEPOSITO", "LOJA DEPOSITO 100,00 100,00 aluguel 40,00",
          "LOJA DEPOSITO 30,00 30,00 12,00", "Subtotal (2 registros) 52,00",
          "Centro de Custo: 7222 - LOJA", "LOJA LOJA 100,00 100,00 aluguel 60,00",
          "Subtotal (3 registros) 128,00", "Total geral (5 registros) 180,00"},
         {"Emissão|Vencimento|Pagamento|Baixa|Documento|NF|Parceiro|Conta|C.Custo|C.Custo "
          "Rateio|Cobrança|Valor|Valor Pago|Observação|Valor Rateio",
          pago + "|P1|901|FORNECEDOR REL|ALUGUEL REL|LOJA|DEPOSITO||100|100|aluguel|40",
          aberto + "|P3|901|FORNECEDOR REL|ALUGUEL REL|LOJA|DEPOSITO||30|30||12",
          pago + "|P1|901|FORNECEDOR REL|ALUGUEL REL|LOJA|LOJA||100|100|aluguel|60",
          aberto + "|P3|901|FORNECEDOR REL|ALUGUEL REL|LOJA|LOJA||30|30||18",
          pago + "|P2|902|FORNECEDOR REL|ALUGUEL REL|LOJA|LOJA||50|50|pago d'água|50"}},
        {"formrelcpaggrupoconta",
         "Contas a Pagar por Grupo de Contas",
         [](TFormRelBase *f) {
             // The second grouping is chosen, which is what puts the first-level cost centre
             // heading 7221 in the PDF.
             f->findChild<TComboBox *>(QStringLiteral("cbAgrup"))->SetItemIndex(1);
         },
         {"Centro Custo nv1: 7221 - ADMINISTRACAO", "Total geral (5 registros) 180,00"},
         {"Emissão|Vencimento|Pagamento|Baixa|Documento|NF|Parceiro|Conta|Grupo de "
          "Conta|C.Custo|C.Custo Rateio|Cobrança|Valor|Valor Pago|Observação|Valor Rateio",
          pago + "|P1|901|FORNECEDOR REL|ALUGUEL REL|DESPESAS REL|LOJA|LOJA||100|100|aluguel|60",
          pago +
              "|P1|901|FORNECEDOR REL|ALUGUEL REL|DESPESAS REL|LOJA|DEPOSITO||100|100|aluguel|40",
          aberto + "|P3|901|FORNECEDOR REL|ALUGUEL REL|DESPESAS REL|LOJA|LOJA||30|30||18",
          aberto + "|P3|901|FORNECEDOR REL|ALUGUEL REL|DESPESAS REL|LOJA|DEPOSITO||30|30||12",
          pago +
              "|P2|902|FORNECEDOR REL|ALUGUEL REL|DESPESAS REL|LOJA|LOJA||50|50|pago d'água|50"}},
        {"formreldemonstrativoconta",
         "Demonstrativo de Conta",
         editar("EditGC", QStringLiteral("7511")),
         {"VENDAS DEMONST GRUPO DEMONST 200,00 20,00 180,00",
          "TARIFAS DEMONST GRUPO DEMONST 0,00 35,00 -35,00", "200,00 55,00 145,00"},
         {"Conta|Descrição|Grupo|Créditos|Débitos|Saldo",
          "9.1|VENDAS DEMONST|GRUPO DEMONST|200|20|180",
          "9.2|TARIFAS DEMONST|GRUPO DEMONST|0|35|-35"}},
        {"formreldemfluxocaixa",
         "Demonstrativo de Fluxo de Caixa",
         [hoje](TFormRelBase *f) {
             // Replaces the common company with the one whose cash movements the expected rows
             // describe.
             f->findChild<TEdit *>(QStringLiteral("EditEmp"))->SetText(QStringLiteral("7400"));
             // Starting two days back gives three daily rows. The accumulated balance carries over
             // from one to the next: 100, then 100 - 30 = 70, then 70 + 50 - 20 = 100, where the
             // last day counts forecasts and not settled amounts.
             static_cast<TFormRelDemFluxoCaixa *>(f)->Periodo.De->SetDate(hoje.addDays(-2));
         },
         {"100,00 0,00 0,00 0,00 100,00 100,00", "0,00 30,00 0,00 0,00 -30,00 70,00",
          "0,00 0,00 50,00 20,00 30,00 100,00", "Total geral (3 registros)"},
         {"Período|Entradas Realizadas|Saídas Realizadas|Entradas Previstas|Saídas "
          "Previstas|Saldo|Saldo Acumulado",
          hoje.addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) + "|100|0|0|0|100|100",
          hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")) + "|0|30|0|0|-30|70",
          dia + "|0|0|50|20|30|100"}},
        {"formreldebcred",
         "Débito/Crédito dos Vendedores",
         editar("EditRCA", QStringLiteral("7110")),
         {hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")) +
          " VENDEDOR UM 0,00 0,00 0,00 25,00"},
         {"Dt.Base|Vendedor|Pedidos|Faturado|Devolvido|Saldo",
          hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")) + "|VENDEDOR UM|0|0|0|25"}},
        {"formrelhisttitulos",
         "Histórico de Títulos",
         editar("EditDoc", QStringLiteral("T2")),
         {"Documento: 730102 - T2", "730011 2 T2 NN2 CLIENTE ALFA LA ",
          "730011 2 T2 NN2 CLIENTE ALFA AN ", "730011 2 T2 NN2 CLIENTE ALFA BA "},
         {"Título|Parcela|Documento|Nosso Número|Parceiro|Cobrança|Status|Data|Usuário",
          "730011|2|T2|NN2|CLIENTE ALFA||LA|*", "730011|2|T2|NN2|CLIENTE ALFA||AN|*",
          "730011|2|T2|NN2|CLIENTE ALFA||BA|*"}},
        {"formrelrelacaofinanceiroxfaturado",
         "Faturado X Financeiro",
         {},
         {"51 1 CLIENTE ALFA VENDA REL 100,00 90,00 10,00",
          "52 1 CLIENTE BETA BONIF REL 40,00 0,00 40,00",
          "Total geral (2 registros) 140,00 90,00 50,00"},
         {"Emissão|Nota|Série|Espécie|Parceiro|Operação|Plano|Valor NF|Valor Títulos|Diferença",
          dia + "|51|1||CLIENTE ALFA|VENDA REL||100|90|10",
          dia + "|52|1||CLIENTE BETA|BONIF REL||40|0|40"}},
    };
}

// As a user: each of the nine screens by its key, "&Imprimir" in PDF; the file on the desktop
// carries the listing's title, its rows, subtotals and total. PNGs of the screens and of each
// PDF's first page.
TEST_F(FormRelFinanceiroTest, ImprimeEmPDF)
{
    // Has to outlive the loop, since each file is expected inside its folder.
    TAreaDeTrabalhoTeste desktop;
    for (const TCasoImpressao &c : CasosImpressao(Hoje())) {
        SCOPED_TRACE(c.Chave);
        TFormRelBase *f = AbreCaso(c);
        ASSERT_TRUE(f);
        // The 1 asks for a PDF, where the workbook test passes 2.
        const QString pdf = GeraNaAreaDeTrabalho(f, 1, QString::fromLatin1(c.Chave));
        ASSERT_TRUE(pdf.startsWith(desktop.Pasta())) << pdf.toStdString();
        PdfProbe::SaveArtefact(pdf, 1, QString::fromLatin1(c.Chave) + QStringLiteral("_pdf"));
        QStringList linhas;
        // Blanks are squeezed and each line gets one at both ends. A fragment such as "CLIENTE
        // ALFA LA " can then insist on a whole word even at the end of a line. Lines stay
        // separated, so a fragment cannot match across two of them.
        for (const QString &l : PdfProbe::Text(pdf).split(QLatin1Char('\n')))
            linhas << QLatin1Char(' ') + l.simplified() + QLatin1Char(' ');
        const QString texto = linhas.join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.Titulo))) << texto.toStdString();
        for (const QString &trecho : c.Pdf)
            EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n"
                                                << texto.toStdString();
        f->Close();
        ProcessaLiberacoes();
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The same requests in "Excel(XLS)": the workbook on the desktop read back, its heading and
// rows as the listing's.
TEST_F(FormRelFinanceiroTest, GeraPlanilha)
{
    TAreaDeTrabalhoTeste desktop;
    for (const TCasoImpressao &c : CasosImpressao(Hoje())) {
        SCOPED_TRACE(c.Chave);
        TFormRelBase *f = AbreCaso(c);
        ASSERT_TRUE(f);
        const QString xlsx = GeraNaAreaDeTrabalho(f, 2);
        // The folder and the extension are both checked before the file is read as a workbook.
        ASSERT_TRUE(xlsx.startsWith(desktop.Pasta()) && xlsx.endsWith(QStringLiteral(".xlsx")))
            << xlsx.toStdString();
        QStringList linhas;
        // Each row of the JSON is an array of cells, the heading row included, so it is compared
        // like any other.
        for (const QJsonValue &linha : LeXLSX(xlsx).value(QStringLiteral("rows")).toArray()) {
            QStringList celulas;
            // QJsonValue::toString gives an empty text for anything that is not a string, so
            // amounts have to come from the reader as text, "100" and not the number, to match.
            for (const QJsonValue &celula : linha.toArray())
                celulas << celula.toString();
            linhas << celulas.join(QLatin1Char('|'));
        }
        // A row ending in "*" leaves the rest of the row out (the history's times).
        ASSERT_EQ(linhas.size(), c.Planilha.size()) << linhas.join('\n').toStdString();
        // The sizes were asserted equal just before, which keeps this index valid in both lists.
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString &esperada = c.Planilha.at(i);
            // Only the mark is cut off: "...||LA|*" requires the row to start with "...||LA|", and
            // the cells after that are free to vary from run to run.
            if (esperada.endsWith(QLatin1Char('*')))
                EXPECT_TRUE(linhas.at(i).startsWith(esperada.chopped(1)))
                    << linhas.at(i).toStdString();
            else
                EXPECT_EQ(linhas.at(i).toStdString(), esperada.toStdString());
        }
        // Closed and released before the next case, so that Abre cannot pick this screen again.
        f->Close();
        ProcessaLiberacoes();
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
