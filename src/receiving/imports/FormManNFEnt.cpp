/*
 * Lays out and drives a maintenance screen for stored incoming invoices on top of TFormManNF,
 * which supplies shared controls and the save. The constructor creates the data module, binds the
 * header, tax and item controls to its data sources, and hooks the few events that need a
 * reaction. Loaded data then flows through AtualizaTela, which fills the controls that are not
 * bound to a field: party details, observation and item totals. Edits go straight into the
 * datasets, so handlers first register the typed text and then ask the data module to check or
 * complete it.
 */
#include "receiving/imports/FormManNFEnt.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/imports/DMManNFEnt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so a test against null tells whether
// the screen exists.
QPointer<TFormManNFEnt> FormManNFEnt;

namespace {

// Builds one column of the totals grid: the caption in row 0 and an empty right-aligned label in
// row 1. The returned label belongs to pai; MostraTotaisItens fills it later.
TLabel *Total(QWidget *pai, QGridLayout *grade, int coluna, const QString &rotulo, const char *nome)
{
    grade->addWidget(new TLabel(rotulo, pai), 0, coluna);
    auto *l = new TLabel(QString(), pai);
    l->SetName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight);
    grade->addWidget(l, 1, coluna);
    return l;
}

// The item grid's columns in their order.
const TColunaItemNF ColunasItens[] = {
    {"nfiprocod", "Código", true},
    {"nfiuvecod", "Embalagem", true},
    {"proref", "ProRef", true},
    {"prodes", "Produto", true},
    {"nfiqtde", "Qtde", true},
    {"nfiuvemult", "Mult", true},
    {"nfivl", "Valor", false},
    {"nfivldesc", "Vl.Desc", true},
    {"nfiaprovcredicms", "Cred.ICMS.NF", false},
    {"estaprovcredicms", "Créd.ICMS.Pro", true},
    {"nficfopcod", "CFOP", false},
    {"nficsosncod", "CSOSN", false},
    {"nficstcod", "CST.ICMS", false},
    {"nfibcicms", "BC.ICMS", false},
    {"nfialiqicms", "Aliq.ICMS", false},
    {"nfivlicms", "Vl.ICMS", false},
    {"nfibcicmsst", "BC.ICMS.Subst", false},
    {"nfivlicmsst", "ICMS.Subst", false},
    {"nficstpiscofinscod", "CST.Pis/Cofins", false},
    {"nfibcpis", "BC.PIS", false},
    {"nfialiqpis", "Aliq.PIS", false},
    {"nfibcqtpis", "BC.QT.PIS", false},
    {"nfivlpautapis", "Vl.Pauta.PIS", false},
    {"nfivlpis", "Vl.PIS", false},
    {"vlpis", "Vl.PIS.Calc", true},
    {"nfibccofins", "BC.COFINS", false},
    {"nfialiqcofins", "Aliq.COFINS", false},
    {"nfibcqtcofins", "BC.QT.COFINS", false},
    {"nfivlpautacofins", "Vl.Pauta.COFINS", false},
    {"nfivlcofins", "Vl.COFINS", false},
    {"vlcofins", "Vl.COFINS.Calc", true},
    {"nficstipicod", "CST.IPI", false},
    {"nfialiqipi", "Aliq. IPI", false},
    {"nfivlipi", "Valor IPI", false},
    {"nfivlisento", "Isento", false},
    {"nfivloutros", "Vl.Outros", false},
    {"nfivldespnrat", "Desp.Não.Rat", false},
    {"nfivldesprat", "Desp.Rat", true},
    {"nfivlfrete", "Frete", false},
    {"nfivlseguro", "Seguro", true},
    {"nficbenef", "Cod.Beneficio", false},
};
// Zero-based positions in ColunasItens, used to attach lookups to grid columns. Counting from
// nfiprocod as 0, nficfopcod is 10, nficstcod 12, nficstpiscofinscod 18 and nficstipicod 31.
// Inserting or moving a column above one of these means changing its number here, or the lookup
// lands on a neighbour.
constexpr int ColunaCFOP = 10, ColunaCST = 12, ColunaPisCofins = 18, ColunaIPI = 31;

} // namespace

