/*
 * Builds the filter forms of a group of fiscal, freight, loading, access and contract reports and
 * turns what the user picks into report parameters. In the forms derived from TFormRelBase the
 * constructor creates the filter controls through inherited helpers, and Parametros later writes
 * their values into a TPedidoRelatorio under P_ names. Three of them differ only in the
 * description they hand to TFormRelFiscalBase. The PIS/COFINS form stands apart: it derives from
 * TForm, wires its own events and issues its request itself. The separation map goes through
 * TFormRelSelecaoMarcada, where a query has to be opened and rows marked before the marked codes
 * can be printed. Several parameters come from item positions, so reordering the items of a combo
 * or radio group changes what is sent.
 */
#include "reports/FormRelFiscal.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormRelVenda.h"
#include "reports/LookupsFiscal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Each pointer tracks at most one instance of its form. A QPointer turns null by itself when the
// tracked object is destroyed, so a form that is freed on closing leaves no dangling global
// behind.
QPointer<TFormLFApPISCOFINS> FormLFApPISCOFINS;
QPointer<TFormRelApuracaoICMSAnalitico> FormRelApuracaoICMSAnalitico;
QPointer<TFormRelApuracaoIPI> FormRelApuracaoIPI;
QPointer<TFormRelEntrSaiProduto> FormRelEntrSaiProduto;
QPointer<TFormRelNFServ> FormRelNFServ;
QPointer<TFormRelCTeSaida> FormRelCTeSaida;
QPointer<TFormRelFrete> FormRelFrete;
QPointer<TFormRelPosicaoCarreg> FormRelPosicaoCarreg;
QPointer<TFormRelMapaSepConsolidado> FormRelMapaSepConsolidado;
QPointer<TFormRelControleAcesso> FormRelControleAcesso;
QPointer<TFormRelAnualLavra> FormRelAnualLavra;
QPointer<TFormRelContratoVerba> FormRelContratoVerba;

// --- PIS/COFINS summary ------------------------------------------------------------------

TFormLFApPISCOFINS::TFormLFApPISCOFINS(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormLFApPISCOFINS"));
    SetCaption(QStringLiteral("Apuração de PIS/COFINS"));
    // With key preview on, the form sees the keystrokes before the focused control does.
    // FormKeyDown and FormKeyPress depend on it: without it, keys typed in the date pickers would
    // not reach them first.
    SetKeyPreview(true);
    resize(420, 200);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gerar"), 7);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 9);
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("APURAÇÃO DE PIS/COFINS"));
    v->addWidget(PanelTitulo);
    GroupBoxPeriodo = new TGroupBox(QStringLiteral("Período"), this);
    GroupBoxPeriodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto *h = new QHBoxLayout(GroupBoxPeriodo);
    // Makes a caption and its date picker side by side and returns the picker, so that the two
    // ends of the period are built alike. The object name is plain ASCII, while the caption is
    // read as UTF-8 because of accents such as the one in "Início". The label's name derives from
    // the picker's: "Dti" gives "LabelDti".
    const auto picker = [this](const char *nome, const char *rotulo, QHBoxLayout *l) {
        auto *r = new TLabel(GroupBoxPeriodo);
        r->setObjectName(QStringLiteral("Label") + QString::fromLatin1(nome));
        r->SetCaption(QString::fromUtf8(rotulo));
        auto *d = new TDateTimePicker(GroupBoxPeriodo);
        d->setObjectName(QString::fromLatin1(nome));
        l->addWidget(r);
        l->addWidget(d);
        return d;
    };
    Dti = picker("Dti", "Início", h);
    Dtf = picker("Dtf", "Fim", h);
    h->addStretch(1);
    v->addWidget(GroupBoxPeriodo);
    v->addStretch(1);
    // The events are bound to methods of this class by hand, since the form has no report base to
    // do it. A handler added to the class does nothing until it is assigned here as well.
    tbGerar->OnClick = {this, &TFormLFApPISCOFINS::tbGerarClick};
    tbSair->OnClick = {this, &TFormLFApPISCOFINS::tbSairClick};
    OnCreate = {this, &TFormLFApPISCOFINS::FormCreate};
    OnShow = {this, &TFormLFApPISCOFINS::FormShow};
    OnClose = {this, &TFormLFApPISCOFINS::FormClose};
    OnDestroy = {this, &TFormLFApPISCOFINS::FormDestroy};
    OnKeyDown = {this, &TFormLFApPISCOFINS::FormKeyDown};
    OnKeyPress = {this, &TFormLFApPISCOFINS::FormKeyPress};
    OnPaint = {this, &TFormLFApPISCOFINS::FormPaint};
}

