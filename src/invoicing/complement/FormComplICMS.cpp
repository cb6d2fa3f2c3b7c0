/*
 * Runs the screen that enters an ICMS complement invoice, and the picker that chooses its base
 * invoice. The first page sets the direction. On the second, an operation is chosen, then a base
 * invoice, whose items are copied into the grid to receive tax values before saving. State lives
 * in dados_ (header), itens_ (rows) and copias_ (the rows as loaded, against which edits are
 * judged), and inserindo_ tells a draft being typed from a saved record being viewed. Handlers
 * change this state first and then redraw through MostraCabecalho, MostraItens and AtualizaEstado.
 * Opening QueryNF replaces all of it with the stored complement.
 */
#include "invoicing/complement/FormComplICMS.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/WizardPageControl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/FormProcesso.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "documents/nfe/component/FisNFe.h"
#include "invoicing/complement/ImportaXMLComplICMS.h"
#include "invoicing/complement/TipoOperacao.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormComplICMS> FormComplICMS;

namespace {

// Describes one grid column. The position in ColunasItens is the grid's column index, so
// reordering entries also moves PrimeiraColunaEditavel and the stretched column set in MontaTela.
struct TColunaItem
{
    // Key into TItemComplICMS::Campos and also the column name looked up when a stored item is
    // read. For proref, prodes and fpecodproforn, TextoItem reads the item's own members instead.
    const char *Campo;
    // Holds UTF-8 because some headings carry accents; MontaTela converts it with fromUtf8, while
    // Campo is plain ASCII.
    const char *Titulo;
    // True shows two decimals with thousands separators; false shows the number as it is, without
    // padding.
    bool Monetaria;
};

// The grid's columns: five read-only ones, then the typed tax values.
const TColunaItem ColunasItens[] = {
    {"nfiprocod", "Cód.Prod", false},
    {"proref", "Ref", false},
    {"fpecodproforn", "Cód.Forn", false},
    {"prodes", "Produto", false},
    {"nfiuvedes", "Embalagem", false},
    {"nfibcicms", "BC. ICMS", true},
    {"nfialiqicms", "Aliq.ICMS", false},
    {"nfivlicms", "Valor ICMS", true},
    {"nfibcicmsst", "BC. ICMS ST.", true},
    {"nfialiqicmsst", "Aliq.ICMS.ST", false},
    {"nfivlicmsst", "Valor ICMS ST.", true},
    {"nfivloutrasdesp", "Valor Outras Desp.", true},
    {"nfidifalpercicmsdest", "Difal Aliq.ICMS", false},
    {"nfidifalvlicmsdest", "Difal Vl.ICMS", false},
};
// Index of "nfibcicms", the sixth entry. Columns 0 to 4 are locked in MostraItem and ignored in
// DBGridNFEntrCellChanged, so this must move if a read-only column is added or removed.
constexpr int PrimeiraColunaEditavel = 5;

// Null gives an empty cell, which stays distinct from a typed zero. A monetary 1234.5 reads
// "1.234,50" and a monetary 0 reads "0,00", while a rate of 18 reads just "18".
QString TextoValor(const Variant &v, bool monetaria)
{
    if (v.IsNull())
        return {};
    return monetaria ? FormatFloat(QStringLiteral("#,##0.00"), v.AsFloat())
                     : FloatToStr(v.AsFloat());
}

// `coluna` indexes ColunasItens and is not range-checked. The three descriptive columns come from
// members of the item, the rest from Campos, where a missing key reads as Null and so shows empty.
QString TextoItem(const TItemComplICMS &item, int coluna)
{
    const TColunaItem &c = ColunasItens[coluna];
    const QString campo = QString::fromLatin1(c.Campo);
    if (campo == QLatin1String("proref"))
        return item.Referencia;
    if (campo == QLatin1String("prodes"))
        return item.Descricao;
    if (campo == QLatin1String("fpecodproforn"))
        return item.CodigoFornecedor;
    const Variant v = item.Valor(campo);
    // Read-only columns are shown as plain text, so a product code never goes through number
    // formatting.
    if (coluna < PrimeiraColunaEditavel)
        return v.IsNull() ? QString() : v.AsString();
    return TextoValor(v, c.Monetaria);
}

// Any value other than ComplEntrada answers "S". Callers for which another direction means "no
// filter" must test for that themselves, as CondicoesModo does.
QString Natureza(int direcao)
{
    return direcao == ComplEntrada ? QStringLiteral("E") : QStringLiteral("S");
}

void Aviso(const QString &texto)
{
    MostraMensagem(texto, MENS_ADVERTENCIA);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormComplICMSListaNF::TFormComplICMSListaNF(QWidget *parent) : TFormLNF(parent)
{
    setObjectName(QStringLiteral("FormComplICMSListaNF"));
    Modo = QLatin1Char('C');
    // The caller sets StatusOperacao after construction, so the parameter can only be prepared
    // when the form is shown, and before FormShow runs. It is supplied under the same test that
    // makes CondicoesModo add ":statusop"; the two must stay in step, or the statement and its
    // parameters disagree.
    OnShow = {this, [this](QObject *s) {
                  if (!StatusOperacao.isEmpty())
                      ParametrosExtras = {{QStringLiteral("statusop"), Variant(StatusOperacao)}};
                  FormShow(s);
                  SetCaption(QStringLiteral("Lançamento de Complemento de ICMS [v18.01.04.01]"));
              }};
}

// Returns extra "and ..." fragments for the list's statement. The status travels as a parameter,
// while the fragments joined as text are built only from fixed codes and the letter from Natureza.
QStringList TFormComplICMSListaNF::CondicoesModo() const
{
    QStringList c;
    if (SomentePropria)
        c << QStringLiteral("and nf.nftipoemissao = 'P'");
    if (!StatusOperacao.isEmpty())
        c << QStringLiteral("and opnfsta = :statusop");
    c << QStringLiteral("and opnftopnfcod not in ('AJ') and nf.nfsta <> 'NA'")
      << QStringLiteral("and opnftopnfcod <> '") + TipoOperacaoParaTexto(TTipoOperacao::IC) +
             QLatin1Char('\'');
    // With ComplSaida this adds "and opnfnat = 'S'"; a direction that is neither constant adds
    // nothing and leaves both natures in the list.
    if (Direcao == ComplEntrada || Direcao == ComplSaida)
        c << QStringLiteral("and opnfnat = '") + Natureza(Direcao) + QLatin1Char('\'');
    return c;
}

// The registration time decides the order, and the number only separates invoices registered at
// the same moment.
QString TFormComplICMSListaNF::OrdemNotas() const
{
    return QStringLiteral("order by nf.nfcadhorario desc, nf.nfnum desc");
}

// ---------------------------------------------------------------------------------------------

TFormComplICMS::TFormComplICMS(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormComplICMS"));
    SetCaption(QStringLiteral("Complemento de Nota Fiscal"));
    SetKeyPreview(true);
    resize(1100, 690);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SQL().SetText(QStringLiteral("select * from nf where nfcod = :0"));
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    // This hook is how a stored complement reaches the screen: saving only has to open QueryNF
    // with the new code, and AbreComplementoGravado fills header and grid.
    QueryNF->AfterOpen = {this, [this](TDataSet &) { AbreComplementoGravado(); }};
    FisNFe1 = new TFisNFe(this);
    FisNFe1->setObjectName(QStringLiteral("FisNFe1"));
    MontaTela();

    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEdit1, {EditOpNFDes}, bbOpNF, sql);
    // Taken after TCriadorLookup::Create, so the wrapper below keeps whatever exit handler the
    // lookup installed. Moving this above Create would lose that handler.
    const TNotifyEvent saidaLookup = DBEdit1->OnExit;
    // Order matters. AceitaOperacao first refuses a changed code when items exist, then the
    // lookup's handler runs, and DBEdit1Exit comes last because it judges the operation by the
    // description shown in EditOpNFDes.
    DBEdit1->OnExit = {this, [this, saidaLookup](QObject *s) {
                           if (!AceitaOperacao())
                               return;
                           if (saidaLookup)
                               saidaLookup(s);
                           DBEdit1Exit(s);
                       }};
    // The lookup's own button, behind the check that items were not copied yet.
    const TNotifyEvent listagem = bbOpNF->OnClick;
    bbOpNF->OnClick = {this, [this, listagem](QObject *s) {
                           if (!itens_.empty()) {
                               bbOpNFClick(s);
                               return;
                           }
                           if (listagem)
                               listagem(s);
                           // Repeats what leaving the field does, so that status and issue type
                           // also follow an operation chosen from the list.
                           DBEdit1Exit(s);
                       }};
    DBEditNFComplNum->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    // Space opens the base invoice picker while a draft is open. The key is cleared so that the
    // field does not handle it as well.
    DBEdit22->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                if (key == QLatin1Char(' ') && inserindo_) {
                                    key = QChar();
                                    bbLnfClick(s);
                                }
                            }};
    // Needs PageControl1, which MontaTela creates; DefineTipoNota on the next line likewise
    // touches labels, edits and buttons that must already exist.
    wizard_ = std::make_unique<TWizardPageControl>(PageControl1);
    DefineTipoNota(ComplSaida);
    AtualizaEstado();
}

