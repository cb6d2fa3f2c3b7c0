/*
 * Lets the user enter, change, search and delete import invoices, with their items, expenses and
 * instalments. The constructor builds the widgets, FormCreate then attaches the lookups and
 * creates servico_, and FormShow opens the invoice dataset, resuming a pending invoice when the
 * user accepted it. The datasets live in dm_, shared by the screen, the item panel and the
 * service. Boxes not bound to a field are refilled by the record-change handler, and the
 * state-change handler enables or locks the editors. Toolbar actions go through servico_, and most
 * handlers run inside MostrandoFalha, which turns an exception into a warning.
 */
#include "receiving/imports/FormNFImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CabecalhoEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "receiving/imports/PainelItemImportacao.h"
#include "receiving/imports/ServicoNFImportacao.h"
#include "registrations/FormForn.h"
#include "registrations/MontagemTela.h"
#include "sales_queries/ValidacoesNFe.h"
#include "shell/RegistroWindows.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the screen is destroyed, so code holding this global
// can test it before use.
QPointer<TFormNFImportacao> FormNFImportacao;
// The remark as last read from or written to the invoice row. GravaObservacao compares the memo
// with it to skip a needless update. Being static, it is one value for the class, not one for each
// open screen.
QString TFormNFImportacao::ObservacaoGravada;

namespace {

// Shared by the supplier editor and its list button, which both refuse a supplier while the
// invoice has no operation.
const QString TextoSemOperacao = QStringLiteral("Informe a operação desta nota fiscal.");
const QString TextoFornecedorComItem =
    QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!");
// Registry value that keeps the caption of bbPro between sessions: FormCreate reads it and
// FormDestroy writes it.
const QString ChaveBotaoProduto = QStringLiteral("nf_bbpro_Caption");

// The typed header totals: editor, column, caption.
constexpr const char *CaixasValores[][3] = {{"DBEdit5", "nfvlpro", "Valor Produtos"},
                                            {"DBEdit10", "nfbcicms", "BC. ICMS"},
                                            {"DBEdit11", "nfvlicms", "Vl. ICMS"},
                                            {"DBEdit14", "nfvlfrete", "Frete"},
                                            {"DBEdit16", "nfvldesc", "Desconto"},
                                            {"DBEdit17", "nfvlisento", "Isento"},
                                            {"DBEdit19", "nfvloutrasdesp", "Outras Desp."},
                                            {"DBEdit18", "nfvlipi", "IPI"},
                                            {"DBEdit2", "nfvl", "Valor da Nota"}};

// The code editors of the screen and its panels with the lookup each one takes.
struct TLookupTela
{
    // Object names, compared with the name of the sender in RetornaSQLLookup. They must match the
    // names given to the widgets, or the lookup gets no statement.
    const char *Editor, *Botao;
    TEditorPesquisaNF Pesquisa;
};
// The first row whose editor or button has the sender's name decides the search. A click on
// "bbForn" and an exit from "DBEdit1" both reach the second row, so both search for a partner.
constexpr TLookupTela Lookups[] = {
    {"DBEditOpnfCod", "bbOpNF", TEditorPesquisaNF::Operacao},
    {"DBEdit1", "bbForn", TEditorPesquisaNF::Parceiro},
    {"DBEditTranspCod", "bbTransp", TEditorPesquisaNF::Transportadora},
    {"EditContaCod", "bbConta", TEditorPesquisaNF::Conta},
    {"EditCentroCustoCod", "bbCentroCusto", TEditorPesquisaNF::CentroCusto},
    {"EditCST", "bbCST", TEditorPesquisaNF::CST},
    {"EditCSTIPI", "bbCSTIPI", TEditorPesquisaNF::CSTIPI},
    {"EditCSTPisCofins", "bbCSTPISCOFINS", TEditorPesquisaNF::CSTPisCofins},
    {"EditCSOSN", "bbCSOSN", TEditorPesquisaNF::CSOSN},
    {"EditCFOP", "bbCFOP", TEditorPesquisaNF::CFOP},
    {"EditOPNFCod2", "bbOpNF2", TEditorPesquisaNF::OperacaoDespesa},
    {"EditForCod2", "bbForn2", TEditorPesquisaNF::FornecedorDespesa},
    {"EditTCCod", "bbTC", TEditorPesquisaNF::TipoCobranca},
    {"EditTCODCod", "bbTCOD", TEditorPesquisaNF::TipoCobranca},
    {"Edit10", "bbPro", TEditorPesquisaNF::Produto}};

// The lookups made when the screen opens: code editor, its descriptions, its button. The
// panels' editors not listed here get theirs with the panels.
struct TLookupCriado
{
    // Names resolved with findChild in FormCreate. A description that is not found is left out,
    // and a row whose editor is not found is skipped.
    const char *Editor;
    std::initializer_list<const char *> Descricoes;
    const char *Botao;
};
// An empty description list means that the lookup is created with the code editor and its button
// alone.
const TLookupCriado LookupsCriados[] = {
    {"DBEditOpnfCod", {"EditOpNFDes"}, "bbOpNF"},
    {"DBEdit1", {"EditForDes", "EditForFan"}, "bbForn"},
    {"DBEditTranspCod", {"EditTranspDes"}, "bbTransp"},
    {"EditContaCod", {"EditContaDes"}, "bbConta"},
    {"EditCentroCustoCod", {"EditCentroCustoDes"}, "bbCentroCusto"},
    {"EditTCCod", {"EditTCDes"}, "bbTC"},
    {"EditTCODCod", {"EditTCODDes"}, "bbTCOD"},
    {"EditOPNFCod2", {"EditOpNFDes2"}, "bbOpNF2"},
    {"EditForCod2", {"EditForDes2"}, "bbForn2"},
    {"EditCST", {}, "bbCST"},
    {"EditCSTIPI", {}, "bbCSTIPI"},
    {"EditCSTPisCofins", {}, "bbCSTPISCOFINS"}};

// What the state rules enable while the invoice is edited: the description boxes (info colour),
// the input editors (white) and the captions, combo boxes and list buttons.
const char *const DescricoesEdicao[] = {"EditTCDes", "EditTCODDes", "EditProDes",   "EditUveDes",
                                        "EditUN",    "EditForDes2", "EditOpNFDes2", "DBEditPed"};
// Edit1, EditTCCod, Edit2 and MkVenc are also in EditoresParcela, whose rule runs later and can
// disable them again.
const char *const EditoresEdicao[] = {"Edit1",
                                      "EditTCCod",
                                      "Edit2",
                                      "MkVenc",
                                      "EditTCODCod",
                                      "MKDEmi",
                                      "MKDSaid",
                                      "MKVencDesp",
                                      "EditOPNFCod2",
                                      "EditForCod2",
                                      "Edit5",
                                      "Edit6",
                                      "Edit7",
                                      "Edit8",
                                      "Edit9",
                                      "EditNFODObs",
                                      "EditCentroCustoCod",
                                      "EditContaCod",
                                      "Mnfobs",
                                      "Edit10",
                                      "EditQtde",
                                      "EditVlUnit",
                                      "EditCFOP",
                                      "EditCST",
                                      "EditCSOSN",
                                      "EditCSTIPI",
                                      "EditCSTPisCofins"};
// Names go through the same findChild filter as the editors, but these controls are enabled or
// disabled without changing colour.
const char *const BotoesEdicao[] = {"cbModelo", "cbDIUF",         "bbTC",    "bbTCOD", "bbOpNF",
                                    "bbTransp", "bbCentroCusto",  "bbConta", "bbForn", "bbPro",
                                    "bbseta",   "sbaddpro",       "bbCFOP",  "bbCST",  "bbCSOSN",
                                    "bbCSTIPI", "bbCSTPISCOFINS", "bbForn2", "bbOpNF2"};
// The instalment panel's editors, enabled by an operation that generates payables.
const char *const EditoresParcela[] = {"Edit1", "EditTCCod", "Edit2", "MkVenc"};

} // namespace