// Nothing to release by hand: the widgets belong to the form through their Qt parents and are
// deleted with it.
TFormLFApPISCOFINS::~TFormLFApPISCOFINS() = default;

void TFormLFApPISCOFINS::FormCreate(QObject *)
{
    // The start date comes from the server's clock, not the workstation's. The end date is copied
    // from the first picker instead of asking the server again, so both show the same day even if
    // midnight passes between the two statements.
    Dti->SetDate(DataHoraServidor().date());
    Dtf->SetDate(Dti->Date());
}

void TFormLFApPISCOFINS::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFormLFApPISCOFINS::FormClose(QObject *, TCloseAction &action)
{
    // The form is taken off the list of open forms while it still exists; caFree then has it
    // destroyed once the closing is done, so the next opening needs a new instance.
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormLFApPISCOFINS::FormDestroy(QObject *)
{
    // The global is cleared only if it still refers to this instance. Should another form of the
    // class have taken its place, that reference survives the destruction of this one.
    if (FormLFApPISCOFINS == this)
        FormLFApPISCOFINS = nullptr;
}

void TFormLFApPISCOFINS::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFormLFApPISCOFINS::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormLFApPISCOFINS::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

TPedidoRelatorio TFormLFApPISCOFINS::Pedido() const
{
    // Collects the period from the pickers and the company from the session, as this form has no
    // company field to fill in. It only builds the request; tbGerarClick adds the report name and
    // runs it.
    TPedidoRelatorio p;
    p.Data(QStringLiteral("P_DTINI"), Dti->Date());
    p.Data(QStringLiteral("P_DTFIM"), Dtf->Date());
    p.Texto(QStringLiteral("P_EMP"), QString::number(Sessao.CodigoEmpresa));
    return p;
}

void TFormLFApPISCOFINS::tbGerarClick(QObject *)
{
    // No format choice: always the preview.
    Pedido().ParaVisualizador(QStringLiteral("ov_apura_piscofins_resumo")).Gerar(frVisualizar);
}

void TFormLFApPISCOFINS::tbSairClick(QObject *)
{
    Close();
}

// --- company and period: analytic ICMS, IPI, entries and exits -----------------------------

TFormRelFiscalBase::TFormRelFiscalBase(QWidget *parent, const TFormaRelFiscal &forma)
    : TFormRelBase(parent, QString::fromLatin1(forma.Objeto), QString::fromUtf8(forma.Titulo),
                   QString::fromUtf8(forma.Titulo).toUpper())
    , forma_(forma)
{
    // The description decides the shape of the form. Without date types the period is asked for
    // with no type combo, and Parametros then takes its other path. The ICMS form has two types,
    // issue and posting date; the IPI and product forms have none.
    Periodo = GrupoData(QStringLiteral("Período"), QString(), forma.TiposData,
                        QStringLiteral("cbTipoDt"), !forma.TiposData.isEmpty());
    // The presentation combo is created only when the description lists options for it. The IPI
    // form lists none, so code using cbApresentacao has to test it for null first, as Parametros
    // does.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    if (!forma.Apresentacoes.isEmpty())
        cbApresentacao = Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
                               forma.Apresentacoes);
}

TFormRelFiscalBase::~TFormRelFiscalBase() = default;

QString TFormRelFiscalBase::NomeRelatorio() const
{
    // The report name is read from the description, so a form built on this class chooses its
    // report by the data its constructor passes.
    return QString::fromLatin1(forma_.Relatorio);
}