// Destroying wizard_ needs the complete TWizardPageControl type, which this file includes.
TFormComplICMS::~TFormComplICMS() = default;

void TFormComplICMS::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    v->addWidget(
        CriaPainelTitulo(this, QStringLiteral("COMPLEMENTO DE NOTA FISCAL [v24.05.21.01]")));
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TSTipoNota = PageControl1->AddPage(QStringLiteral("Tipo"));
    TSTipoNota->SetName(QStringLiteral("TSTipoNota"));
    TSNotaFiscal = PageControl1->AddPage(QStringLiteral("Nota Fiscal"));
    TSNotaFiscal->SetName(QStringLiteral("TSNotaFiscal"));
    v->addWidget(PageControl1, 1);

    auto *tipo = new QVBoxLayout(TSTipoNota);
    bbSaida = new TSpeedButton(TSTipoNota);
    bbSaida->SetName(QStringLiteral("bbSaida"));
    bbSaida->SetCaption(QStringLiteral("Complemento de Saída"));
    bbEntrada = new TSpeedButton(TSTipoNota);
    bbEntrada->SetName(QStringLiteral("bbEntrada"));
    bbEntrada->SetCaption(QStringLiteral("Complemento de Entrada"));
    for (TSpeedButton *b : {bbSaida, bbEntrada}) {
        b->setMinimumSize(320, 60);
        tipo->addWidget(b, 0, Qt::AlignHCenter);
    }
    tipo->addStretch();
    // The direction is set before the page changes, so the second page appears with the right
    // caption, partner label and number fields.
    bbSaida->OnClick = {this, [this](QObject *) {
                            DefineTipoNota(ComplSaida);
                            wizard_->IrParaPagina(1);
                        }};
    bbEntrada->OnClick = {this, [this](QObject *) {
                              DefineTipoNota(ComplEntrada);
                              wizard_->IrParaPagina(1);
                          }};

    auto *p = new QVBoxLayout(TSNotaFiscal);
    ToolBar1 = CriaBarraBotoes(TSNotaFiscal);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, false, true);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    tbImportarXML =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImportarXML"), QStringLiteral("&Importar XML"),
                      QStringLiteral("Importar XML"), 5);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    p->addWidget(ToolBar1);
    tbNovo->OnClick = {this, &TFormComplICMS::tbNovoClick};
    tbGravar->OnClick = {this, &TFormComplICMS::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormComplICMS::tbBuscarClick};
    tbImportarXML->OnClick = {this, &TFormComplICMS::tbImportarXMLClick};
    // Goes back to the choice of direction and leaves the form open; closing happens with Escape
    // on that first page.
    tbSair->OnClick = {this, [this](QObject *) { wizard_->IrParaPagina(0); }};

    auto novoEdit = [](QWidget *pai, const char *nome, int largura, bool leitura) {
        auto *e = new TEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->setFixedWidth(largura);
        if (leitura) {
            e->SetReadOnly(true);
            e->SetColor(clBtnFace);
        }
        return e;
    };
    DBEdit1 = novoEdit(TSNotaFiscal, "DBEdit1", 70, false);
    bbOpNF = NovoBotaoLista(TSNotaFiscal, "bbOpNF", QStringLiteral("Listagem de Operações"));
    EditOpNFDes = NovaDescricao(TSNotaFiscal, "EditOpNFDes");
    DBEdit22 = novoEdit(TSNotaFiscal, "DBEdit22", 80, false);
    // Read-only but still able to take focus, which the space shortcut relies on. The number
    // itself comes from the picker or from a stored record.
    DBEdit22->SetReadOnly(true);
    bbLnf = NovoBotaoLista(TSNotaFiscal, "bbLnf", QStringLiteral("Nota fiscal base"));
    bbLnf->OnClick = {this, &TFormComplICMS::bbLnfClick};
    DBEdit23 = novoEdit(TSNotaFiscal, "DBEdit23", 40, true);
    LabelPar = new TLabel(QStringLiteral("Cliente"), TSNotaFiscal);
    LabelPar->setObjectName(QStringLiteral("LabelPar"));
    DBEditParCod = novoEdit(TSNotaFiscal, "DBEditParCod", 70, true);
    EditParDes = NovaDescricao(TSNotaFiscal, "EditParDes");
    EditParFan = NovaDescricao(TSNotaFiscal, "EditParFan");
    DBEditNFComplNum = novoEdit(TSNotaFiscal, "DBEditNFComplNum", 80, false);
    DBEditNFComplNum->SetMaxLength(6);
    DBEditNFComplSerie = novoEdit(TSNotaFiscal, "DBEditNFComplSerie", 40, false);
    DBEditNFComplSerie->SetMaxLength(3);

    p->addLayout(LinhaControles(
        {new QLabel(QStringLiteral("Operação"), TSNotaFiscal), DBEdit1, bbOpNF, EditOpNFDes}));
    p->addLayout(LinhaControles({new QLabel(QStringLiteral("Nota Base"), TSNotaFiscal), DBEdit22,
                                 bbLnf, new QLabel(QStringLiteral("Série"), TSNotaFiscal), DBEdit23,
                                 LabelPar, DBEditParCod, EditParDes, EditParFan}));
    p->addLayout(
        LinhaControles({new QLabel(QStringLiteral("Número"), TSNotaFiscal), DBEditNFComplNum,
                        new QLabel(QStringLiteral("Série"), TSNotaFiscal), DBEditNFComplSerie}));
    Mnfobs = new TMemo(TSNotaFiscal);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->setMaximumHeight(70);
    p->addWidget(new QLabel(QStringLiteral("Observação"), TSNotaFiscal));
    p->addWidget(Mnfobs);

    DBGridNFEntr = new QTableWidget(0, int(std::size(ColunasItens)), TSNotaFiscal);
    DBGridNFEntr->setObjectName(QStringLiteral("DBGridNFEntr"));
    QStringList titulos;
    for (const auto &c : ColunasItens)
        titulos << QString::fromUtf8(c.Titulo);
    DBGridNFEntr->setHorizontalHeaderLabels(titulos);
    DBGridNFEntr->verticalHeader()->setVisible(false);
    DBGridNFEntr->horizontalHeader()->setDefaultSectionSize(72);
    // Column 3 is "prodes", the product description, which takes the width the fixed columns leave
    // over.
    DBGridNFEntr->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    DBGridNFEntr->verticalHeader()->setDefaultSectionSize(22);
    // cellChanged fires for cells set by code as well as for typed ones. That is why MostraItens
    // and MostraItem block the table's signals while they fill it.
    connect(DBGridNFEntr, &QTableWidget::cellChanged, this,
            [this](int l, int c) { DBGridNFEntrCellChanged(l, c); });
    p->addWidget(DBGridNFEntr, 1);
}