// The screen as the item panel's owner: the invoice's items, header and operation.
class TFormNFImportacao::TDonoItens : public TDonoPainelItemImportacao
{
public:
    // Keeps a reference, so the screen must outlive this object. It does, as the screen itself
    // holds it in donoItens_.
    explicit TDonoItens(TFormNFImportacao &tela) : tela_(tela) {}
    TDataSet *Itens() const override { return tela_.dm_->QNFI; }
    // Hands out the live field of the current invoice, not a copy of its value, so the panel sees
    // a supplier changed in the header at once.
    TField &CampoFornecedor() const override { return tela_.CampoNF("nfparcod"); }
    double ValorCabecalho(const QString &coluna) const override
    {
        return tela_.dm_->QNF->FieldByName(coluna).AsFloat();
    }
    int Operacao() const override
    {
        // Zero stands for "no operation" and is also the answer while the invoice dataset is
        // closed, when the field must not be read.
        return tela_.dm_->QNF->Active() ? tela_.CampoNF("nfopnfcod").AsInteger() : 0;
    }
    const RegistroOpnf &Opnf() const override { return tela_.dm_->Opnf; }
    // Read from the screen at each call, so a flag reset by PreparaNovaNota reaches the panel
    // without being passed on.
    bool ImportadaXML() const override { return tela_.ImportadaXML; }
    bool Editando() const override { return tela_.Editando(); }

private:
    TFormNFImportacao &tela_;
};

// The order matters: MontaCadastro sets up the registration frame, its buttons get their handlers
// next, and MontaTela fills the client area.
TFormNFImportacao::TFormNFImportacao(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormNFImportacao"));
    SetCaption(QStringLiteral("Entrada de Importação"));
    SetKeyPreview(true);
    resize(1100, 680);
    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("ENTRADA DE IMPORTAÇÃO [v26.01.26.01]");
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar | bcSair;
    c.PainelCodigo = pcNenhum;
    MontaCadastro(*this, c);
    tbNovo->OnClick = {this, &TFormNFImportacao::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormNFImportacao::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormNFImportacao::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormNFImportacao::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormNFImportacao::tbBuscarClick};
    tbImportar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImportar"), QStringLiteral("&Importar XML"),
                      QStringLiteral("Importar os itens do arquivo XML da declaração de "
                                     "importação"),
                      0);
    tbImportar->OnClick = {this, &TFormNFImportacao::tbImportarClick};
    MontaTela();
    // Hooked up after MontaTela because both handlers use PainelItens and the header boxes, which
    // do not exist before it.
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
}

// Defined here, where TDonoItens is a complete type, so that the smart pointer holding it can
// delete it.
TFormNFImportacao::~TFormNFImportacao() = default;

// Creates the data module on the first call and returns the same source afterwards, so it does not
// matter who asks first.
TDataSource *TFormNFImportacao::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMImportacao(this);
    return dm_->DsNF;
}

// Returns the field of the current record by reference, so a value set through it goes to the
// dataset. Methods that may run while QNF is closed test Active() before calling it.
TField &TFormNFImportacao::CampoNF(const char *nome) const
{
    return dm_->QNF->FieldByName(QString::fromLatin1(nome));
}

// True just for an invoice not saved yet. The supplier editor, the emission and entry date checks
// and the duplicate test depend on it, so a saved invoice being altered skips them.
bool TFormNFImportacao::Inserindo() const
{
    return dm_->QNF->State() == dsInsert;
}

// Active() is tested first so that a closed dataset counts as having no items instead of being
// asked whether it is empty.
bool TFormNFImportacao::TemItens() const
{
    return dm_->QNFI->Active() && !dm_->QNFI->IsEmpty();
}

// --- Layout ----------------------------------------------------------------------------------