TFormManNFEnt::TFormManNFEnt(QWidget *parent)
    : TFormManNF(new TDMManNFEnt, QStringLiteral("formmannf"), QStringLiteral("E"),
                 TDMManNFEnt::Banner, parent)
{
    setObjectName(QStringLiteral("FormManNFEnt"));
    SetCaption(QStringLiteral("Manutenção de Notas de Entrada"));
    resize(1150, 690);
    // The cast relies on Dados() returning the TDMManNFEnt handed to the base constructor above;
    // passing another data module there would make dm_ invalid.
    dm_ = static_cast<TDMManNFEnt *>(Dados());
    TDataSource *nf = dm_->DsNF;
    // With AutoEdit on, typing in a bound control is enough to put the invoice dataset into edit
    // mode.
    nf->SetAutoEdit(true);

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    v->addWidget(PanelTitulo);

    GroupCabecalho = new TGroupBox(p);
    GroupCabecalho->SetName(QStringLiteral("GroupCabecalho"));
    GroupCabecalho->SetCaption(QStringLiteral("Cabeçalho"));
    auto *gc = new QGridLayout(GroupCabecalho);
    gc->setVerticalSpacing(1);
    QWidget *g = GroupCabecalho;
    DBEdit3 = CampoNota(g, gc, 0, 0, QStringLiteral("Número"), "DBEdit3", nf, "nfnum", 0, true);
    DBEdit4 = CampoNota(g, gc, 0, 1, QStringLiteral("Série"), "DBEdit4", nf, "nfserie", 0, true);
    DBEdit6 = CampoNota(g, gc, 0, 2, QStringLiteral("Emissão"), "DBEdit6", nf, "nfdtemi");
    DBEdit7 = CampoNota(g, gc, 0, 3, QStringLiteral("Saída"), "DBEdit7", nf, "nfdtsai");
    DBEdit8 = CampoNota(g, gc, 0, 4, QStringLiteral("Entrada"), "DBEdit8", nf, "nfcadhorario");
    gc->addWidget(new TLabel(QStringLiteral("Modelo"), g), 0, 5);
    // cbModelo, like DBEdit28 and the carrier and operation lines below, comes from the base form;
    // here it is just given a place in this grid.
    gc->addWidget(cbModelo, 1, 5);
    DBEditTipoFrete = CampoNota(g, gc, 0, 6, QStringLiteral("Tipo Frete"), "DBEditTipoFrete", nf,
                                "nftipofrete", 0, true);
    gc->addWidget(new TLabel(QStringLiteral("Chave"), g), 2, 0);
    gc->addWidget(DBEdit28, 3, 0, 1, 4);
    gc->addWidget(new TLabel(QStringLiteral("Transportadora"), g), 2, 4);
    gc->addLayout(LinhaTransportadora(), 3, 4, 1, 3);
    gc->addWidget(new TLabel(QStringLiteral("Operação"), g), 4, 0);
    gc->addLayout(LinhaOperacao(), 5, 0, 1, 3);
    LabelParceiro = new TLabel(QStringLiteral("CNPJ"), g);
    LabelParceiro->SetName(QStringLiteral("LabelParceiro"));
    gc->addWidget(LabelParceiro, 4, 3);
    auto *linhaPar = new QHBoxLayout;
    // The party code is the bound field of this line. The four edits after it are plain
    // descriptions that AtualizaTela looks up from that code.
    DBEditPar = new TDBEdit(g);
    DBEditPar->SetName(QStringLiteral("DBEditPar"));
    DBEditPar->SetDataSource(nf);
    DBEditPar->SetDataField(QStringLiteral("nfparcod"));
    DBEditPar->setMaximumWidth(70);
    linhaPar->addWidget(DBEditPar);
    EditCNPJ = CriaEditDescricao(g, QStringLiteral("EditCNPJ"));
    EditCNPJ->setMaximumWidth(140);
    linhaPar->addWidget(EditCNPJ);
    EditForDes = CriaEditDescricao(g, QStringLiteral("EditForDes"));
    linhaPar->addWidget(EditForDes, 2);
    EditFantasia = CriaEditDescricao(g, QStringLiteral("EditFantasia"));
    linhaPar->addWidget(EditFantasia, 1);
    EditMunicipio = CriaEditDescricao(g, QStringLiteral("EditMunicipio"));
    linhaPar->addWidget(EditMunicipio, 1);
    gc->addLayout(linhaPar, 5, 3, 1, 4);
    DBEditPesoLiq =
        CampoNota(g, gc, 6, 0, QStringLiteral("Peso Líquido"), "DBEditPesoLiq", nf, "nfpesoliq");
    DBEditPesoBruto =
        CampoNota(g, gc, 6, 1, QStringLiteral("Peso Bruto"), "DBEditPesoBruto", nf, "nfpesobruto");
    DBEditEspecie =
        CampoNota(g, gc, 6, 2, QStringLiteral("Espécie"), "DBEditEspecie", nf, "nfespecievolume");
    DBEdit5 = CampoNota(g, gc, 6, 3, QStringLiteral("Volumes"), "DBEdit5", nf, "nfvol");
    v->addWidget(GroupCabecalho);

    GroupImposto = new TGroupBox(p);
    GroupImposto->SetName(QStringLiteral("GroupImposto"));
    GroupImposto->SetCaption(QStringLiteral("Cálculo do Imposto"));
    auto *gi = new QGridLayout(GroupImposto);
    gi->setVerticalSpacing(1);
    QWidget *t = GroupImposto;
    DBEditbcicms =
        CampoNota(t, gi, 0, 0, QStringLiteral("BC. ICMS"), "DBEditbcicms", nf, "nfbcicms");
    DBEditvlicms =
        CampoNota(t, gi, 0, 1, QStringLiteral("Vl ICMS"), "DBEditvlicms", nf, "nfvlicms");
    DBEditbcicmsst =
        CampoNota(t, gi, 0, 2, QStringLiteral("BC ICMSST"), "DBEditbcicmsst", nf, "nfbcicmsst");
    DBEditvlicmsst =
        CampoNota(t, gi, 0, 3, QStringLiteral("Vl ICMSST"), "DBEditvlicmsst", nf, "nfvlicmsst");
    DBEditvlpro = CampoNota(t, gi, 0, 4, QStringLiteral("Vl Prod."), "DBEditvlpro", nf, "nfvlpro");
    DBEditvldesc =
        CampoNota(t, gi, 0, 5, QStringLiteral("Desconto"), "DBEditvldesc", nf, "nfvldesc", 0, true);
    DBEditvldesc->setToolTip(QStringLiteral("Desconto total da nota que deve ser rateado nos "
                                            "itens."));
    DBEditvlisento = CampoNota(t, gi, 0, 6, QStringLiteral("Vl Isento"), "DBEditvlisento", nf,
                               "nfvlisento", 0, true);
    DBEditvlfrete =
        CampoNota(t, gi, 2, 0, QStringLiteral("Vl Frete"), "DBEditvlfrete", nf, "nfvlfrete");
    DBEditvlseguro = CampoNota(t, gi, 2, 1, QStringLiteral("Vl Seguro"), "DBEditvlseguro", nf,
                               "nfvlseguro", 0, true);
    DBEditvloutrasdesp = CampoNota(t, gi, 2, 2, QStringLiteral("Outras Despesas"),
                                   "DBEditvloutrasdesp", nf, "nfvloutrasdesp", 0, true);
    DBEditvlipi = CampoNota(t, gi, 2, 3, QStringLiteral("Vl IPI"), "DBEditvlipi", nf, "nfvlipi");
    DBEdit2 = CampoNota(t, gi, 2, 4, QStringLiteral("Valor"), "DBEdit2", nf, "nfvl", 0, true);
    DBEditvloutros = CampoNota(t, gi, 2, 5, QStringLiteral("Vl Outros"), "DBEditvloutros", nf,
                               "nfvloutros", 0, true);
    v->addWidget(GroupImposto);

    GroupTotaisItens = new TGroupBox(p);
    GroupTotaisItens->SetName(QStringLiteral("GroupTotaisItens"));
    GroupTotaisItens->SetCaption(QStringLiteral("Totais Itens"));
    auto *gt = new QGridLayout(GroupTotaisItens);
    gt->setVerticalSpacing(1);
    QWidget *ti = GroupTotaisItens;
    lbBaseICMS = Total(ti, gt, 0, QStringLiteral("BC. ICMS"), "lbBaseICMS");
    lbValorICMS = Total(ti, gt, 1, QStringLiteral("Vl ICMS"), "lbValorICMS");
    lbBaseICMSST = Total(ti, gt, 2, QStringLiteral("BC ICMSST"), "lbBaseICMSST");
    lbValorICMSST = Total(ti, gt, 3, QStringLiteral("Vl ICMSST"), "lbValorICMSST");
    lbValorProduto = Total(ti, gt, 4, QStringLiteral("Vl Prod."), "lbValorProduto");
    lbValorIPI = Total(ti, gt, 5, QStringLiteral("Vl IPI"), "lbValorIPI");
    v->addWidget(GroupTotaisItens);

    DBGridNFI = new TDBGrid(p);
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetDataSource(dm_->DsNFI);
    AdicionaColunasItens(DBGridNFI, ColunasItens, int(std::size(ColunasItens)), "prodes");
    v->addWidget(DBGridNFI, 1);
    using C = TDMManNF::TColunaLookup;
    // Each pair ties a grid position to the kind of fiscal code looked up there, so the constants
    // must match the column order passed just above.
    AdicionaLookupsItens(DBGridNFI, {{ColunaCFOP, C::CFOP},
                                     {ColunaCST, C::CST},
                                     {ColunaPisCofins, C::PisCofins},
                                     {ColunaIPI, C::IPI}});
    // The totals are recalculated after every stored item row, so the labels follow corrections
    // without reloading the invoice.
    dm_->QueryNFI->AfterPost = [this](TDataSet &) { MostraTotaisItens(); };

    v->addWidget(new TLabel(QStringLiteral("Observação"), p));
    Mnfobs = new TMemo(p);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->setMaximumHeight(50);
    v->addWidget(Mnfobs);

    DBEdit7->OnExit = {this, &TFormManNFEnt::DBEdit7Exit};
    DBEditvldesc->OnExit = {this, &TFormManNFEnt::DBEditvldescExit};
    DBEdit2->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               FiltraTeclaDecimal(key, DBEdit2->Text(), false, false);
                           }};
    // Has to stay last: it writes to the description edits, the memo and the total labels, which
    // are null until the code above has created them. Inside this constructor the virtual call
    // already reaches this class's own version.
    AtualizaTela();
}

