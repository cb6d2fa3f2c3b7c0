/*
 * Collects the filters of a receivables summary report and hands them as named text and date
 * parameters to an external viewer. The constructor builds the widgets row by row and ties the
 * code fields to their lookups; FormShow fills in what depends on the server, the dates and the
 * collection types. A click on the print button reads the widgets through RelatorioResumo, picks
 * the output through Formato and runs the request. Many choices travel as the position of an item
 * in its radio group, so the order of those items is part of the contract with the report.
 */
#include "finance/receivables/FormRelCRecebResumo.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormTitulo.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "products/CamposCadastroProduto.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so code that keeps this pointer can
// test it before use.
QPointer<TFormRelCRecebResumo> FormRelCRecebResumo;

const QString TFormRelCRecebResumo::NomeRelatorio = QStringLiteral("ov_creceb_resumo");

namespace {

// Builds a radio group with its first item chosen, so a group starts with a selection and never at
// -1. The order of `itens` matters beyond the screen: RelatorioResumo and Formato work from the
// chosen index.
TRadioGroup *Radio(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens,
                   int colunas)
{
    auto *r = new TRadioGroup(pai);
    r->setObjectName(QString::fromLatin1(nome));
    r->SetCaption(titulo);
    r->SetColumns(colunas);
    r->Items().AddStrings(itens);
    r->SetItemIndex(0);
    return r;
}

// `marcada` is the state at opening: the three boxes for the kinds of account start ticked, the
// others unticked.
TCheckBox *Marca(QWidget *pai, const char *nome, const QString &texto, bool marcada)
{
    auto *c = new TCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(texto);
    c->SetChecked(marcada);
    return c;
}

// Leaves the date as the control creates it; FormShow gives the four pickers their starting date.
TDateTimePicker *Data(QWidget *pai, const char *nome)
{
    auto *d = new TDateTimePicker(pai);
    d->setObjectName(QString::fromLatin1(nome));
    return d;
}

TEdit *Texto(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(largura);
    return e;
}

} // namespace