void TFormNFImportacao::MontaTela()
{
    // Called for its effect: it makes sure dm_ exists before MontaCabecalho and the items grid
    // below use it directly.
    TDataSource *fonte = ObtemDataSource();
    auto *raiz = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    TabSheet1 = entrada::NovaPagina(PageControl1, "TabSheet1", "Notas Fiscais");
    TabSheet2 = entrada::NovaPagina(PageControl1, "TabSheet2", "Despesas");
    TabSheet3 = entrada::NovaPagina(PageControl1, "TabSheet3", "Itens");
    MontaCabecalho(TabSheet1);
    MontaDespesas(TabSheet2);
    // Must exist before the panel, whose constructor receives it by reference.
    donoItens_ = std::make_unique<TDonoItens>(*this);
    PainelItens = new TPainelItemImportacao(TabSheet3, *donoItens_);
    DBGrid2 = GradeColunas(TabSheet3, "DBGrid2", dm_->DsNFI,
                           {{"nfiprocod", "Código", 60},
                            {"nfiuvecod", "Emb.", 50},
                            {"proref", "Referência", 80},
                            {"prodes", "Descrição", 200},
                            {"nfiuvedes", "Embalagem", 90},
                            {"nfiqtde", "Qtde", 60},
                            {"nfiuvemult", "Mult.", 50},
                            {"nfivl", "Valor", 90},
                            {"nfivldesc", "Desconto", 70},
                            {"nficfopcod", "CFOP", 50},
                            {"nficstcod", "CST ICMS", 60},
                            {"nfialiqicms", "Alíq. ICMS", 70},
                            {"nfibcicms", "BC ICMS", 90},
                            {"nfivlicms", "Vl. ICMS", 80},
                            {"nfialiqicmsst", "Alíq. ST", 60},
                            {"nfibcicmsst", "BC ST", 80},
                            {"nfivlicmsst", "Vl. ST", 70},
                            {"nficstipicod", "CST IPI", 55},
                            {"nfialiqipi", "Alíq. IPI", 60},
                            {"nfibcipi", "BC IPI", 80},
                            {"nfivlipi", "Vl. IPI", 70},
                            {"nficstpiscofinscod", "CST PIS/COFINS", 70},
                            {"nfialiqpis", "Alíq. PIS", 60},
                            {"nfivlpis", "Vl. PIS", 70},
                            {"nfialiqcofins", "Alíq. COFINS", 70},
                            {"nfivlcofins", "Vl. COFINS", 70},
                            {"nfivlisento", "Isento", 70},
                            {"nfivloutros", "Outros", 70},
                            {"nfivloutrasdesp", "Outras Despesas", 80},
                            {"nfivloutrasdespforn", "Vl Outras Desp. Forn.", 90},
                            {"nfivldesprat", "Desp. Rateadas", 80},
                            {"nfivldespnrat", "Desp. Não Rateadas", 80},
                            {"nfivlfrete", "Frete", 70},
                            {"nfivlseguro", "Seguro", 70}});
    // Items are not typed into the grid. A double click or F2 takes the current one to the item
    // panel or to the choice of its product.
    DBGrid2->SetReadOnly(true);
    DBGrid2->setMinimumHeight(110);
    DBGrid2->OnDblClick = {this, &TFormNFImportacao::DBGrid2DblClick};
    auto *itens = new QVBoxLayout(TabSheet3);
    itens->setContentsMargins(2, 2, 2, 2);
    itens->setSpacing(2);
    itens->addWidget(PainelItens->PanelProduto);
    itens->addWidget(PainelItens->GroupTotais);
    itens->addWidget(DBGrid2, 1);
    (void)fonte;
}

// Creates the controls first, then lays them out in rows, and assigns the handlers last, when the
// widgets they belong to exist. The object names given here are what the lookup and state tables
// search for.
void TFormNFImportacao::MontaCabecalho(QWidget *p)
{
    TDataSource *fonte = dm_->DsNF;
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    v->addLayout(g);
    DBEditOpnfCod = NovoDBEdit(p, "DBEditOpnfCod", fonte, "nfopnfcod", 0, 60, false);
    bbOpNF = NovoBotaoLista(p, "bbOpNF", QStringLiteral("Listagem de Operações"));
    EditOpNFDes = NovaDescricao(p, "EditOpNFDes");
    DBEdit1 = NovoDBEdit(p, "DBEdit1", fonte, "nfparcod", 0, 70, false);
    bbForn = NovoBotaoLista(p, "bbForn", QStringLiteral("Listagem de Fornecedores"));
    EditForDes = NovaDescricao(p, "EditForDes");
    EditForFan = NovaDescricao(p, "EditForFan");
    sbaddfor = new TSpeedButton(p);
    sbaddfor->setObjectName(QStringLiteral("sbaddfor"));
    sbaddfor->SetCaption(QStringLiteral("+"));
    sbaddfor->SetHint(QStringLiteral("Cadastro de Fornecedores"));
    DBEditTranspCod = NovoDBEdit(p, "DBEditTranspCod", fonte, "nftranspcod", 0, 70, false);
    bbTransp = NovoBotaoLista(p, "bbTransp", QStringLiteral("Listagem de Transportadoras"));
    EditTranspDes = NovaDescricao(p, "EditTranspDes");
    DBEditPed = NovoDBEdit(p, "DBEditPed", fonte, "nfpccod", 8, 80);
    // Number and series are description boxes with no field behind them. CarregaControlesSQL fills
    // them from the saved row.
    EditNFNum = NovaDescricao(p, "EditNFNum");
    EditNFSerie = NovaDescricao(p, "EditNFSerie");
    DBEdit8 = NovoDBEdit(p, "DBEdit8", fonte, "nfcadhorario", 0, 140);
    DBEdit6 = NovoDBEdit(p, "DBEdit6", fonte, "nfdtemi", 0, 90);
    DBEdit7 = NovoDBEdit(p, "DBEdit7", fonte, "nfdtsai", 0, 90);
    // Not bound to a field either: tbGravarClick copies the model into nfmodelo just before
    // saving.
    cbModelo = entrada::NovoModeloNota(p);
    PanelTf = new TPanel(p);
    PanelTf->setObjectName(QStringLiteral("PanelTf"));
    // The captions and the stored values are parallel lists: choosing CIF stores "C" and FOB
    // stores "F" in nftipofrete.
    DBRadioGroupTf = NovoDBRadio(PanelTf, "DBRadioGroupTf", QStringLiteral("Tipo de Frete"), fonte,
                                 "nftipofrete", {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                 {QStringLiteral("C"), QStringLiteral("F")}, 2);
    DBRadioGroupTf->SetHint(
        QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    (new QVBoxLayout(PanelTf))->addWidget(DBRadioGroupTf);
    using entrada::Rotulo;
    g->addLayout(
        LinhaControles({Rotulo(p, QStringLiteral("Operação")), DBEditOpnfCod, bbOpNF, EditOpNFDes}),
        0, 0);
    g->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Fornecedor")), DBEdit1, bbForn,
                                 EditForDes, EditForFan, sbaddfor}),
                 1, 0);
    g->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Transp.")), DBEditTranspCod, bbTransp,
                                 EditTranspDes, Rotulo(p, QStringLiteral("Pedido")), DBEditPed}),
                 2, 0);
    g->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Número")), EditNFNum,
                                 Rotulo(p, QStringLiteral("Série")), EditNFSerie,
                                 Rotulo(p, QStringLiteral("Lançamento")), DBEdit8,
                                 Rotulo(p, QStringLiteral("Emissão")), DBEdit6,
                                 Rotulo(p, QStringLiteral("Saída")), DBEdit7,
                                 Rotulo(p, QStringLiteral("Modelo")), cbModelo, PanelTf}),
                 3, 0);
    auto *caixas = new QGridLayout;
    // Fills valores_ with the created editors by column name. The handler loop further down looks
    // them up there, so this has to run before it.
    entrada::MontaCaixasValores(p, caixas, fonte, CaixasValores, valores_);
    v->addLayout(caixas);
    DBEdit3 = NovoDBEdit(p, "DBEdit3", fonte, "nfpesobruto", 0, 90);
    DBEdit4 = NovoDBEdit(p, "DBEdit4", fonte, "nfpesoliq", 0, 90);
    auto *volume = new TGroupBox(QStringLiteral("Volume"), p);
    volume->setObjectName(QStringLiteral("GroupVolume"));
    DBEdit20 = NovoDBEdit(volume, "DBEdit20", fonte, "nfvol", 0, 70);
    DBEdit21 = NovoDBEdit(volume, "DBEdit21", fonte, "nfespecievolume", 0, 120);
    DBEdit22 = NovoDBEdit(volume, "DBEdit22", fonte, "nfnumeracaovolume", 0, 120);
    volume->setLayout(LinhaControles({Rotulo(volume, QStringLiteral("Quantidade")), DBEdit20,
                                      Rotulo(volume, QStringLiteral("Espécie")), DBEdit21,
                                      Rotulo(volume, QStringLiteral("Numeração")), DBEdit22}));
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Peso Bruto")), DBEdit3,
                                 Rotulo(p, QStringLiteral("Peso Líquido")), DBEdit4, volume}));
    // Account and cost centre are plain editors, outside the invoice dataset. Their codes are read
    // from the text and handed to servico_ on saving.
    EditContaCod = entrada::NovoEdit(p, "EditContaCod", 70);
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Listagem de Contas Gerenciais"));
    EditContaDes = NovaDescricao(p, "EditContaDes");
    EditCentroCustoCod = entrada::NovoEdit(p, "EditCentroCustoCod", 70);
    bbCentroCusto =
        NovoBotaoLista(p, "bbCentroCusto", QStringLiteral("Listagem de Centros de Custo"));
    EditCentroCustoDes = NovaDescricao(p, "EditCentroCustoDes");
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Conta")), EditContaCod, bbConta,
                                 EditContaDes, Rotulo(p, QStringLiteral("Centro de Custo")),
                                 EditCentroCustoCod, bbCentroCusto, EditCentroCustoDes}));
    GroupParcelas = new TGroupBox(QStringLiteral("Condições de Pagamento"), p);
    GroupParcelas->setObjectName(QStringLiteral("GroupParcelas"));
    MontaParcelas(GroupParcelas);
    v->addWidget(GroupParcelas, 1);
    v->addWidget(entrada::NovaObservacao(p, Mnfobs));

    bbOpNF->OnClick = {this, &TFormNFImportacao::bbOpNFClick};
    DBEdit1->OnEnter = {this, &TFormNFImportacao::DBEdit1Enter};
    DBEdit1->OnExit = {this, &TFormNFImportacao::DBEdit1Exit};
    bbForn->OnClick = {this, &TFormNFImportacao::bbFornClick};
    sbaddfor->OnClick = {this, &TFormNFImportacao::sbaddforClick};
    DBEdit6->OnEnter = {this, &TFormNFImportacao::DBEdit6Enter};
    DBEdit6->OnExit = {this, &TFormNFImportacao::DBEdit6Exit};
    DBEdit7->OnExit = {this, &TFormNFImportacao::DBEdit7Exit};
    DBEdit8->OnEnter = {this, &TFormNFImportacao::DBEdit8Enter};
    DBEdit8->OnExit = {this, &TFormNFImportacao::DBEdit8Exit};
    // Leaving a total recalculates the invoice value. DBEdit2 is left out because it shows that
    // value itself: with the handler on it, a value typed there would be overwritten as soon as
    // the user left the box.
    for (const auto &caixa : CaixasValores)
        if (QLatin1String(caixa[0]) != QLatin1String("DBEdit2"))
            valores_.value(QString::fromLatin1(caixa[1]))->OnExit = {
                this, &TFormNFImportacao::DBEdit5Exit};
    // The pair works together: entering keeps the current freight type, and the click handler goes
    // back to it when the change is refused.
    DBRadioGroupTf->OnEnter = {this, &TFormNFImportacao::DBRadioGroupTfEnter};
    DBRadioGroupTf->OnClick = {this, &TFormNFImportacao::DBRadioGroupTfChange};
    for (TEdit *e : {EditContaCod, EditCentroCustoCod})
        TCompCtrl::Cria(e)->AceitarNumeros();
}