void TFormComplICMS::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    wizard_->IrParaPagina(0);
}

// Escape works in steps: on the first page it closes the form, during a draft it offers to abandon
// it, and otherwise it returns to the first page. Other keys go to the base form.
void TFormComplICMS::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Cleared before any dialog opens, so the key counts as handled on every path, including a
        // refused confirmation.
        key = 0;
        if (PageControl1->ActivePage() == TSTipoNota) {
            Close();
            return;
        }
        if (inserindo_) {
            if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                               MENS_CONFIRMACAO) != mrYes)
                return;
            inserindo_ = false;
            itens_.clear();
            copias_.clear();
            // The direction outlives the reset because it belongs to the page the user is on, not
            // to the abandoned draft.
            const int direcao = dados_.Direcao;
            dados_ = TDadosComplICMS{};
            dados_.Direcao = direcao;
            baseNumero_.clear();
            baseSerie_.clear();
            // If a complement was open before the draft began, its row is still in QueryNF and is
            // shown again; otherwise header and grid are emptied.
            if (QueryNF->Active() && !QueryNF->IsEmpty())
                AbreComplementoGravado();
            else {
                MostraCabecalho();
                MostraItens();
            }
            AtualizaEstado();
            return;
        }
        wizard_->IrParaPagina(0);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Only an incoming complement has its number and series typed, so those two fields open for