TFormManNFEnt::~TFormManNFEnt() = default;

// The memo is not bound to a dataset field, so this override is how its typed text reaches the
// base form.
QString TFormManNFEnt::Observacao() const
{
    return Mnfobs->Text();
}

// Shows the item sums computed by the data module. Without a loaded invoice the labels are blanked
// instead of showing zeros, so an empty screen differs from an invoice whose sums are zero.
void TFormManNFEnt::MostraTotaisItens()
{
    const bool temNota = dm_->PossuiNota();
    const TDMManNFEnt::TTotaisItens t = dm_->TotaisItens();
    const std::pair<TLabel *, double> rotulos[] = {
        {lbBaseICMS, t.BaseICMS},         {lbValorICMS, t.ValorICMS},
        {lbBaseICMSST, t.BaseICMSST},     {lbValorICMSST, t.ValorICMSST},
        {lbValorProduto, t.ValorProduto}, {lbValorIPI, t.ValorIPI}};
    for (const auto &[rotulo, valor] : rotulos)
        rotulo->SetCaption(temNota ? FormataValor(valor) : QString());
}

void TFormManNFEnt::AtualizaTela()
{
    const bool temNota = dm_->PossuiNota();
    TQuery *q = dm_->QueryNF;
    // Result columns go to the listed controls by position, so both lists must change together.
    // Parameter :0 is the operation and :1 the party, in the order of VarArrayOf. The coalesce
    // calls keep a null from blanking the whole text: city "Santos" and state "SP" give
    // "Santos-SP", and a party without a city gives "-". With no invoice an empty Variant replaces
    // the parameters.
    CarregaControlesSQL(
        QStringLiteral("select parcnpjcpf, pardes, parfan, coalesce(mundes, '') || '-' || "
                       "coalesce(munufsigla, ''), (select opnfdes from opnf where opnfcod = :0) "
                       "from par left join mun on muncod = parmuncod where parcod = :1"),
        temNota ? VarArrayOf({q->FieldByName(QStringLiteral("nfopnfcod")).AsInteger(),
                              q->FieldByName(QStringLiteral("nfparcod")).AsInteger()})
                : Variant(),
        {EditCNPJ, EditForDes, EditFantasia, EditMunicipio, EditOpNFDes});
    MostraTransportadora();
    Mnfobs->SetText(dm_->ObservacaoCarregada);
    MostraTotaisItens();
}