// --- Life cycle ------------------------------------------------------------------------------

void TFormNFImportacao::FormCreate(QObject *sender)
{
    TFormCRUDDataSet::FormCreate(sender);
    {
        // The block closes the registry object as soon as the value is read. With nothing stored,
        // the button keeps the caption it was built with.
        TRegistroWindows registro;
        modoBuscaProduto_ = registro.LerString(ChaveBotaoProduto);
        if (auto *bbPro = findChild<TSpeedButton *>(QStringLiteral("bbPro"));
            bbPro && !modoBuscaProduto_.isEmpty())
            bbPro->SetCaption(modoBuscaProduto_);
    }
    SetHint(entrada::DicaDespesasNaoRateadas);
    PageControl1->SetActivePageIndex(0);
    // The lookups keep this function and call it later. It captures the screen, which lives at
    // least as long as the editors that own the lookups.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    for (const TLookupCriado &l : LookupsCriados) {
        auto *codigo = findChild<QWidget *>(QString::fromLatin1(l.Editor));
        // An editor that already has a lookup, such as one made by its panel, is skipped. A second
        // one would answer the same editor and button twice.
        if (!codigo || codigo->findChild<TCriadorLookup *>())
            continue;
        QList<QWidget *> descricoes;
        for (const char *d : l.Descricoes)
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(d)))
                descricoes << w;
        TCriadorLookup::Create(codigo, descricoes,
                               findChild<QWidget *>(QString::fromLatin1(l.Botao)), sql);
    }
    // Has to be ready before FormShow, which calls tbAlterarClick, and through it the service,
    // when a pending invoice is resumed.
    servico_ = std::make_unique<TServicoNFImportacao>(PanelTitulo->Caption(), dm_);
    OferecePendente();
}