// ComplEntrada and are locked for ComplSaida. tbGravarClick reads them under the same condition.
void TFormComplICMS::DefineTipoNota(int direcao)
{
    dados_.Direcao = direcao;
    const bool entrada = direcao == ComplEntrada;
    SetCaption(QStringLiteral("Complemento de Nota Fiscal de ") +
               (entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída")));
    LabelPar->SetCaption(entrada ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"));
    for (TEdit *e : {DBEditNFComplNum, DBEditNFComplSerie}) {
        e->SetReadOnly(!entrada);
        e->SetColor(entrada ? clWindow : clInfoBk);
    }
    AtualizaEstado();
}

// Derives every button and lock from inserindo_ and the direction, so call it after changing
// either. New and search are available only outside a draft; saving, the lookups and grid editing
// only inside one.
void TFormComplICMS::AtualizaEstado()
{
    tbNovo->SetEnabled(!inserindo_);
    tbBuscar->SetEnabled(!inserindo_);
    tbGravar->SetEnabled(inserindo_);
    tbImportarXML->SetEnabled(inserindo_ && dados_.Direcao == ComplEntrada);
    bbOpNF->SetEnabled(inserindo_);
    bbLnf->SetEnabled(inserindo_);
    DBEdit1->SetReadOnly(!inserindo_);
    Mnfobs->SetReadOnly(!inserindo_);
    DBGridNFEntr->setEditTriggers(inserindo_ ? QAbstractItemView::AllEditTriggers
                                             : QAbstractItemView::NoEditTriggers);
}

// Supplies the statements for the operation lookup and leaves `sql` untouched for any other
// sender. Type 1 finds the description of one code, type 2 lists operations by description. Both
// share the filter, so a typed code cannot bring in an operation that the list would hide.
void TFormComplICMS::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender != DBEdit1 && sender != bbOpNF)
        return;
    // The nature is the screen's direction, one of two fixed letters.
    const QString filtro = QStringLiteral(" opnfnat = '") + Natureza(dados_.Direcao) +
                           QStringLiteral("' and opnftopnfcod in ('") +
                           TipoOperacaoParaTexto(TTipoOperacao::IC) +
                           QStringLiteral("') and opnfsit <> 'I'");
    if (tipo == 1)
        sql = QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') as descricao from "
                             "opnf where opnfcod = :0 and") +
              filtro;
    else if (tipo == 2)
        sql = QStringLiteral("select opnfcod as \"Código\", opnfdes || ' - ' || coalesce(opnfsta, "
                             "'') as \"Descrição\" from opnf where opnfdes || ' - ' || "
                             "coalesce(opnfsta, '') like :0 and") +
              filtro + QStringLiteral(" order by 2");
}