// The base sets the common state first; then the carrier code and the item grid are opened for
// typing only while the data module is editing.
void TFormManNFEnt::AtualizaEstado()
{
    TFormManNF::AtualizaEstado();
    const bool editando = dm_->Editando();
    EditT->setEnabled(editando);
    DBGridNFI->SetReadOnly(!editando);
}

// Ignored during an edit, so a search cannot move the dataset away from an invoice with pending
// changes.
void TFormManNFEnt::tbBuscarClick(QObject *)
{
    if (dm_->Editando())
        return;
    // Lists incoming invoices (opnfnat 'E') of the current company whose status is not 'EX',
    // newest code first, matched on the invoice code as text. The company comes from a database
    // session setting: if it is missing or empty, nullif leaves a null, the comparison fails and
    // no invoice is listed.
    PesquisaRegistro(
        QStringLiteral("select nfcod, nfnum as \"Número\", nfserie as \"Série\", nfparcod as "
                       "\"CódForn\", pardes as \"Fornecedor\", parfan as \"Fantasia\", "
                       "nfcadhorario as \"DtEmissão\", nfvl as \"Valor\", coalesce(mundes, '') || "
                       "'-' || coalesce(munufsigla, '') as \"Município\" from nf join par on "
                       "parcod = nfparcod left join mun on muncod = parmuncod join opnf on "
                       "opnfcod = nfopnfcod and opnfnat = 'E' where nfsta <> 'EX' and "
                       "nfempparcod = cast(nullif(current_setting('orvalek.empresa', true), '') "
                       "as integer) and cast(nfcod as varchar(20)) like :0 order by nfcod desc"),
        dm_->DsNF, nullptr, true);
    // The search result is not tested, so after a normal return this step runs whether or not an
    // invoice was picked.
    dm_->QueryNFAfterScroll(*dm_->QueryNF);
}