// Decides what FormShow opens. NotaPendente ends with the code of the invoice to resume, or with
// zero when there is none or the user did not want it.
void TFormNFImportacao::OferecePendente()
{
    NotaPendente = 0;
    const int pendente =
        TServicoNFImportacao::NotaPendente(Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
    if (pendente <= 0)
        return;
    // Any answer other than Yes deletes the pending invoice, so the question is not merely about
    // opening it now or later.
    if (MostraMensagem(QStringLiteral("Você possui nota de importação pendente. Deseja continuar "
                                      "digitação?"),
                       MENS_CONFIRMACAO) == mrYes)
        NotaPendente = pendente;
    else
        TServicoNFImportacao::ExcluiNotaPendente(pendente);
}

void TFormNFImportacao::FormShow(QObject *sender)
{
    TFormCRUDDataSet::FormShow(sender);
    // NotaPendente is the statement's parameter. It is zero when no invoice is being resumed, and
    // the method then ends without going into edit.
    entrada::AbreComParametros(dm_->QNF, {NotaPendente});
    if (NotaPendente <= 0)
        return;
    // Runs after the dataset is open, because it needs nfcod. It also puts the saved account and
    // cost centre over the operation's defaults, which the record-change handler may have filled
    // in.
    CarregaContaCentroCusto();
    tbAlterarClick(nullptr);
}

// Stores the caption of bbPro before the base class does its own clean-up, while the button can
// still be found.
void TFormNFImportacao::FormDestroy(QObject *sender)
{
    if (auto *bbPro = findChild<TSpeedButton *>(QStringLiteral("bbPro"))) {
        TRegistroWindows registro;
        registro.GravarString(ChaveBotaoProduto, bbPro->Caption());
    }
    TFormCRUDDataSet::FormDestroy(sender);
}

void TFormNFImportacao::FormKeyPress(QObject *sender, QChar &key)
{
    // Keys other than Enter follow the base behaviour. Enter is decided entirely below and does
    // not reach the base handler.
    if (key != QChar(13)) {
        TFormCRUDDataSet::FormKeyPress(sender, key);
        return;
    }
    // The due dates take Enter themselves: they add the instalment or the expense document.
    const QString ativo = ActiveControl() ? ActiveControl()->objectName() : QString();
    // "Valor SISCOMEX" adds the item, except under an adjustment, where the quantity checks
    // the declaration and the operation before moving on.
    if (ativo == QLatin1String("EditQtde") && dm_->Opnf.TipoOperacao == QLatin1String("AJ") &&
        !PainelItens->ConfereDeclaracaoEOperacao()) {
        // An emptied key swallows the Enter, so the focus stays on the quantity until the check
        // passes.
        key = QChar();
        return;
    }
    // Returning with the key untouched leaves it to the editor. On EditDIVlSiscomex this depends
    // on the operation: with "IM" the editor gets the Enter, with "AJ" the code goes on and moves
    // to the next control.
    if (ativo == QLatin1String("MkVenc") || ativo == QLatin1String("MKVencDesp") ||
        (ativo == QLatin1String("EditDIVlSiscomex") &&
         dm_->Opnf.TipoOperacao != QLatin1String("AJ")))
        return;
    EnterComoTab(this, key);
}

void TFormNFImportacao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // F2 does the same as a double click on the grid. Without items the key goes on to the base
    // handler.
    if (key == VK_F2 && TemItens()) {
        DBGrid2DblClick(DBGrid2);
        return;
    }
    TFormCRUDDataSet::FormKeyDown(sender, key, shift);
}

void TFormNFImportacao::DBGrid2DblClick(QObject *)
{
    if (!TemItens())
        return;
    MostrandoFalha([&] {
        // A product code below 1 means that the item is not linked to a product yet, so the user
        // is taken to that choice first. Other items are loaded into the panel for editing.
        if (dm_->QNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger() < 1)
            AssociaProdutoItem();
        else
            PainelItens->CarregaItemGrid();
    });
}

void TFormNFImportacao::EstadoCRUD1aoMudarDeRegistro(TDataSet &)
{
    // The remark and the description boxes are not bound to the dataset, so they have to be
    // reloaded by hand whenever the record changes, or they would still show the previous invoice.
    CarregaObservacao();
    CarregaControlesSQL();
    // AtualizaOperacao replaces the account and cost centre boxes with the operation's defaults.
    // Running it while the record is being edited would discard what the user typed there.
    if (dm_->QNF->State() == dsBrowse)
        AtualizaOperacao();
    PainelItens->RecalculaTotais();
    AtualizaTotalParcelas();
    AtualizaTotalDespesas();
    HabilitaImportar();
}

void TFormNFImportacao::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Any state but consultation counts as editing, so inserting and altering unlock the same
    // controls.
    const bool editando = estado != tetConsulta;
    // Turns a table of names into the widgets that exist, skipping the rest. It is generic so that
    // it accepts the tables whatever their length.
    const auto existentes = [this](const auto &nomes) {
        QList<QWidget *> lista;
        for (const char *n : nomes)
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(n)))
                lista << w;
        return lista;
    };
    // Sets just the colour. The combo box is enabled further down, through BotoesEdicao, which
    // does not touch colours.
    if (auto *uf = findChild<TComboBox *>(QStringLiteral("cbDIUF")))
        uf->SetColor(editando ? clWindow : clBtnFace);
    HabilitaControlesCor(existentes(DescricoesEdicao), editando, clInfoBk);
    HabilitaControlesCor(existentes(EditoresEdicao), editando, clWindow);
    HabilitaControlesCor(PainelItens->EditoresPainel(), editando, clWindow);
    HabilitaControles(existentes(BotoesEdicao), editando);
    HabilitaImportar();
    // Must come after the general pass, which has already enabled these editors. With an operation
    // that does not generate payables they end up disabled even while editing; with no operation
    // chosen the general result stands.
    if (dm_->QNF->Active() && CampoNF("nfopnfcod").AsInteger() > 0)
        HabilitaControlesCor(existentes(EditoresParcela), editando && dm_->Opnf.GeraConta,
                             clWindow);
}

// --- Lookups ---------------------------------------------------------------------------------

void TFormNFImportacao::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // A null sender gives an empty name, which matches no row, and sql is then left as the caller
    // passed it.
    const QString nome = sender ? sender->objectName() : QString();
    for (const TLookupTela &l : Lookups) {
        if (nome != QLatin1String(l.Editor) && nome != QLatin1String(l.Botao))
            continue;
        TContextoPesquisaNF c;
        c.Empresa = Sessao.CodigoEmpresa;
        c.Parceiro = dm_->QNF->Active() ? CampoNF("nfparcod").AsInteger() : 0;
        // Status and type come from the operation last loaded by CarregaOperacao, so the
        // statements follow the invoice's operation only after AtualizaOperacao has run for it.
        c.StatusOperacao = dm_->Opnf.Status;
        c.TipoOperacao = dm_->Opnf.TipoOperacao;
        c.RotuloParceiro = QStringLiteral("Fornecedor");
        c.NivelCentroCusto = Sessao.NivelMaximoCentroCusto;
        // Limits the operations offered by the search to the import type, the same one
        // tbBuscarClick filters by.
        c.TiposOperacao = {QStringLiteral("IM")};
        // The origin depends on the supplier and the company and is worked out for the CFOP search
        // alone, which spares the other lookups the call.
        if (l.Pesquisa == TEditorPesquisaNF::CFOP)
            c.OrigemCFOP = TServicoEntradaNF::OrigemCFOP(c.Parceiro, c.Empresa);
        sql = TServicoEntradaNF::RetornaSQLPesquisa(l.Pesquisa, tipo, c).SqlComContexto();
        return;
    }
}

// --- Header rules ----------------------------------------------------------------------------