// Layout comes first and lookups last, because the lookups need the edits and buttons that the
// layout code creates and stores in the members.
TFormRelCRecebResumo::TFormRelCRecebResumo(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRelCRecebResumo"));
    SetCaption(Txt("Relatório de Contas a Receber Resumo"));
    SetKeyPreview(true);
    resize(1120, 690);
    PanelTitulo = CriaPainelTitulo(this, Txt("RELATÓRIO DE CONTAS A RECEBER RESUMO [v26.08.13.1]"));
    AdicionaBarraTopo(PanelTitulo);

    auto *layout = new QVBoxLayout(Cliente());
    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    GroupBoxFiltros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    QWidget *p = GroupBoxFiltros;
    auto *g = new QGridLayout(p);
    int linha = 0;

    // Adds one period row and returns its three controls through the reference parameters. The
    // label uses `linha` as it stands and only the last statement advances it, so label and fields
    // share a grid row.
    const auto periodo = [&](const char *rotulo, TDateTimePicker *&de, const char *nomeDe,
                             TDateTimePicker *&ate, const char *nomeAte, TCheckBox *&qualquer,
                             const char *nomeQualquer) {
        CriaRotuloGrade(g, linha, QStringLiteral("Label") + QString::fromLatin1(nomeDe),
                        Txt(rotulo));
        de = Data(p, nomeDe);
        ate = Data(p, nomeAte);
        qualquer = Marca(p, nomeQualquer, QStringLiteral("Qualquer Data"), false);
        auto *h = new QHBoxLayout;
        auto *a = new TLabel(p);
        a->SetCaption(QStringLiteral("a"));
        for (QWidget *w : QList<QWidget *>{de, a, ate, qualquer})
            h->addWidget(w);
        h->addStretch(1);
        g->addLayout(h, linha++, 1, 1, 3);
    };
    periodo("Data de Emissão", Dti1, "Dti1", Dtf1, "Dtf1", cbQualquerdata1, "cbQualquerdata1");
    periodo("Data de Vencimento", Dti2, "Dti2", Dtf2, "Dtf2", cbQualquerdata2, "cbQualquerdata2");

    TLayoutFiltros filtros(p, g);
    // Uses the same counter as the periods, so the order of the calls is the order on screen. The
    // periods take rows 0 and 1, the seven codes rows 2 to 8, the collection type row 9 and the
    // numbers row 10.
    const auto codigo = [&](const char *rotulo, const char *nomeCodigo, TEdit *&edit,
                            const char *nomeBotao, TSpeedButton *&botao, const char *nomeDescricao,
                            TEdit *&descricao) {
        filtros.Codigo(linha++, 0, rotulo, nomeCodigo, edit, nomeDescricao, descricao, nomeBotao,
                       botao);
    };
    codigo("Empresa", "EditEmp", EditEmp, "bbEmp", bbEmp, "EditEmpDes", EditEmpDes);
    codigo("Vendedor", "EditRCA", EditRCA, "bbRCA", bbRCA, "EditRCADes", EditRCADes);
    codigo("Cliente", "EditCli", EditCli, "bbCli", bbCli, "EditCliDes", EditCliDes);
    codigo("Grupo de Cliente", "EditGrupoCli", EditGrupoCli, "bbGrupoCli", bbGrupoCli,
           "EditGrupoCliDes", EditGrupoCliDes);
    codigo("Cobrança", "EditCob", EditCob, "bbCob", bbCob, "EditCobDes", EditCobDes);
    codigo("Carteira Financeira", "EditCart", EditCart, "bbCart", bbCart, "EditCartDes",
           EditCartDes);
    codigo("Carteira do Cliente", "EditCartCli", EditCartCli, "bbCartCli", bbCartCli,
           "EditCartCliDes", EditCartCliDes);

    CriaRotuloGrade(g, linha, QStringLiteral("LabelTipoCobranca"), Txt("Tipo de Cobrança"));
    cbTipoCobranca = new TComboBox(p);
    cbTipoCobranca->setObjectName(QStringLiteral("cbTipoCobranca"));
    // A drop-down list accepts no free text, so the text sent as P_TCTDOC is empty or one of the
    // items loaded by FormShow.
    cbTipoCobranca->SetStyle(csDropDownList);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(cbTipoCobranca);
    tipo->addStretch(1);
    g->addLayout(tipo, linha++, 1, 1, 3);

    CriaRotuloGrade(g, linha, QStringLiteral("LabelEditNF"), QStringLiteral("Nota Fiscal"));
    EditNF = Texto(p, "EditNF", 100);
    EditDocNum = Texto(p, "EditDocNum", 120);
    EditNNum = Texto(p, "EditNNum", 120);
    EditCarregamento = Texto(p, "EditCarregamento", 90);
    auto *numeros = new QHBoxLayout;
    numeros->addWidget(EditNF);
    // The invoice number has its label in the grid; the other three numbers share its row and
    // therefore carry their labels inside the same horizontal layout.
    for (const auto &[rotulo, edit] :
         {std::pair{"Doc/Cheque", EditDocNum}, std::pair{"Nosso Número", EditNNum},
          std::pair{"Carregamento", EditCarregamento}}) {
        auto *l = new TLabel(p);
        l->SetCaption(Txt(rotulo));
        numeros->addWidget(l);
        numeros->addWidget(edit);
    }
    numeros->addStretch(1);
    g->addLayout(numeros, linha++, 1, 1, 3);
    g->setColumnStretch(3, 1);
    layout->addWidget(GroupBoxFiltros);

    rgTipoconta =
        Radio(Cliente(), "rgTipoconta", Txt("Situação"),
              {QStringLiteral("Todas"), QStringLiteral("Vencidas"), QStringLiteral("A Vencer")}, 3);
    rgPosicao =
        Radio(Cliente(), "rgPosicao", Txt("Posição"),
              {QStringLiteral("Todas"), QStringLiteral("Efetivadas"), Txt("Em Trânsito")}, 3);
    GroupBoxIncluir = new TGroupBox(QStringLiteral(" Incluir Contas de:"), Cliente());
    GroupBoxIncluir->setObjectName(QStringLiteral("GroupBoxIncluir"));
    auto *incluir = new QHBoxLayout(GroupBoxIncluir);
    cbFornecedor = Marca(GroupBoxIncluir, "cbFornecedor", QStringLiteral("Fornecedor"), true);
    cbVales = Marca(GroupBoxIncluir, "cbVales", QStringLiteral("Vales"), true);
    cbCliente = Marca(GroupBoxIncluir, "cbCliente", QStringLiteral("Cliente"), true);
    for (TCheckBox *c : {cbFornecedor, cbVales, cbCliente})
        incluir->addWidget(c);
    rgCustodia =
        Radio(Cliente(), "rgCustodia", Txt("Custódia"),
              {QStringLiteral("Todos"), QStringLiteral("Custodiados"), Txt("Não Custodiados")}, 3);
    rgDeposito =
        Radio(Cliente(), "rgDeposito", Txt("Depósito"),
              {QStringLiteral("Todos"), QStringLiteral("Depositados"), Txt("Não Depositados")}, 3);
    rgAntecipacao =
        Radio(Cliente(), "rgAntecipacao", Txt("Antecipação"),
              {QStringLiteral("Todos"), Txt("Não Antecipáveis"), Txt("Antecipáveis")}, 3);
    cbAntecipaveis = Marca(Cliente(), "cbAntecipaveis", Txt("Antecipáveis"), false);
    // The six items pair by position with the `status` codes in RelatorioResumo. Inserting or
    // moving an item here without the same change there would send another status than the one
    // shown.
    rgStatus = Radio(Cliente(), "rgStatus", QStringLiteral("Status"),
                     {QStringLiteral("Todos"), QStringLiteral("Aguard. Baixa"),
                      QStringLiteral("Aguard. Compen."), QStringLiteral("Antecipados"),
                      QStringLiteral("Devolvidos Reapre."), Txt("Em Custódia")},
                     3);
    // The position in this list selects the report's arrangement and is sent counted from 1, so a
    // new item belongs at the end unless the report changes too.
    rgApresentacao = Radio(Cliente(), "rgApresentacao", Txt("Apresentação"),
                           {Txt("Área de Venda"), QStringLiteral("Cliente"), Txt("Cobrança"),
                            QStringLiteral("Dt.Venc"), QStringLiteral("Grupo de Cliente"),
                            Txt("Mês"), QStringLiteral("Supervisor"), QStringLiteral("Vendedor"),
                            QStringLiteral("Localidade")},
                           9);
    // Formato translates these positions: 1 is PDF, 2 is the spreadsheet and anything else the
    // viewer.
    rgFormato =
        Radio(Cliente(), "rgFormato", QStringLiteral("Formato"),
              {Txt("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 3);
    bbImprimir = new TBitBtn(Cliente());
    bbImprimir->setObjectName(QStringLiteral("bbImprimir"));
    bbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    auto *opcoes = new QGridLayout;
    opcoes->addWidget(rgTipoconta, 0, 0);
    opcoes->addWidget(rgPosicao, 0, 1);
    opcoes->addWidget(GroupBoxIncluir, 0, 2);
    opcoes->addWidget(rgCustodia, 1, 0);
    opcoes->addWidget(rgDeposito, 1, 1);
    auto *antecipacao = new QHBoxLayout;
    antecipacao->addWidget(rgAntecipacao, 1);
    antecipacao->addWidget(cbAntecipaveis);
    opcoes->addLayout(antecipacao, 1, 2);
    opcoes->addWidget(rgStatus, 2, 0, 1, 2);
    auto *formato = new QHBoxLayout;
    formato->addWidget(rgFormato, 1);
    formato->addWidget(bbImprimir, 0, Qt::AlignBottom);
    opcoes->addLayout(formato, 2, 2);
    opcoes->addWidget(rgApresentacao, 3, 0, 1, 3);
    layout->addLayout(opcoes);
    layout->addStretch(1);

    // Company, collection type and both portfolios take several codes.
    const auto lookup = [](TEdit *codigo, TEdit *descricao, TSpeedButton *botao,
                           TSQLLookupEvent sql, bool varios) {
        // `varios` must agree with RelatorioResumo: the four fields that accept several codes are
        // read there through `lista`, while seller, client and client group are sent as the plain
        // text of their edit.
        TCriadorLookup::Create(codigo, {descricao}, botao, std::move(sql))
            ->SetSelecaoMultipla(varios);
    };
    // Adapts a plain function that takes the query type and the text to the lookup event's
    // signature, dropping the sender that such a function doesn't use.
    const auto fixas = [](void (*sql)(int, QString &)) {
        return [sql](QObject *, int tipo, QString &texto) { sql(tipo, texto); };
    };
    lookup(EditEmp, EditEmpDes, bbEmp, &TFormTitulo::SQLEmpresa, true);
    lookup(EditRCA, EditRCADes, bbRCA, &TFormCPRRec::SQLRepresentante, false);
    // The first query finds the name for a typed code, the second lists the names that match a
    // pattern. Both join cli to par, so a partner that isn't registered as a client is not found.
    lookup(
        EditCli, EditCliDes, bbCli,
        ConsultasLookup(QStringLiteral("select pardes from cli join par on cliparcod=parcod where "
                                       "parcod=:0"),
                        Txt("select parcod,pardes as Razão,parfan as Fantasia from cli join par on "
                            "cliparcod=parcod where pardes like :0 order by pardes")),
        false);
    lookup(EditGrupoCli, EditGrupoCliDes, bbGrupoCli, fixas(&SQLLookupGrupoCliente), false);
    lookup(EditCob, EditCobDes, bbCob, &TFormTitulo::SQLTipoCobranca, true);
    lookup(EditCart, EditCartDes, bbCart, fixas(&SQLLookupCarteira), true);
    lookup(EditCartCli, EditCartCliDes, bbCartCli,
           ConsultasLookup(QStringLiteral("select clicartdes from clicart where clicartcod=:0"),
                           QStringLiteral("select clicartcod,clicartdes from clicart where "
                                          "clicartdes like :0 order by clicartdes")),
           true);

    bbImprimir->OnClick = {this, [this](QObject *s) { bbImprimirClick(s); }};
}

TFormRelCRecebResumo::~TFormRelCRecebResumo() = default;

// Each showing puts the four dates back to today and reloads the collection types; the other
// filters are not touched here. Today is the server's date, so a wrong clock on the workstation
// doesn't shift the period.
void TFormRelCRecebResumo::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {Dti1, Dtf1, Dti2, Dtf2})
        d->SetDate(hoje);
    CarregaTiposDocumentoCobranca(cbTipoCobranca);
}

// Reads the widgets without changing them, so it can be called repeatedly and gives the request
// for the filters as they stand at that moment.
TRelatorioVisualizador TFormRelCRecebResumo::RelatorioResumo() const
{
    TRelatorioVisualizador r(NomeRelatorio);
    // A null QTime with a valid date makes QDateTime use midnight, so the parameter carries the
    // day alone.
    const auto data = [&r](const char *nome, TDateTimePicker *d) {
        r.AdicionarParametroData(QString::fromLatin1(nome), false, QDateTime(d->Date(), QTime()));
    };
    // Trimming makes a field holding only spaces count as empty. The index and code-list helpers
    // below pass through here too.
    const auto texto = [&r](const char *nome, const QString &valor) {
        r.AdicionarParametro(QString::fromLatin1(nome), valor.trimmed());
    };
    const auto indice = [&texto](const char *nome, int valor) {
        texto(nome, QString::number(valor));
    };
    // Takes the description edit as well as the code edit, since with several codes chosen the
    // code edit alone need not tell the whole selection.
    const auto lista = [&texto](const char *nome, TEdit *codigo, TEdit *descricao) {
        texto(nome, RetornaCodigosFiltro(codigo, descricao, false));
    };
    static const char *const status[] = {"0", "LA", "AC", "AN", "DR", "CS"};

    // "S" stands for any date. The two dates of the period are sent even then, so the set of
    // parameters doesn't depend on the tick.
    texto("P_DTQD1", cbQualquerdata1->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    data("P_DTDE1", Dti1);
    data("P_DTATE1", Dtf1);
    texto("P_DTQD2", cbQualquerdata2->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    data("P_DTDE2", Dti2);
    data("P_DTATE2", Dtf2);
    lista("P_EMP", EditEmp, EditEmpDes);
    texto("P_CLI", EditCli->Text());
    texto("P_GRUPOCLI", EditGrupoCli->Text());
    texto("P_RCA", EditRCA->Text());
    texto("P_NF", EditNF->Text());
    texto("P_DOCNUM", EditDocNum->Text());
    texto("P_NNUM", EditNNum->Text());
    indice("P_POSICAO", rgPosicao->ItemIndex());
    texto("P_TCTDOC", cbTipoCobranca->Text());
    texto("P_CARCOD", EditCarregamento->Text());
    lista("P_CARTCLI", EditCartCli, EditCartCliDes);
    // The client's titles are "CRC" (billing writes them so), the supplier's "CRO".
    texto("P_CRFORN", cbFornecedor->Checked() ? QStringLiteral("CRO") : QStringLiteral("0"));
    // Each kind of account has its own parameter, holding its code when ticked and "0" when not.
    // With only Vales ticked the three are "0", "CRV" and "0".
    texto("P_CRVALE", cbVales->Checked() ? QStringLiteral("CRV") : QStringLiteral("0"));
    texto("P_CRCLI", cbCliente->Checked() ? QStringLiteral("CRC") : QStringLiteral("0"));
    lista("P_COB", EditCob, EditCobDes);
    lista("P_CART", EditCart, EditCartDes);
    indice("P_SIT", rgTipoconta->ItemIndex());
    const int situacao = rgStatus->ItemIndex();
    // The bounds check keeps a group without selection (-1) from reading outside the array; the
    // status is then sent as an empty text.
    texto("P_STA",
          situacao >= 0 && situacao < 6 ? QString::fromLatin1(status[situacao]) : QString());
    // The report counts arrangements from 1: "Área de Venda", index 0, is sent as "1" and
    // "Localidade", index 8, as "9".
    indice("P_APR", rgApresentacao->ItemIndex() + 1);
    indice("P_CUSTODIA", rgCustodia->ItemIndex());
    indice("P_ANTECIPAR", rgAntecipacao->ItemIndex());
    indice("P_DEPOSITAR", rgDeposito->ItemIndex());
    // Independent of the radio group sent as P_ANTECIPAR: the group sends 0, 1 or 2 and this box
    // adds its own "1" or "0".
    texto("P_ANTECIPACAO", cbAntecipaveis->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
    return r;
}

// The default branch covers the first item and also a group with no selection, so a format is
// returned in either case.
TFormatoRelatorio TFormRelCRecebResumo::Formato() const
{
    switch (rgFormato->ItemIndex()) {
    case 1:
        return frPDF;
    case 2:
        return frXLS;
    default:
        return frVisualizar;
    }
}

// The request is built anew at each click, so a filter changed after one run takes effect in the
// next.
void TFormRelCRecebResumo::bbImprimirClick(QObject *)
{
    RelatorioResumo().Gerar(Formato());
}