// Checks the focused control before the base save, because saving without leaving the field means
// its exit handling may not have run yet. The lambda passes the SQL choice to RetornaSQLCabecalho,
// the same source the header lookups use.
bool TFormManNFEnt::Gravar()
{
    // The code typed in a focused header lookup must exist.
    ValidaCodigoExistente(focusWidget(), [this](QObject *s, int tipo, QString &sql) {
        RetornaSQLCabecalho(s, tipo, sql);
    });
    return TFormManNF::Gravar();
}

// Chooses the lookup SQL by the control that asks. The party's text comes from the data module for
// either kind; operation and carrier have text for kind 1 alone. Clearing sql first means an
// unknown sender gets an empty text. A typed operation must be active, incoming and of one of the
// listed types, and a carrier must be a supplier of type 'TR'.
void TFormManNFEnt::RetornaSQLCabecalho(QObject *sender, int tipo, QString &sql) const
{
    sql.clear();
    if (sender == DBEditPar)
        sql = dm_->SQLParceiro(tipo);
    else if (sender == DBEdit9)
        sql = tipo == 1 ? QStringLiteral("select opnfdes from opnf where opnfcod = :0 and "
                                         "opnfsit = 'A' and opnfnat = 'E' and opnftopnfcod in "
                                         "('AI','CO','BO','DC','AJ','CI','MP','SR','DO','AT','BE',"
                                         "'TR','AR','PA','IN','DV','TF')")
                        : QString();
    else if (sender == EditT)
        sql = tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod = :0 and "
                                         "fortforcod='TR' and forparcod=parcod")
                        : QString();
}

// Checks the exit date when the field is left during an edit. The typed text is registered first
// because ConfereSaida works on the dataset, not on the control. A non-empty answer is shown as a
// warning and focus returns to the date, so the next exit checks it again.
void TFormManNFEnt::DBEdit7Exit(QObject *)
{
    if (!dm_->Editando())
        return;
    RegistraDigitado(dm_->QueryNF);
    const QString aviso = dm_->ConfereSaida();
    if (aviso.isEmpty())
        return;
    MostraMensagem(aviso, MENS_ADVERTENCIA);
    DBEdit7->SetFocus();
}

// The discount must reach the dataset before CompletaOutros runs, since the data module sees field
// values and not the text in the control.
void TFormManNFEnt::DBEditvldescExit(QObject *)
{
    RegistraDigitado(dm_->QueryNF);
    dm_->CompletaOutros();
}