void TFormRelFiscalBase::Parametros(TPedidoRelatorio &p) const
{
    // With a date type combo, the whole group goes through GrupoDataTipo. Without one, the two
    // dates are sent under the names held in the description, because the reports disagree on
    // them: the IPI one takes P_DTINI and P_DTFIM, the product one P_DTDE and P_DTATE. De and Ate
    // in the description therefore count only when there is no date type.
    if (Periodo.Tipo) {
        p.GrupoDataTipo(QString(), Periodo, 1);
    } else {
        p.Data(QString::fromLatin1(forma_.De), Periodo.De->Date());
        p.Data(QString::fromLatin1(forma_.Ate), Periodo.Ate->Date());
    }
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    if (cbApresentacao)
        p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex(), 1);
}

TFormRelApuracaoICMSAnalitico::TFormRelApuracaoICMSAnalitico(QWidget *parent)
    : TFormRelFiscalBase(
          parent, {"FormRelApuracaoICMSAnalitico",
                   "Relatório Apuração de ICMS Analítico",
                   "ov_apuracao_icms_analitico",
                   {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento")},
                   "P_DTDE",
                   "P_DTATE",
                   {QStringLiteral("Produto"), QStringLiteral("NCM"), QStringLiteral("Data")}})
{
}

TFormRelApuracaoIPI::TFormRelApuracaoIPI(QWidget *parent)
    : TFormRelFiscalBase(parent, {"FormRelApuracaoIPI",
                                  "Relatório Apuração de IPI",
                                  "ov_apuracao_ipi",
                                  {},
                                  "P_DTINI",
                                  "P_DTFIM",
                                  {}})
{
}

TFormRelEntrSaiProduto::TFormRelEntrSaiProduto(QWidget *parent)
    : TFormRelFiscalBase(parent, {"FormRelEntrSaiProduto",
                                  "Relatório Entrada/Saida por Produto",
                                  "ov_fiscal_entradasaida_produto",
                                  {},
                                  "P_DTDE",
                                  "P_DTATE",
                                  {QStringLiteral("Produto"), QStringLiteral("Departamento"),
                                   QStringLiteral("Seção"), QStringLiteral("Categoria"),
                                   QStringLiteral("Subcategoria")}})
{
}

// --- service invoices --------------------------------------------------------------------

TFormRelNFServ::TFormRelNFServ(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelNFServ"),
                   QStringLiteral("Relação de Nota Fiscal de Serviço"),
                   QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SERVIÇO"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento"),
                         QStringLiteral("Dt.Lançamento")},
                        QStringLiteral("cbTipoDt"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    // The provider, service and operation fields use lookup queries from ConsultaLookupFiscal,
    // whereas company and client use the shared TLookupRel ones. Both kinds are accepted by Codigo
    // and end up as ordinary code fields.
    EditPrest = Codigo(QStringLiteral("Prestador"), QStringLiteral("EditPrest"),
                       ConsultaLookupFiscal(TLookupFiscal::Prestador));
    EditProServ = Codigo(QStringLiteral("Serviço"), QStringLiteral("EditProServ"),
                         ConsultaLookupFiscal(TLookupFiscal::ProdutoServico));
    EditOpnf = Codigo(QStringLiteral("Operação"), QStringLiteral("EditOpnf"),
                      ConsultaLookupFiscal(TLookupFiscal::OperacaoServico));
    cbAgrup =
        Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
              {QStringLiteral("Geral"), QStringLiteral("Cliente"), QStringLiteral("Prestator")});
    cbTipoFrete = Combo(QStringLiteral("Tipo de Frete"), QStringLiteral("cbTipoFrete"),
                        {QStringLiteral("Emitente"), QStringLiteral("Destinatário"),
                         QStringLiteral("Terceiros"), QStringLiteral("Sem Frete"),
                         QStringLiteral("Não se aplica")});
    // Starts on "Não se aplica", the fifth item. Parametros relies on that item staying at
    // position 4, after the four real freight types.
    cbTipoFrete->SetItemIndex(4);
    // The bottom panel's ordering: shown, not sent.
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Nº Nota"), QStringLiteral("Dt.Emissão")});
    rgSta =
        Radio(QStringLiteral("Situação"), QStringLiteral("rgSta"),
              {QStringLiteral("Faturado"), QStringLiteral("Cancelado"), QStringLiteral("Todos")});
    // The format choice inherited from the base is hidden, so the user is not offered one on this
    // form.
    rgFormato->setVisible(false);
}