void TFormNFImportacao::AtualizaOperacao()
{
    // Comes first because the freight panel below and the instalment rule in the state handler
    // read dm_->Opnf.
    dm_->CarregaOperacao();
    PanelTf->setEnabled(dm_->Opnf.ConsistePedido);
    const int operacao = CampoNF("nfopnfcod").AsInteger();
    if (operacao <= 0)
        return;
    // Cleared before the defaults are applied, so that an operation without a default account or
    // cost centre does not keep those of the previous one.
    for (TEdit *e : {EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes})
        e->Clear();
    const TContaCentroCusto padrao = TServicoEntradaNF::ContaCentroCustoOperacao(operacao);
    // A code of zero means that the operation has no default, and the box stays empty instead of
    // showing 0.
    if (padrao.CentroCusto.Codigo != 0) {
        EditCentroCustoCod->SetText(QString::number(padrao.CentroCusto.Codigo));
        EditCentroCustoDes->SetText(padrao.CentroCusto.Descricao);
    }
    if (padrao.Conta.Codigo != 0) {
        EditContaCod->SetText(QString::number(padrao.Conta.Codigo));
        EditContaDes->SetText(padrao.Conta.Descricao);
    }
}

// Shows the account and cost centre saved with the invoice. When no account was saved, it falls
// back to the defaults of the operation.
void TFormNFImportacao::CarregaContaCentroCusto()
{
    const TContaCentroCusto c =
        TServicoEntradaNF::ContaCentroCustoEntrada(CampoNF("nfcod").AsInteger());
    if (c.Conta.Codigo <= 0) {
        // Needed even though AtualizaOperacao clears the same boxes: that method returns before
        // clearing them when the invoice has no operation.
        for (TEdit *e : {EditCentroCustoCod, EditCentroCustoDes, EditContaCod, EditContaDes})
            e->Clear();
        AtualizaOperacao();
        return;
    }
    EditContaCod->SetText(QString::number(c.Conta.Codigo));
    EditContaDes->SetText(c.Conta.Descricao);
    // An account may come without a cost centre. The box is then left empty, and tbGravarClick
    // will ask for the code before saving.
    EditCentroCustoCod->SetText(c.CentroCusto.Codigo > 0 ? QString::number(c.CentroCusto.Codigo)
                                                         : QString());
    EditCentroCustoDes->SetText(c.CentroCusto.Descricao);
}

void TFormNFImportacao::CarregaObservacao()
{
    const int nfcod = dm_->QNF->Active() ? CampoNF("nfcod").AsInteger() : 0;
    // The remark is read with its own statement by invoice code. With the dataset closed or no
    // code yet, it becomes empty, so the text of the previous invoice does not stay behind.
    ObservacaoGravada =
        nfcod > 0 ? RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod)
                        .AsString()
                  : QString();
    // Memo and saved copy start out equal, so GravaObservacao does nothing until the user changes
    // the text.
    Mnfobs->SetText(ObservacaoGravada);
}

void TFormNFImportacao::CarregaControlesSQL()
{
    // The order is tied to the select below: column 0 goes to the first box, column 3, the
    // operation's description with its status, to the fourth. Change both together.
    const QList<TEdit *> editores{EditForDes,  EditForFan, EditTranspDes,
                                  EditOpNFDes, EditNFNum,  EditNFSerie};
    const int nfcod = dm_->QNF->Active() ? CampoNF("nfcod").AsInteger() : 0;
    // Left joins keep the row when the supplier, carrier or operation is missing. An inner join
    // would then return nothing, and the number and series would be lost too.
    const std::optional<Variant> linha =
        nfcod > 0 ? RetornaLinhaSQL(
                        QStringLiteral("select f.pardes, f.parfan, t.pardes, opnfdes || ' - ' || "
                                       "opnfsta, nfnum, nfserie from nf left join par f on "
                                       "f.parcod = nfparcod left join par t on t.parcod = "
                                       "nftranspcod left join opnf on opnfcod = nfopnfcod where "
                                       "nfcod = :0"),
                        nfcod)
                  : std::nullopt;
    // Without a row, or with a null column, the box is emptied rather than left with the text of
    // the invoice shown before.
    for (int i = 0; i < editores.size(); ++i)
        editores[i]->SetText(linha && !(*linha)[i].IsNull() ? (*linha)[i].AsString() : QString());
}

void TFormNFImportacao::AjustaDataSaida()
{
    entrada::PreencheDataSaida(*dm_->QNF);
}

void TFormNFImportacao::VerificaNotaCadastrada()
{
    // The test needs number, supplier and series, and waits quietly until they are filled in. A
    // saved invoice is not tested, since its own row holds the same number, series and supplier.
    if (!Inserindo() || CampoNF("nfnum").IsNull() || CampoNF("nfparcod").AsInteger() <= 0 ||
        CampoNF("nfserie").AsString().isEmpty())
        return;
    // Throws instead of returning a result, so both the choice of a supplier and the saving stop
    // at this point.
    if (TServicoEntradaNF::NotaDuplicada(
            CampoNF("nfempparcod").AsInteger(), CampoNF("nfparcod").AsInteger(),
            CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString()))
        throw Exception(QStringLiteral("Nota Fiscal já cadastrada."));
}

// Writes the remark straight to the table by invoice code, outside the dataset. The row must
// already exist, which is why tbGravarClick calls it after servico_->Gravar.
void TFormNFImportacao::GravaObservacao()
{
    if (Mnfobs->Text() == ObservacaoGravada)
        return;
    ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1 "),
               VarArrayOf({Mnfobs->Text(), CampoNF("nfcod").AsInteger()}));
    // Remembered so that saving again without touching the memo does not repeat the update.
    ObservacaoGravada = Mnfobs->Text();
}

void TFormNFImportacao::MostraFalha(const Exception &e)
{
    const QString texto = TextoExcecao(e);
    // An exception whose text comes out empty is passed over without a message box.
    if (!texto.isEmpty())
        MostraMensagem(texto, MENS_ADVERTENCIA);
}

// Runs a handler's body and shows its failure as a warning. A return inside the body leaves just
// that body, so code placed after this call would still run.
void TFormNFImportacao::MostrandoFalha(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // Caught ahead of the general case, because EAbort is an Exception too and would otherwise
        // be shown as a failure. It goes on to the caller, which treats it as a silent stop.
        throw;
    } catch (const Exception &e) {
        MostraFalha(e);
    }
}

// A supplier chosen for a new invoice: its purchase order and instalments go, the exit date
// follows the emission, and the invoice must not be entered already.
void TFormNFImportacao::FornecedorEscolhido()
{
    CampoNF("nfpccod").Clear();
    AjustaDataSaida();
    // Throws when the invoice is already entered, so the instalments below are deleted only once
    // that test has passed.
    VerificaNotaCadastrada();
    ExcluiTodosRegistros(dm_->DsCPRPg);
}