// Starts a draft, and is the one place in this file that sets inserindo_ to true. Everything from
// the previous record is dropped except the direction, and the company and user come from the
// session.
void TFormComplICMS::tbNovoClick(QObject *)
{
    const int direcao = dados_.Direcao;
    dados_ = TDadosComplICMS{};
    dados_.Direcao = direcao;
    dados_.Empresa = Sessao.CodigoEmpresa;
    dados_.Usuario = Sessao.CodigoUsuario;
    dados_.Emissao = DataHoraServidor();
    // Both dates start from the same server time, so the check in tbGravarClick passes unless
    // something changes one of them.
    dados_.Saida = dados_.Emissao;
    itens_.clear();
    copias_.clear();
    statusOperacao_.clear();
    emissaoOperacao_ = 0;
    baseNumero_.clear();
    baseSerie_.clear();
    inserindo_ = true;
    MostraCabecalho();
    MostraItens();
    AtualizaEstado();
    DBEdit1->SetFocus();
}

// Answers whether the typed operation may stand. With no items any code may; with items only the
// code already in dados_ passes, and another is put back with a warning.
bool TFormComplICMS::AceitaOperacao()
{
    if (itens_.empty() || DBEdit1->Text().trimmed() == QString::number(dados_.Operacao))
        return true;
    bbOpNFClick(DBEdit1);
    return false;
}