TFormRelNFServ::~TFormRelNFServ() = default;

void TFormRelNFServ::Parametros(TPedidoRelatorio &p) const
{
    p.GrupoDataTipo(QString(), Periodo, 0);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_PREST"), EditPrest);
    p.Edit(QStringLiteral("P_PROSERV"), EditProServ);
    p.Edit(QStringLiteral("P_OPNF"), EditOpnf);
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    static const char *const situacoes[] = {"FT", "EX", "'0'"};
    p.Texto(QStringLiteral("P_STA"),
            QString::fromLatin1(situacoes[qBound(0, rgSta->ItemIndex(), 2)]));
    // The first four items send their own caption and anything else sends "4". Position 1 gives
    // "Destinatário", while position 4, or -1 for no selection, gives "4". The range test also
    // keeps the item list from being read at -1. Since the captions are the values sent, rewording
    // one of them changes the request.
    const int frete = cbTipoFrete->ItemIndex();
    p.Texto(QStringLiteral("P_TPFRETE"),
            frete >= 0 && frete < 4 ? cbTipoFrete->Items()[frete] : QStringLiteral("4"));
}

// --- outgoing CT-e -----------------------------------------------------------------------

TFormRelCTeSaida::TFormRelCTeSaida(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelCTeSaida"),
                   QStringLiteral("Relatório - Listagem de CTe de Saída"),
                   QStringLiteral("RELATÓRIO - LISTAGEM DE CTE DE SAÍDA"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento")},
                        QStringLiteral("cbTipoDt"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Nº CTE"), QStringLiteral("Dt.Emissão")});
    cbSta =
        Combo(QStringLiteral("Situação"), QStringLiteral("cbSta"),
              {QStringLiteral("Todos"), QStringLiteral("AUTORIZADO"), QStringLiteral("CANCELADO"),
               QStringLiteral("INUTILIZADO"), QStringLiteral("DENEGADO")});
}

TFormRelCTeSaida::~TFormRelCTeSaida() = default;

void TFormRelCTeSaida::Parametros(TPedidoRelatorio &p) const
{
    p.GrupoDataTipo(QString(), Periodo, 1);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    if (cbSta->ItemIndex() > 0)
        p.Texto(QStringLiteral("P_STA"), cbSta->Text());
}

// --- freight -----------------------------------------------------------------------------

TFormRelFrete::TFormRelFrete(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelFrete"), QStringLiteral("Relatório de Frete"),
                   QStringLiteral("RELATÓRIO DE FRETE"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento")},
                        QStringLiteral("ComboData"));
    // The any-date box is made by GrupoData and only renamed here, so this has to come after that
    // call. The rest of the code reaches the box through Periodo.Qualquer and does not depend on
    // its object name.
    Periodo.Qualquer->setObjectName(QStringLiteral("CheckQData"));
    Periodo.Qualquer->SetCaption(QStringLiteral("Qualquer Data"));
    // Passing the address of EditEmpDes hands back the description field next to the code. It is
    // kept because Parametros sends the company with Lista, which takes both fields, and not with
    // Edit, which takes the code alone.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      ConsultaLookupFiscal(TLookupFiscal::FornecedorFrete));
    EditCob =
        Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditCob"), TLookupRel::TipoCobranca);
    EditOpnf = Codigo(QStringLiteral("Operação"), QStringLiteral("EditOpnf"),
                      ConsultaLookupFiscal(TLookupFiscal::OperacaoTransporte));
    RGFrete = Radio(QStringLiteral("Tipo de Frete"), QStringLiteral("RGFrete"),
                    {QStringLiteral("Todos"), QStringLiteral("CIF"), QStringLiteral("FOB")});
}

TFormRelFrete::~TFormRelFrete() = default;

void TFormRelFrete::Parametros(TPedidoRelatorio &p) const
{
    p.GrupoDataTipo(QString(), Periodo, 0);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    p.Edit(QStringLiteral("P_COB"), EditCob);
    p.Edit(QStringLiteral("P_OPNF"), EditOpnf);
    p.Indice(QStringLiteral("P_TFRETE"), RGFrete->ItemIndex());
}

// --- loading position --------------------------------------------------------------------

namespace {

// The status boxes and the parameter each sends, in the order sent.
const struct
{
    // Titulo is read as UTF-8 since captions such as "EX - Excluído" have accents; Nome and
    // Parametro are read as Latin-1 and should stay plain ASCII.
    const char *Titulo, *Nome, *Parametro;
} kStatusCarreg[] = {{"MT - Montado", "cbMT", "P_SIT_MT"},
                     {"MP - Mapeado", "cbMP", "P_SIT_MP"},
                     {"Pendente", "cbPend", "P_SIT_PEND"},
                     {"Efetivado", "cbEfet", "P_SIT_EFET"},
                     {"EX - Excluído", "cbEX", "P_SIT_EX"}};

} // namespace

TFormRelPosicaoCarreg::TFormRelPosicaoCarreg(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelPosicaoCarreg"),
                   QStringLiteral("Relatório Posição de Carregamento"),
                   QStringLiteral("RELATÓRIO POSIÇÃO DE CARREGAMENTO"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditMot = Codigo(QStringLiteral("Motorista"), QStringLiteral("EditMot"),
                     ConsultaLookupFiscal(TLookupFiscal::MotoristaAtivo));
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Carregamento"), QStringLiteral("Dt.Emissão "),
                     QStringLiteral("Motorista")});
    QList<TMarcaRel> marcas;
    // The boxes are made in table order, and Parametros pairs box i with row i of the same table.
    // A new status therefore needs just one new row, but the list must not be sorted or filtered
    // on its way to Marcas.
    for (const auto &s : kStatusCarreg)
        marcas << TMarcaRel{QString::fromUtf8(s.Titulo), QString::fromLatin1(s.Nome), true};
    Status = Marcas(QStringLiteral("Status"), QStringLiteral("GroupBoxStatus"), marcas);
}

TFormRelPosicaoCarreg::~TFormRelPosicaoCarreg() = default;

void TFormRelPosicaoCarreg::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_MOT"), EditMot);
    // Only ticked boxes send anything. With cbMT and cbEfet ticked, the request gets P_SIT_MT and
    // P_SIT_EFET, both "1", and the other three parameters are absent, not zero. With no box
    // ticked, no status parameter is sent.
    for (int i = 0; i < Status.size(); ++i)
        if (Status.at(i)->Checked())
            p.Texto(QString::fromLatin1(kStatusCarreg[i].Parametro), QStringLiteral("1"));
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// --- marked selections ---------------------------------------------------------------------

TFormRelSelecaoMarcada::TFormRelSelecaoMarcada(QWidget *parent, const QString &nomeObjeto,
                                               const QString &titulo, const QString &tituloPainel,
                                               const TSelecaoMarcada &selecao)
    : TFormRelBase(parent, nomeObjeto, titulo, tituloPainel), selecao_(selecao)
{
    // What sets one list apart from another comes from selecao_: the query text, the date and
    // company columns, the code column, the grid columns and the message. The rest of the class
    // expects the query to return a column named "check" for the mark and the column named in
    // Codigo.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    Periodo = GrupoData(QStringLiteral("Período"), QString());
    Periodo.Qualquer->setObjectName(QStringLiteral("cbQualquerData"));
    Periodo.Qualquer->SetCaption(QStringLiteral("Qualquer Data"));
    bbSelecionar = new TBitBtn(GroupBoxFiltros);
    bbSelecionar->setObjectName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    bbSelecionar->OnClick = {this, &TFormRelSelecaoMarcada::bbSelecionarClick};
    // rowCount() is one past the last row index, so the button opens a new row below the filters
    // already placed. Filters added after this statement would come under the button.
    Grade()->addWidget(bbSelecionar, Grade()->rowCount(), 7, Qt::AlignRight);

    Query = new TQuery(&dbvux(), this);
    Query->setObjectName(selecao_.NomeQuery);
    // The marks are written into the query's own rows with Edit and Post. Cached updates keep
    // those posts in memory; this class does not apply them, so marking a row does not write to
    // the database.
    Query->SetCachedUpdates(true);
    // The fields are declared from the same list that makes the grid columns below, which keeps
    // names and captions in step. Each Campo has to match a column of the select, including the
    // quoted lower-case "check".
    for (const TColunaMarcada &c : selecao_.Colunas)
        Query->AddField(QString::fromLatin1(c.Campo), c.Tipo, c.Tamanho).SetDisplayLabel(c.Titulo);
    Ds = new TDataSource(this);
    // The data source is named after the query, with the five letters of "Query" cut off:
    // "QueryMP" gives "DsMP". A NomeQuery that does not start with that word would yield an odd
    // name.
    Ds->setObjectName(QStringLiteral("Ds") + selecao_.NomeQuery.mid(5));
    Ds->SetDataSet(Query);

    GroupBoxLista = new TGroupBox(selecao_.TituloGrupo, Cliente());
    GroupBoxLista->setObjectName(selecao_.NomeGrupo);
    auto *v = new QVBoxLayout(GroupBoxLista);
    DbGrid = new TDBGrid(GroupBoxLista);
    DbGrid->SetName(QStringLiteral("DbGrid"));
    DbGrid->SetDataSource(Ds);
    // Nothing can be typed into the grid; double-clicking is the way to set or clear a mark.
    DbGrid->SetReadOnly(true);
    for (const TColunaMarcada &col : selecao_.Colunas) {
        TColumn *c = DbGrid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(col.Campo));
        c->Title().SetCaption(col.Titulo);
        c->SetWidth(col.Largura);
    }
    DbGrid->OnDblClick = {this, &TFormRelSelecaoMarcada::DbGridDblClick};
    v->addWidget(DbGrid);
    // The grid above the print panel.
    if (auto *layout = qobject_cast<QVBoxLayout *>(Cliente()->layout()))
        layout->insertWidget(1, GroupBoxLista, 1);
    // The print button is pointed at this class's handler, which narrows the query to the marked
    // rows and then calls the base handler itself. Left on the base handler, the button would
    // print without that filter.
    bbImprimir->OnClick = {this, &TFormRelSelecaoMarcada::bbImprimirClick};
}