// --- Header handlers -------------------------------------------------------------------------

void TFormNFImportacao::bbOpNFClick(QObject *sender)
{
    auto *lookup = DBEditOpnfCod->findChild<TCriadorLookup *>();
    // The sender tells the lookup whether the typed code or the list is wanted. The operation's
    // data is reloaded only when the lookup reports success.
    if (lookup &&
        lookup->Executar(sender == DBEditOpnfCod ? static_cast<QObject *>(DBEditOpnfCod) : bbOpNF))
        AtualizaOperacao();
}

void TFormNFImportacao::DBEdit1Enter(QObject *sender)
{
    // Kept so that the exit handler can tell a new code from one the user merely passed through.
    fornecedorEntrada_ = DBEdit1->Text().trimmed();
    RegistraCodigoEntrada(sender, {EditForDes, EditForFan});
}

void TFormNFImportacao::DBEdit1Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // The supplier of a saved invoice is not looked up again on exit, so passing through the box
    // leaves its order and instalments alone.
    if (!Inserindo()) {
        LookupConcluido = true;
        return;
    }
    MostrandoFalha([&] {
        if (CampoNF("nfopnfcod").AsInteger() <= 0) {
            // The refused code is removed before the message, so the record does not keep a
            // supplier chosen without an operation.
            CampoNF("nfparcod").Clear();
            LookupConcluido = true;
            throw Exception(TextoSemOperacao);
        }
        const QList<QWidget *> descricoes{EditForDes, EditForFan};
        // Leaving the box with the same code ends here. Without this test, a simple Tab through it
        // would reach FornecedorEscolhido, which clears the purchase order and deletes the
        // instalments.
        if (entrada::CodigoInalterado(DBEdit1, fornecedorEntrada_, descricoes))
            return;
        // With items already entered the supplier is locked. The call gets the field, the code on
        // entry and the description boxes, and a true result ends the exit before the lookup runs.
        if (entrada::CodigoTravadoPorItens(TemItens(), DBEdit1, CampoNF("nfparcod"),
                                           fornecedorEntrada_, descricoes, TextoFornecedorComItem,
                                           MENS_ADVERTENCIA))
            return;
        auto *lookup = DBEdit1->findChild<TCriadorLookup *>();
        if (!lookup || !lookup->Executar(DBEdit1))
            return;
        FornecedorEscolhido();
    });
}

// Applies the same two rules as the editor, items first and then the operation, before opening the
// list. There is no comparison with the earlier code: whatever is picked counts as a new choice.
void TFormNFImportacao::bbFornClick(QObject *)
{
    MostrandoFalha([&] {
        if (TemItens())
            throw Exception(TextoFornecedorComItem);
        if (CampoNF("nfopnfcod").AsInteger() <= 0) {
            CampoNF("nfparcod").Clear();
            LookupConcluido = true;
            throw Exception(TextoSemOperacao);
        }
        auto *lookup = DBEdit1->findChild<TCriadorLookup *>();
        if (!lookup || !lookup->Executar(bbForn))
            return;
        FornecedorEscolhido();
    });
}

void TFormNFImportacao::sbaddforClick(QObject *)
{
    // ShowModal blocks until the supplier screen is closed, and the unique_ptr then destroys it,
    // so a new one is created at each click.
    auto tela = std::make_unique<TFormForn>(this);
    tela->ShowModal();
}

void TFormNFImportacao::DBEdit6Enter(QObject *sender)
{
    dataEmissaoEntrada_ = DBEdit6->Text();
    DestacaControle(sender);
}

void TFormNFImportacao::DBEdit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // The conditions run from left to right, so the date is checked only on a new invoice and only
    // if its text changed since entry. A refusal brings the focus back to the box.
    if (Inserindo() && DBEdit6->Text() != dataEmissaoEntrada_ &&
        entrada::RecusaDataEmissao(*dm_->QNF))
        DBEdit6->SetFocus();
}

void TFormNFImportacao::DBEdit7Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Unlike the emission and entry dates, the exit date is checked on each exit, whatever the
    // state of the record and without comparing it with the earlier text.
    if (entrada::RecusaDataSaida(*dm_->QNF))
        DBEdit7->SetFocus();
}

void TFormNFImportacao::DBEdit8Enter(QObject *sender)
{
    dataLancamentoEntrada_ = DBEdit8->Text();
    DestacaControle(sender);
}

void TFormNFImportacao::DBEdit8Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Same rule as the emission date: the check is made just for a new invoice whose entry date
    // was changed during this visit to the box.
    if (Inserindo() && DBEdit8->Text() != dataLancamentoEntrada_ &&
        entrada::RecusaDataLancamento(*dm_->QNF))
        DBEdit8->SetFocus();
}

// The invoice's value: an import's ICMS base already holds the goods, the import taxes, the
// expenses and the ICMS itself.
void TFormNFImportacao::DBEdit5Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Writing nfvl requires a record in edit. Passing through the boxes while consulting must not
    // change the invoice.
    if (!Editando() || !dm_->QNF->EmEdicao())
        return;
    RecalculaValorNota();
}

// A positive ICMS base is taken as the invoice value; otherwise it is the sum of four totals. With
// a base of 1500 the value is 1500. With base 0, other expenses 50, products 1000, IPI 100 and
// ICMS 180 it is 1330. Freight, discount and exempt amounts do not enter the sum.
void TFormNFImportacao::RecalculaValorNota()
{
    const auto valor = [this](const char *c) { return CampoNF(c).AsFloat(); };
    CampoNF("nfvl").SetAsFloat(valor("nfbcicms") > 0 ? valor("nfbcicms")
                                                     : valor("nfvloutrasdesp") + valor("nfvlpro") +
                                                           valor("nfvlipi") + valor("nfvlicms"));
}

void TFormNFImportacao::DBRadioGroupTfEnter(QObject *)
{
    tipoFreteEntrada_ = DBRadioGroupTf->Value();
}

void TFormNFImportacao::DBRadioGroupTfChange(QObject *)
{
    // The expense dataset is passed along with the old and the new type, and the helper decides
    // whether the change may stand.
    if (!entrada::RecusaMudancaTipoFrete(dm_->QNFOD, Editando(), DBRadioGroupTf->Value(),
                                         tipoFreteEntrada_))
        return;
    // Both the radio group and its field are put back, so that the screen and the record agree on
    // the freight type.
    DBRadioGroupTf->SetValue(tipoFreteEntrada_);
    CampoNF("nftipofrete").SetAsString(tipoFreteEntrada_);
}

// --- Toolbar ---------------------------------------------------------------------------------