void TFormComplICMS::bbOpNFClick(QObject *)
{
    // Items were copied for the operation chosen: it stays.
    DBEdit1->SetText(QString::number(dados_.Operacao));
    DBEdit1->SetFocus();
    Aviso(QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"));
}

void TFormComplICMS::DBEdit1Exit(QObject *)
{
    bool ok = false;
    const int codigo = DBEdit1->Text().trimmed().toInt(&ok);
    // The code counts only if it is a number and the lookup left a description; otherwise the
    // operation becomes 0, which bbLnfClick and tbGravarClick both refuse.
    dados_.Operacao = ok && !EditOpNFDes->Text().isEmpty() ? codigo : 0;
    statusOperacao_.clear();
    emissaoOperacao_ = 0;
    if (dados_.Operacao <= 0)
        return;
    auto q = AbreConsultaSQL(
        QStringLiteral("select opnfsta, opnftipoemissaonf from opnf where opnfcod = :0"),
        dados_.Operacao);
    statusOperacao_ = q->FieldByName(QStringLiteral("opnfsta")).AsString().trimmed();
    // Becomes 1 for type "T" and 0 for anything else. SelecionaNotaBase limits the picker to
    // invoices of own issue when it is 0.
    emissaoOperacao_ =
        q->FieldByName(QStringLiteral("opnftipoemissaonf")).AsString() == QLatin1String("T") ? 1
                                                                                             : 0;
}

void TFormComplICMS::bbLnfClick(QObject *)
{
    if (!inserindo_)
        return;
    if (dados_.Operacao <= 0) {
        Aviso(QStringLiteral("Selecione a operação de nota fiscal."));
        return;
    }
    try {
        SelecionaNotaBase();
    } catch (const Exception &e) {
        Aviso(e.Message());
    }
}

// Returns false with the draft unchanged if the picker is cancelled. Otherwise it replaces the
// base invoice, partner, observation and all items, so values typed for an earlier base invoice
// are discarded.
bool TFormComplICMS::SelecionaNotaBase()
{
    std::unique_ptr<TFormComplICMSListaNF> picker(new TFormComplICMSListaNF(this));
    picker->Direcao = dados_.Direcao;
    picker->SomentePropria = emissaoOperacao_ == 0;
    picker->StatusOperacao = statusOperacao_;
    if (picker->ShowModal() != mrOk)
        return false;
    // This query belongs to the picker, so the fields are copied into locals before picker.reset()
    // destroys it.
    TQuery *nota = picker->QueryNF;
    dados_.NotaBase = nota->FieldByName(QStringLiteral("nfcod")).AsInteger();
    const int numero = nota->FieldByName(QStringLiteral("nfnum")).AsInteger();
    const QString serie = nota->FieldByName(QStringLiteral("nfserie")).AsString();
    const QDate emissao = nota->FieldByName(QStringLiteral("nfdtemi")).AsDateTime().date();
    picker.reset();
    baseNumero_ = QString::number(numero);
    baseSerie_ = serie;
    DBEdit22->SetText(baseNumero_);
    DBEdit23->SetText(baseSerie_);
    Mnfobs->SetText(ObservacaoComplICMS(numero, serie, emissao));
    CarregaParceiroNotaBase();
    itens_ = CarregaItensNotaBase(dados_.NotaBase);
    // Keeps the untouched rows as the reference for edits. DBGridNFEntrCellChanged uses one row
    // index for both vectors, so they must keep the same length and order.
    copias_ = itens_;
    MostraItens();
    return true;
}

// Takes the partner from the base invoice rather than from the user, so the complement goes to the
// same partner. Needs dados_.NotaBase to be set first.
void TFormComplICMS::CarregaParceiroNotaBase()
{
    auto q = AbreConsultaSQL(QStringLiteral("select parcod, pardes, parfan from par join nf on "
                                            "nfparcod = parcod where nfcod = :0"),
                             dados_.NotaBase);
    dados_.Parceiro = q->FieldByName(QStringLiteral("parcod")).AsInteger();
    DBEditParCod->SetText(QString::number(dados_.Parceiro));
    EditParDes->SetText(q->FieldByName(QStringLiteral("pardes")).AsString());
    EditParFan->SetText(q->FieldByName(QStringLiteral("parfan")).AsString());
}

// Writes dados_ to the fields, showing codes of 0 as empty. Descriptions are only cleared here,
// when their code is absent; for a code that is present, the caller must have filled them or do so
// afterwards.
void TFormComplICMS::MostraCabecalho()
{
    DBEdit1->SetText(dados_.Operacao > 0 ? QString::number(dados_.Operacao) : QString());
    if (dados_.Operacao <= 0)
        EditOpNFDes->Clear();
    DBEdit22->SetText(baseNumero_);
    DBEdit23->SetText(baseSerie_);
    DBEditParCod->SetText(dados_.Parceiro > 0 ? QString::number(dados_.Parceiro) : QString());
    if (dados_.Parceiro <= 0) {
        EditParDes->Clear();
        EditParFan->Clear();
    }
    DBEditNFComplNum->SetText(dados_.Numero > 0 ? QString::number(dados_.Numero) : QString());
    DBEditNFComplSerie->SetText(dados_.Serie);
    Mnfobs->SetText(dados_.Observacao);
}

void TFormComplICMS::MostraItens()
{
    const QSignalBlocker bloqueio(DBGridNFEntr);
    // A second guard beside the signal blocker: DBGridNFEntrCellChanged returns at once while this
    // is set.
    mostrando_ = true;
    DBGridNFEntr->setRowCount(int(itens_.size()));
    for (int l = 0; l < int(itens_.size()); ++l)
        MostraItem(l);
    mostrando_ = false;
}

// Rebuilds all cells of one row from itens_. The nested blocker is harmless inside MostraItens,
// since it restores the earlier blocked state when it ends.
void TFormComplICMS::MostraItem(int linha)
{
    const QSignalBlocker bloqueio(DBGridNFEntr);
    for (int c = 0; c < int(std::size(ColunasItens)); ++c) {
        auto *celula = new QTableWidgetItem(TextoItem(itens_[size_t(linha)], c));
        if (c < PrimeiraColunaEditavel)
            celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
        else
            celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the new cell and deletes the one it replaces, so pointers
        // to old cells must not be kept across this call.
        DBGridNFEntr->setItem(linha, c, celula);
    }
}

// Moves a typed cell into its item. An empty cell becomes Null rather than zero, and text that is
// not a number is undone by redrawing the row from the unchanged item.
void TFormComplICMS::DBGridNFEntrCellChanged(int linha, int coluna)
{
    if (mostrando_ || !inserindo_ || linha < 0 || linha >= int(itens_.size()) ||
        coluna < PrimeiraColunaEditavel)
        return;
    // Copied as a string because MostraItem replaces the cell, and the warning still quotes what
    // was typed.
    const QString digitado = DBGridNFEntr->item(linha, coluna)->text();
    QString texto = digitado.trimmed();
    Variant valor = Variant::Null();
    if (!texto.isEmpty()) {
        // "1.000,00" as shown: the thousands points go before reading the number.
        texto.remove(QLatin1Char('.'));
        double numero = 0;
        if (!TryStrToFloat(texto, numero)) {
            MostraItem(linha);
            Aviso(QStringLiteral("Valor inválido: ") + digitado);
            return;
        }
        valor = Variant(numero);
    }
    DigitaValorComplICMS(itens_[size_t(linha)], QString::fromLatin1(ColunasItens[coluna].Campo),
                         valor, copias_[size_t(linha)]);
    // The whole row is redrawn because one entry can change two cells: with a base of 1.000,00,
    // typing 18 as the ICMS rate also sets the tax value to 180,00.
    MostraItem(linha);
}

// Checks run from the most basic to the most specific, and the first failure is shown as a
// warning. A failure before or during the save leaves inserindo_ true, so the draft stays open for
// correction.
void TFormComplICMS::tbGravarClick(QObject *)
{
    if (!inserindo_)
        return;
    if (MostraMensagem(
            QStringLiteral("Tem certeza que deseja gravar esse Complemento de Nota Fiscal?"),
            MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        if (dados_.Operacao <= 0)
            throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
        if (itens_.empty())
            throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
        if (std::none_of(itens_.begin(), itens_.end(), [](const auto &i) { return i.Alterado; }))
            throw Exception(MensagemSemItensComplICMS);
        // Compares days only, so an issue time later than the departure time on the same day is
        // accepted.
        if (dados_.Emissao.date() > dados_.Saida.date())
            throw Exception(
                QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
        // An outgoing complement skips this and keeps the number and series held in dados_. Text
        // that is not a number gives 0 here.
        if (dados_.Direcao == ComplEntrada) {
            dados_.Numero = DBEditNFComplNum->Text().trimmed().toInt();
            dados_.Serie = DBEditNFComplSerie->Text().trimmed();
        }
        dados_.Observacao = Mnfobs->Text();
        const TComplICMSGravado gravado = GravaComplementoICMS(dados_, itens_, this);
        // Cleared as soon as the save has succeeded and before the record is reopened. If
        // reopening fails, the save button is still disabled and the same draft cannot be saved
        // twice.
        inserindo_ = false;
        QueryNF->Close();
        QueryNF->Params()[0].SetValue(Variant(gravado.Codigo));
        // Triggers AbreComplementoGravado through AfterOpen, so the screen then shows what was
        // stored, including the number given, instead of the draft.
        QueryNF->Open();
    } catch (const Exception &e) {
        Aviso(e.Message());
    }
    AtualizaEstado();
}

// Rebuilds the whole screen state from QueryNF's current row and ends any draft. Does nothing if
// the query is closed or found no row.
void TFormComplICMS::AbreComplementoGravado()
{
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    const TDataSet &q = *QueryNF;
    auto campo = [&q](const char *nome) { return q.FieldByName(QString::fromLatin1(nome)); };
    TDadosComplICMS d;
    // The direction is kept from the screen instead of being read from the row; tbBuscarClick
    // searches only operations of that direction, so the two agree.
    d.Direcao = dados_.Direcao;
    d.Empresa = campo("nfempparcod").AsInteger();
    d.Operacao = campo("nfopnfcod").AsInteger();
    d.Parceiro = campo("nfparcod").AsInteger();
    d.NotaBase = campo("nfdevolnfcod").AsInteger();
    d.Numero = campo("nfnum").AsInteger();
    d.Serie = campo("nfserie").AsString();
    d.Observacao = campo("nfobs").AsString();
    dados_ = d;
    inserindo_ = false;
    baseNumero_ = campo("nfdevolnum").AsString();
    baseSerie_ = campo("nfdevolserie").AsString();
    // Runs before the descriptions are written, because it clears those whose code is 0.
    MostraCabecalho();
    auto desc = AbreConsultaSQL(
        QStringLiteral("select (select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf "
                       "where opnfcod = :0) as opdes, pardes, parfan from par where parcod = :1"),
        VarArrayOf({d.Operacao, d.Parceiro}));
    EditParDes->SetText(desc->FieldByName(QStringLiteral("pardes")).AsString());
    EditParFan->SetText(desc->FieldByName(QStringLiteral("parfan")).AsString());
    EditOpNFDes->SetText(desc->FieldByName(QStringLiteral("opdes")).AsString());

    itens_.clear();
    auto q2 = AbreConsultaSQL(
        QStringLiteral("select nfi.*, proref, prodes from nfi join pro on procod = nfiprocod "
                       "where nfinfcod = :0 order by nfiseq"),
        campo("nfcod").Value());
    for (q2->First(); !q2->Eof(); q2->Next()) {
        TItemComplICMS item;
        for (const auto &c : ColunasItens) {
            const QString nome = QString::fromLatin1(c.Campo);
            // Only columns present in the result are stored; others stay absent from Campos and
            // show as empty.
            if (TField *f = q2->FindField(nome))
                item.Campos.insert(nome, f->Value());
        }
        item.Referencia = q2->FieldByName(QStringLiteral("proref")).AsString();
        item.Descricao = q2->FieldByName(QStringLiteral("prodes")).AsString();
        itens_.push_back(item);
    }
    copias_ = itens_;
    MostraItens();
    AtualizaEstado();
}

// Searches by part of the number among the session company's complements of the current direction.
// DsNF is tied to QueryNF, whose AfterOpen displays a record once it is opened.
void TFormComplICMS::tbBuscarClick(QObject *)
{
    const QString sql =
        QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, pardes as \"Razao\" from nf join "
                       "par on parcod = nfparcod join opnf on opnfcod = nfopnfcod where "
                       "nfempparcod = ") +
        SQLEmpresaSessao() +
        QStringLiteral(" and cast(nfnum as varchar(20)) like :0 and opnftopnfcod = '") +
        TipoOperacaoParaTexto(TTipoOperacao::IC) + QStringLiteral("' and opnfnat = '") +
        Natureza(dados_.Direcao) + QStringLiteral("' order by nfcod");
    PesquisaRegistro(sql, DsNF, nullptr, true);
    DBEdit1->SetFocus();
}

void TFormComplICMS::tbImportarXMLClick(QObject *)
{
    try {
        // Runs before the file dialog, so a draft that cannot take an import is refused before the
        // user looks for a file.
        VerificaImportacaoXMLComplICMS(dados_);
    } catch (const Exception &e) {
        Aviso(e.Message());
        return;
    }
    TOpenDialog dialogo(this);
    dialogo.Filter = QStringLiteral("NFe|*.XML");
    dialogo.Title = QStringLiteral("Selecione o arquivo a importar");
    if (!dialogo.Execute())
        return;
    arquivoXML_ = dialogo.FileName;
    // Disabled while the import runs; AtualizaEstado at the end enables it again if the draft
    // still allows importing.
    tbImportarXML->SetEnabled(false);
    try {
        TProcessamento processamento(
            [this](TFormProcesso *janela) {
                // The importer works on the form's own dados_ and itens_ and sends its progress
                // lines to the process window through the callback.
                TImportaXMLComplICMS importacao(*FisNFe1, dados_, itens_,
                                                [janela](const QString &texto, int cor) {
                                                    janela->AdicionarMensagem(texto, cor);
                                                });
                importacao.ImportaXML(arquivoXML_);
            },
            this);
        processamento.Executar();
    } catch (const Exception &e) {
        Aviso(e.Message());
    }
    // Reached after a failed import too, so header and grid show whatever dados_ and itens_ hold
    // at that point.
    MostraCabecalho();
    MostraItens();
    AtualizaEstado();
}