TFormRelSelecaoMarcada::~TFormRelSelecaoMarcada() = default;

void TFormRelSelecaoMarcada::bbSelecionarClick(QObject *)
{
    // The company is bound: a text that is not a code is refused as its lookup refuses it.
    const QString empresa = EditEmp->Text().trimmed();
    bool numero = true;
    // An empty field means every company: the code stays 0, numero stays true, and no company
    // condition is added later. A text such as "12a" sets numero to false. The check comes before
    // the query is closed, so a refused text leaves the current list and its marks as they were.
    const qint64 codigo = empresa.isEmpty() ? 0 : empresa.toLongLong(&numero);
    if (!numero) {
        MostraMensagem(QStringLiteral("Valor inválido para o campo."), MENS_ADVERTENCIA);
        return;
    }
    Query->Close();
    // Every condition is appended with "and", so Selecao must end inside a condition and have no
    // "order by" of its own. The separation map's select ends in the join's "on" clause; as it is
    // an inner join, the appended conditions still filter the rows. The date column is cast to a
    // date because it holds a time too: a load registered at 15:40 on the last day would otherwise
    // fall after the end of the period.
    QStringList sql = {selecao_.Selecao};
    if (!Periodo.Qualquer->Checked())
        sql << QStringLiteral("and (cast(%1 as date) between :dti and :dtf)")
                   .arg(selecao_.ColunaData);
    if (!empresa.isEmpty())
        sql << QStringLiteral("and %1 = :emp").arg(selecao_.ColunaEmpresa);
    // The ordering has to be the last piece. With a period and a company given, the separation
    // map's text continues as "and (cast(carcadhorario as date) between :dti and :dtf)", "and
    // carempparcod = :emp", "order by carcod", one per line.
    sql << QStringLiteral("order by ") + selecao_.Codigo;
    Query->SQL().SetText(sql.join(QLatin1Char('\n')));
    // The tests repeat those that added the conditions, because a parameter exists only if its
    // condition is in the text. Changing one test without the other would set a missing parameter
    // or leave one without a value.
    if (!Periodo.Qualquer->Checked()) {
        Query->ParamByName(QStringLiteral("dti")).SetAsDate(Periodo.De->Date());
        Query->ParamByName(QStringLiteral("dtf")).SetAsDate(Periodo.Ate->Date());
    }
    if (!empresa.isEmpty())
        Query->ParamByName(QStringLiteral("emp")).SetAsInteger(int(codigo));
    // Opening the query again brings fresh rows, so marks made on the previous list are gone.
    AbreTabela(*Query);
}