void TFormNFImportacao::tbNovoClick(QObject *)
{
    MostrandoFalha([&] {
        // Comes before the screen is cleared: if the service refuses a new invoice, the exception
        // skips PreparaNovaNota and the current one stays on view.
        servico_->Novo();
        PreparaNovaNota();
    });
}

void TFormNFImportacao::PreparaNovaNota()
{
    // The first page must be showing before the focus is set at the end, since the operation
    // editor sits on it.
    PageControl1->SetActivePageIndex(0);
    // The import flag and the last declaration outlive the invoice they came from. Without this
    // reset the new one would start with the previous invoice's data.
    ImportadaXML = false;
    importacao::UltimaDeclaracao = {};
    PainelItens->LimpaPainel();
    PainelItens->RecalculaTotais();
    Mnfobs->Clear();
    for (TEdit *e : {EditForDes, EditForFan, EditTranspDes, EditOpNFDes, EditNFNum, EditNFSerie,
                     EditContaCod, EditContaDes, EditCentroCustoCod, EditCentroCustoDes})
        e->Clear();
    // The operation comes first because the supplier is refused until one is chosen.
    DBEditOpnfCod->SetFocus();
}

// Also called by FormShow with a null sender to resume a pending invoice, so it must not depend on
// who called it.
void TFormNFImportacao::tbAlterarClick(QObject *)
{
    MostrandoFalha([&] {
        servico_->Alterar();
        PageControl1->SetActivePageIndex(0);
    });
}

// Lists the import invoices of the session's company, leaving out those with status "EX". The
// number is cast to text because the typed value is compared with LIKE.
void TFormNFImportacao::tbBuscarClick(QObject *)
{
    // The company is the session's, read by the server.
    if (!PesquisaRegistro(
            QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao,nfcadhorario,nfvl,"
                           "nfcadusuparcod from nf join par on cast(nfnum as varchar(254)) like "
                           ":0 and nftipoemissao = 'P' and nfempparcod = "
                           "current_setting('orvalek.empresa')::integer and parcod = nfparcod "
                           "join opnf on opnfnat = 'E' and opnftopnfcod = 'IM' and nfsta <> 'EX' "
                           "and opnfcod = nfopnfcod order by nfnum"),
            dm_->DsNF, &CampoNF("nfopnfcod"), true))
        return;
    // Reached only when an invoice was chosen. It replaces the operation's defaults, filled in by
    // the record change, with the account and cost centre saved for that invoice.
    CarregaContaCentroCusto();
}

void TFormNFImportacao::tbGravarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // Saving can start while the focus is still in a code editor whose exit handler has not
        // run, so the code in it is validated here.
        if (QObject *foco = ActiveControl())
            ValidaCodigoExistente(
                foco, [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); });
        // An empty or non-numeric text converts to 0, so one comparison refuses both a missing and
        // an unreadable code.
        if (EditCentroCustoCod->Text().trimmed().toInt() <= 0)
            throw Exception(QStringLiteral("Informe o Centro de Custo."));
        if (EditContaCod->Text().trimmed().toInt() <= 0)
            throw Exception(QStringLiteral("Informe a Conta Gerencial."));
        // The combo box is not bound, so the field is set here from the first two characters of
        // the chosen text, before the service saves the record.
        CampoNF("nfmodelo").SetAsString(cbModelo->Text().left(2));
        VerificaNotaCadastrada();
        // Whole days from emission to exit, ignoring the time of day. Emission on the 1st and exit
        // on the 12th give 11 and the stronger question; 8 to 10 days give the milder one; 7 or
        // fewer, or an exit before the emission, ask nothing here.
        const int dias = int(
            CampoNF("nfdtemi").AsDateTime().date().daysTo(CampoNF("nfdtsai").AsDateTime().date()));
        if (dias >= 11) {
            if (MostraMensagem(QStringLiteral("A data de saída não pode exceder em mais de dez "
                                              "dias a data de emissão! Deseja lançar mesmo "
                                              "assim?"),
                               MENS_CONFIRMACAO) != mrYes)
                Abort();
        } else if (dias > 7 &&
                   MostraMensagem(QStringLiteral("A data de saída pode estar errada. Ela supera "
                                                 "em 7(sete) dias a data de emissão. Deseja "
                                                 "continuar?"),
                                  MENS_CONFIRMACAO) == mrNo)
            Abort();
        // The service receives the two codes separately because they are not fields of the invoice
        // dataset.
        servico_->Gravar(EditContaCod->Text().trimmed().toInt(),
                         EditCentroCustoCod->Text().trimmed().toInt());
        GravaObservacao();
        // Reads the description boxes, number and series back from the row just saved.
        CarregaControlesSQL();
    } catch (const EAbort &) {
        // A question answered No stops the save: nothing more to say.
    } catch (const TExcecaoDataSet &e) {
        // Goes back to the header page before the message. This handler has to precede the general
        // one, which would otherwise catch the dataset exception as well.
        PageControl1->SetActivePageIndex(0);
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        // Gives the text for a refusal it recognises. An empty result means some other failure,
        // which is shown with its own text.
        const QString recusa = TServicoEntradaNF::MensagemRecusaGravacao(e);
        if (!recusa.isEmpty())
            MostraMensagem(recusa, MENS_ADVERTENCIA);
        else
            MostraFalha(e);
    }
}

void TFormNFImportacao::tbExcluirClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    MostrandoFalha([&] {
        // The code is read at the start because the checks below need it while the invoice is
        // still the current record.
        const int nfcod = CampoNF("nfcod").AsInteger();
        const TExclusaoNF exclusao =
            TServicoEntradaNF::VerificaStatusExclusao(nfcod, Sessao.CodigoUsuario);
        // Applies to operations of type "DC" alone. When the credit check fails, the body ends
        // here and nothing is deleted.
        if (dm_->Opnf.TipoOperacao == QLatin1String("DC") &&
            !ValidaCreditoDevolucaoNF(CampoNF("nfdevolnfcod").AsInteger(),
                                      CampoNF("nfvl").AsFloat()))
            return;
        // The stock and freight document checks matter only for an invoice with this status. Their
        // results are not used, so it takes an exception from one of them to stop the deletion. An
        // operation with status "C" skips the stock check but not the freight one.
        if (exclusao == TExclusaoNF::Atualizada) {
            if (dm_->Opnf.Status != QLatin1String("C"))
                TServicoEntradaNF::VerificaEstoqueParaExclusao(nfcod, Sessao.CodigoEmpresa,
                                                               dm_->Opnf);
            TServicoEntradaNF::VerificaConhecimentoFrete(CampoNF("nfconhecfretecod").AsInteger(),
                                                         Sessao.CodigoEmpresa);
        }
        // Stays last, after the checks that can still stop the deletion.
        servico_->Excluir();
    });
}