void TFormRelSelecaoMarcada::DbGridDblClick(QObject *)
{
    // With the query closed or without rows there is no current record to edit, so the
    // double-click is ignored.
    if (!Query->Active() || Query->IsEmpty())
        return;
    // Flips the mark of the current row. Only "X" counts as marked; whatever else the column holds
    // is treated as unmarked, so the first double-click on a freshly selected row marks it. The
    // print filter and Marcados compare with the same letter.
    TField &check = Query->FieldByName(QStringLiteral("check"));
    const bool marcar = check.AsString() != QStringLiteral("X");
    Query->Edit();
    check.SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    Query->Post();
}

void TFormRelSelecaoMarcada::bbImprimirClick(QObject *sender)
{
    // The marked rows only while printing; the filter goes whatever happens, so the marks stay
    // in sight.
    if (Query->Active()) {
        Query->SetFilter(QStringLiteral("check = 'X'"));
        Query->SetFiltered(true);
    }
    struct TTiraFiltro
    {
        // The destructor runs when the handler is left, also by an exception from the base
        // handler. It tests the query first, because there is no filter to lift on a closed one,
        // and then goes back to the first row, since Marcados leaves the cursor at the end.
        TQuery *q;
        ~TTiraFiltro()
        {
            if (q->Active()) {
                q->SetFiltered(false);
                q->First();
            }
        }
    } tira{Query};
    TFormRelBase::bbImprimirClick(sender);
}

bool TFormRelSelecaoMarcada::Verifica() const
{
    // Refuses when Selecionar has not opened the query or when it shows no rows. What counts as
    // empty depends on the filter: while bbImprimirClick has it on, a full list with no marked row
    // is empty too, and the user gets the message asking for a selection.
    if (Query->Active() && !Query->IsEmpty())
        return true;
    MostraMensagem(selecao_.Mensagem, MENS_INFORMACAO);
    return false;
}

QString TFormRelSelecaoMarcada::Marcados() const
{
    // The list begins with "0" so that it is never empty: marks on 120 and 125 give "0,120,125",
    // and no marks give "0". Each row's mark is tested here, so the result is the same with or
    // without the print filter. Although the method is const, it moves the query's cursor and
    // leaves it past the last row.
    QStringList codigos = {QStringLiteral("0")};
    if (Query->Active())
        for (Query->First(); !Query->Eof(); Query->Next())
            if (Query->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
                codigos << Query->FieldByName(selecao_.Codigo).AsString();
    return codigos.join(QLatin1Char(','));
}

// --- consolidated separation map ---------------------------------------------------------

TFormRelMapaSepConsolidado::TFormRelMapaSepConsolidado(QWidget *parent)
    : TFormRelSelecaoMarcada(
          parent, QStringLiteral("FormRelMapaSepConsolidado"),
          QStringLiteral("Relatório Mapa de Separação - Consolidado"),
          QStringLiteral("RELATÓRIO MAPA DE SEPARAÇÃO - CONSOLIDADO"),
          {QStringLiteral("QueryMP"),
           QStringLiteral("GroupBoxCarregamentos"),
           QStringLiteral("Ordens de Produção"),
           QStringLiteral("select cast('' as char(1)) as \"check\",carcod,pardes,carcadhorario\n"
                          "from car join par on carmotparcod=parcod"),
           QStringLiteral("carcadhorario"),
           QStringLiteral("carempparcod"),
           QStringLiteral("carcod"),
           QStringLiteral("Selecione ao menos um Carregamento."),
           {{"check", ftString, 1, QStringLiteral(" "), 18},
            {"carcod", ftInteger, 0, QStringLiteral("Cód.Carreg"), 80},
            {"carcadhorario", ftDateTime, 0, QStringLiteral("Data.Carreg"), 130},
            {"pardes", ftString, 60, QStringLiteral("Motorista"), 260}}})
    , GroupBoxCarregamentos(GroupBoxLista)
    , QueryMP(Query)
    , DsMP(Ds)
{
}

// GroupBoxCarregamentos, QueryMP and DsMP are further names for the group box, query and data
// source created by the base constructor, so there is nothing extra to free here.
TFormRelMapaSepConsolidado::~TFormRelMapaSepConsolidado() = default;

void TFormRelMapaSepConsolidado::Parametros(TPedidoRelatorio &p) const
{
    // The marked loads are the only parameter this form adds. The period and company merely narrow
    // the list on screen and are not sent to the report.
    p.Texto(QStringLiteral("P_CARCODS"), Marcados());
}

// --- access control ----------------------------------------------------------------------

TFormRelControleAcesso::TFormRelControleAcesso(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelControleAcesso"),
                   QStringLiteral("Relatório Controle de Acesso"),
                   QStringLiteral("RELATÓRIO CONTROLE DE ACESSO"))
{
    // This form has no period group, so its request carries no dates: the filters are company,
    // user, environment and routine, plus the grouping.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditUsu = Codigo(QStringLiteral("Usuário"), QStringLiteral("EditUsu"),
                     ConsultaLookupFiscal(TLookupFiscal::Usuario));
    EditAmb = Codigo(QStringLiteral("Ambiente"), QStringLiteral("EditAmb"),
                     ConsultaLookupFiscal(TLookupFiscal::Ambiente));
    EditRot = Codigo(QStringLiteral("Rotina"), QStringLiteral("EditRot"),
                     ConsultaLookupFiscal(TLookupFiscal::Rotina));
    cbGrupo = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbGrupo"),
                    {QStringLiteral("Usuário"), QStringLiteral("Rotina")});
}

TFormRelControleAcesso::~TFormRelControleAcesso() = default;

void TFormRelControleAcesso::Parametros(TPedidoRelatorio &p) const
{
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_FUNCOD"), EditUsu);
    p.Edit(QStringLiteral("P_AMB"), EditAmb);
    p.Edit(QStringLiteral("P_ROT"), EditRot);
    p.Indice(QStringLiteral("P_GRUPO"), cbGrupo->ItemIndex(), 1);
}

// --- annual mining report ----------------------------------------------------------------

TFormRelAnualLavra::TFormRelAnualLavra(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelAnualLavra"),
                   QStringLiteral("RELATÓRIO ANUAL DE LAVRA (RAL)"),
                   QStringLiteral("RELATÓRIO ANUAL DE LAVRA (RAL)"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    // As on the freight form, the description field is kept through EditEmpDes because the company
    // is sent with Lista.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
}

TFormRelAnualLavra::~TFormRelAnualLavra() = default;

void TFormRelAnualLavra::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
}

// --- funding contracts -------------------------------------------------------------------

TFormRelContratoVerba::TFormRelContratoVerba(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelContratoVerba"), QString(),
                   QStringLiteral("RELAÇÃO DE CONTRATO VERBA"))
{
    // There is no company field here either; the supplier is the only code asked for.
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditForn =
        Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"), TLookupRel::Fornecedor);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Fornecedor")});
    RGEx = Radio(QStringLiteral("Status"), QStringLiteral("RGEx"),
                 {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")});
}

TFormRelContratoVerba::~TFormRelContratoVerba() = default;

void TFormRelContratoVerba::Parametros(TPedidoRelatorio &p) const
{
    // The short date format, unlike the other requests of the family.
    p.Texto(QStringLiteral("P_DTDE"), Periodo.De->Date().toString(QStringLiteral("dd/MM/yyyy")));
    p.Texto(QStringLiteral("P_DTATE"), Periodo.Ate->Date().toString(QStringLiteral("dd/MM/yyyy")));
    // The supplier is converted here instead of being sent with Edit, so the report gets a number
    // in every case. " 0042 " becomes "42", while an empty field or a text that is not a whole
    // number becomes "0". No message is shown for such a text.
    bool ok = false;
    const qint64 fornecedor = EditForn->Text().trimmed().toLongLong(&ok);
    p.Texto(QStringLiteral("P_FORN"), QString::number(ok ? fornecedor : 0));
    p.Indice(QStringLiteral("P_STA"), RGEx->ItemIndex());
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
}
