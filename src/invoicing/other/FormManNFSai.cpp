/*
 * Lays out and runs the correction screen for an outgoing invoice that is already stored. The
 * constructor passes a new data module to the shared base and binds the edits and the grid to the
 * module's invoice and item data sources. After a search, AtualizaTela fills the controls that
 * have no field of their own, such as the tax totals and the partner, while AtualizaEstado opens
 * or locks the edits by the edit state and the issuer. Leaving the departure date or the freight
 * records the typed text first, then checks the date or has the module share out the freight.
 */
#include "invoicing/other/FormManNFSai.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/Listagens.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "invoicing/other/DMManNFSai.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that uses it must test it
// first instead of keeping a raw copy.
QPointer<TFormManNFSai> FormManNFSai;

namespace {

// Puts the caption in row `linha` and the edit in the row below it, so one line of boxes takes two
// grid rows: boxes at 0 fill rows 0 and 1, and the next line has to start at 2. The edit is bound
// to no field; its text changes only when AtualizaTela writes it.
TEdit *CaixaTotal(QWidget *pai, QGridLayout *grade, int linha, int coluna, const QString &rotulo,
                  const char *nome)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, coluna);
    TEdit *e = CriaEditDescricao(pai, QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight);
    grade->addWidget(e, linha + 1, coluna);
    return e;
}

// The item grid's columns in their order.
const TColunaItemNF ColunasItens[] = {
    {"nfiprocod", "Código", true},
    {"nfipuvecod", "Embalagem", true},
    {"ProRef", "Referência", true},
    {"ProDes", "Descrição", true},
    {"nfiqtde", "Qtde", true},
    {"nfiuvemult", "Mult", true},
    {"nfivl", "Total", true},
    {"nficstcod", "CST", false},
    {"nficstpiscofinscod", "CST PIS/COFINS", false},
    {"nficstipicod", "CST IPI", false},
    {"nficfopcod", "CFOP", false},
    {"nficsosncod", "CSOSN", false},
    {"nfibcicms", "BC ICMS", false},
    {"nfialiqicms", "Aliq ICMS", false},
    {"nfivlicms", "Valor ICMS", false},
    {"nfivlisento", "Isento", true},
    {"nfivloutros", "Outros", true},
    {"nfibcicmsst", "BC ICMS Subst", false},
    {"nfivlicmsst", "ICMS Subst", false},
    {"nfialiqiva", "IVA", false},
    {"nfivlicmsst", "Valor ST", false},
    {"nfivlipi", "VL IPI", false},
    {"nfialiqipi", "Aliq IPI", false},
    {"nfivldespnrat", "Desp. Não Rat.", true},
    {"nfivldesprat", "Desp. Rat.", true},
    {"nfivlfrete", "Frete", true},
    {"nfivlseguro", "Seguro", true},
    {"nfivloutrasdesp", "Outras Desp.", false},
    {"nficbenef", "Cod. Beneficio", false},
};
// Zero-based positions in ColunasItens: "nficstcod" is the eighth entry, hence 7, and "nficbenef"
// the twenty-ninth, hence 28. Inserting, removing or moving a column above means adjusting these
// numbers too, or a lookup ends up on the wrong column.
constexpr int ColunaCST = 7, ColunaPisCofins = 8, ColunaIPI = 9, ColunaCFOP = 10,
              ColunaBeneficio = 28;

} // namespace

TFormManNFSai::TFormManNFSai(QWidget *parent)
    : TFormManNF(new TDMManNFSai, QStringLiteral("formmannfsai"), QStringLiteral("S"),
                 TDMManNFSai::Banner, parent)
{
    setObjectName(QStringLiteral("FormManNFSai"));
    SetCaption(QStringLiteral("Manutenção de Notas de Saída"));
    resize(1100, 690);
    // The base keeps the module under its general type in a private member of the same name; this
    // one holds the derived type. The unchecked cast holds because the constructor's own
    // initializer passed a TDMManNFSai to the base.
    dm_ = static_cast<TDMManNFSai *>(Dados());
    TDataSource *nf = dm_->DsNF;

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    v->addWidget(PanelTitulo);
    pBImportar = new TProgressBar(p);
    pBImportar->SetName(QStringLiteral("pBImportar"));
    pBImportar->SetVisible(false);
    pBImportar->SetMin(0);
    // The maximum is the module's own number of save steps, so the bar is full when the last step
    // is reported. A step added to the save has to be counted in that constant.
    pBImportar->SetMax(TDMManNFSai::EtapasGravacao);
    v->addWidget(pBImportar);
    BarraGravacao = pBImportar;

    GroupCabecalho = new TGroupBox(p);
    GroupCabecalho->SetName(QStringLiteral("GroupCabecalho"));
    GroupCabecalho->SetCaption(QStringLiteral("Cabeçalho"));
    auto *gc = new QGridLayout(GroupCabecalho);
    gc->setVerticalSpacing(1);
    DBEdit3 =
        CampoNota(GroupCabecalho, gc, 0, 0, QStringLiteral("Número"), "DBEdit3", nf, "nfnum", 90);
    DBEdit4 =
        CampoNota(GroupCabecalho, gc, 0, 1, QStringLiteral("Série"), "DBEdit4", nf, "nfserie", 50);
    DBEdit6 = CampoNota(GroupCabecalho, gc, 0, 2, QStringLiteral("Emissão"), "DBEdit6", nf,
                        "nfdtemi", 130);
    DBEdit7 =
        CampoNota(GroupCabecalho, gc, 0, 3, QStringLiteral("Saída"), "DBEdit7", nf, "nfdtsai", 130);
    DBEdit11 = CampoNota(GroupCabecalho, gc, 0, 4, QStringLiteral("Hora Saída"), "DBEdit11", nf,
                         "nfhrsai", 80);
    DBEdit8 = CampoNota(GroupCabecalho, gc, 0, 5, QStringLiteral("Lançamento"), "DBEdit8", nf,
                        "nfcadhorario", 130);
    // The model combo comes from the base, so its caption and control are placed by hand in rows 0
    // and 1, in line with the captioned edits beside it. The same goes for the key, the carrier
    // and the operation further down.
    gc->addWidget(new TLabel(QStringLiteral("Modelo"), GroupCabecalho), 0, 6);
    gc->addWidget(cbModelo, 1, 6);
    DBRadioGroup1 = new TDBRadioGroup(GroupCabecalho);
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Tipo Frete"));
    DBRadioGroup1->Items().Add(QStringLiteral("CIF"));
    DBRadioGroup1->Items().Add(QStringLiteral("FOB"));
    // Values pair with Items by position: choosing CIF writes "C" and choosing FOB writes "F".
    // AtualizaTela replaces this list for invoices that hold digits, so the two orders must stay
    // the same.
    DBRadioGroup1->Values().Add(QStringLiteral("C"));
    DBRadioGroup1->Values().Add(QStringLiteral("F"));
    DBRadioGroup1->SetColumns(2);
    DBRadioGroup1->SetDataSource(nf);
    DBRadioGroup1->SetDataField(QStringLiteral("nftipofrete"));
    gc->addWidget(DBRadioGroup1, 0, 7, 2, 1);
    gc->addWidget(new TLabel(QStringLiteral("Chave"), GroupCabecalho), 2, 0);
    gc->addWidget(DBEdit28, 3, 0, 1, 4);
    gc->addWidget(new TLabel(QStringLiteral("Transportadora"), GroupCabecalho), 2, 4);
    gc->addLayout(LinhaTransportadora(), 3, 4, 1, 4);
    gc->addWidget(new TLabel(QStringLiteral("Operação"), GroupCabecalho), 4, 0);
    gc->addLayout(LinhaOperacao(), 5, 0, 1, 4);
    gc->addWidget(new TLabel(QStringLiteral("Parceiro"), GroupCabecalho), 4, 4);
    auto *linhaPar = new QHBoxLayout;
    EditForDes = CriaEditDescricao(GroupCabecalho, QStringLiteral("EditForDes"));
    linhaPar->addWidget(EditForDes, 1);
    EditCNPJ = CriaEditDescricao(GroupCabecalho, QStringLiteral("EditCNPJ"));
    EditCNPJ->setMaximumWidth(140);
    linhaPar->addWidget(EditCNPJ);
    gc->addLayout(linhaPar, 5, 4, 1, 4);
    v->addWidget(GroupCabecalho);

    GroupImposto = new TGroupBox(p);
    GroupImposto->SetName(QStringLiteral("GroupImposto"));
    GroupImposto->SetCaption(QStringLiteral("Cálculo do Imposto"));
    auto *gi = new QGridLayout(GroupImposto);
    gi->setVerticalSpacing(1);
    Editbcicms = CaixaTotal(GroupImposto, gi, 0, 0, QStringLiteral("B.Calc. ICMS"), "Editbcicms");
    Editvlicms = CaixaTotal(GroupImposto, gi, 0, 1, QStringLiteral("Valor do ICMS"), "Editvlicms");
    Editbcicmsst =
        CaixaTotal(GroupImposto, gi, 0, 2, QStringLiteral("B.Calc ICMS Subst."), "Editbcicmsst");
    Editvlicmsst =
        CaixaTotal(GroupImposto, gi, 0, 3, QStringLiteral("Valor do ICMS Subst."), "Editvlicmsst");
    DBEdit17 = CampoNota(GroupImposto, gi, 0, 4, QStringLiteral("Valor dos Produtos"), "DBEdit17",
                         nf, "nfvlpro");
    // Read-only for good: AtualizaEstado leaves this edit out of both its lists, so starting an
    // edit does not open it.
    DBEdit17->SetReadOnly(true);
    Editvldesc = CaixaTotal(GroupImposto, gi, 0, 5, QStringLiteral("Desconto"), "Editvldesc");
    Editvlisento = CaixaTotal(GroupImposto, gi, 0, 6, QStringLiteral("Isento"), "Editvlisento");
    DBEdit10 = CampoNota(GroupImposto, gi, 2, 0, QStringLiteral("Valor do Frete"), "DBEdit10", nf,
                         "nfvlfrete");
    Editvlseguro =
        CaixaTotal(GroupImposto, gi, 2, 1, QStringLiteral("Valor do Seguro"), "Editvlseguro");
    EditvlOutrasDespesas = CaixaTotal(GroupImposto, gi, 2, 2, QStringLiteral("Outras Despesas"),
                                      "EditvlOutrasDespesas");
    Editvlipi =
        CaixaTotal(GroupImposto, gi, 2, 3, QStringLiteral("Valor Total do IPI"), "Editvlipi");
    DBEdit2 = CampoNota(GroupImposto, gi, 2, 4, QStringLiteral("Valor Total da Nota :"), "DBEdit2",
                        nf, "nfvl");
    DBEdit5 = CampoNota(GroupImposto, gi, 2, 5, QStringLiteral("Volumes"), "DBEdit5", nf, "nfvol");
    Editvloutros = CaixaTotal(GroupImposto, gi, 2, 6, QStringLiteral("Outros"), "Editvloutros");
    v->addWidget(GroupImposto);
    DBEdit2->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               FiltraTeclaDecimal(key, DBEdit2->Text(), false, false);
                           }};
    DBEdit7->OnExit = {this, &TFormManNFSai::DBEdit7Exit};
    DBEdit10->OnExit = {this, &TFormManNFSai::DBEdit10Exit};

    GroupItens = new TGroupBox(p);
    GroupItens->SetName(QStringLiteral("GroupItens"));
    GroupItens->SetCaption(QStringLiteral("Itens"));
    auto *gitens = new QVBoxLayout(GroupItens);
    DBGridNFI = new TDBGrid(GroupItens);
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetDataSource(dm_->DsNFI);
    AdicionaColunasItens(DBGridNFI, ColunasItens, int(std::size(ColunasItens)), "ProDes");
    gitens->addWidget(DBGridNFI);
    v->addWidget(GroupItens, 1);
    using C = TDMManNF::TColunaLookup;
    // Has to follow AdicionaColunasItens, because the lookups are attached by column index and the
    // columns must already be in the grid.
    AdicionaLookupsItens(DBGridNFI, {{ColunaCST, C::CST},
                                     {ColunaPisCofins, C::PisCofins},
                                     {ColunaIPI, C::IPI},
                                     {ColunaCFOP, C::CFOP},
                                     {ColunaBeneficio, C::Beneficio}});

    GroupObs = new TGroupBox(p);
    GroupObs->SetName(QStringLiteral("GroupObs"));
    GroupObs->SetCaption(QStringLiteral("Observação"));
    auto *go = new QVBoxLayout(GroupObs);
    Mnfobs = new TMemo(GroupObs);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->setMaximumHeight(50);
    go->addWidget(Mnfobs);
    v->addWidget(GroupObs);

    // Comes last because it writes to the edits, the memo and the radio group created above;
    // called any earlier it would meet null pointers.
    AtualizaTela();
}

TFormManNFSai::~TFormManNFSai() = default;

// The memo is not bound to the invoice row, so this is how its text gets from the screen to the
// base class.
QString TFormManNFSai::Observacao() const
{
    return Mnfobs->Text();
}

// Refreshes what the data sources do not refresh by themselves. With no invoice loaded, the total
// boxes become empty instead of showing zeros, and the description queries receive an empty
// Variant as their key.
void TFormManNFSai::AtualizaTela()
{
    const bool temNota = dm_->PossuiNota();
    const auto &t = dm_->Totais;
    const std::pair<TEdit *, double> caixas[] = {
        {Editbcicms, t.BcIcms},     {Editvlicms, t.VlIcms},   {Editbcicmsst, t.BcIcmsSt},
        {Editvlicmsst, t.VlIcmsSt}, {Editvlseguro, t.Seguro}, {EditvlOutrasDespesas, t.OutrasDesp},
        {Editvlipi, t.Ipi},         {Editvldesc, t.Desc},     {Editvlisento, t.Isento},
        {Editvloutros, t.Outros}};
    // The mask groups thousands and keeps two decimals: 1234.5 appears as 1,234.50 with the
    // separators in force, and a loaded invoice with a zero total shows 0.00, which tells it apart
    // from no invoice.
    for (const auto &[caixa, valor] : caixas)
        caixa->SetText(temNota ? FormatFloat(QStringLiteral("#,##0.00"), valor) : QString());
    Mnfobs->SetText(dm_->ObservacaoCarregada);
    TQuery *q = dm_->QueryNF;
    // The controls are listed in the order of the selected columns: parcnpjcpf goes to EditCNPJ
    // and pardes to EditForDes. Changing one list means changing the other.
    CarregaControlesSQL(QStringLiteral("select parcnpjcpf, pardes from par where parcod = :0"),
                        temNota ? q->FieldByName(QStringLiteral("nfparcod")).Value() : Variant(),
                        {EditCNPJ, EditForDes});
    // Joining text with a NULL gives NULL in SQL, so without the coalesce an operation that has no
    // opnfsta would lose its description as well.
    CarregaControlesSQL(QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf "
                                       "where opnfcod = :0"),
                        temNota ? q->FieldByName(QStringLiteral("nfopnfcod")).Value() : Variant(),
                        {EditOpNFDes});
    MostraTransportadora();
    // The freight type as the invoice holds it: "C"/"F", or "0"/"1" written the same way back.
    const QString frete =
        temNota ? q->FieldByName(QStringLiteral("nftipofrete")).AsString() : QString();
    // For an invoice holding "1" the list becomes "0" and "1", so FOB is shown as chosen and a
    // switch to CIF writes "0", not "C". An empty or other value falls to the letters.
    const bool numerico = frete == QLatin1String("0") || frete == QLatin1String("1");
    DBRadioGroup1->Values().Clear();
    DBRadioGroup1->Values().Add(numerico ? QStringLiteral("0") : QStringLiteral("C"));
    DBRadioGroup1->Values().Add(numerico ? QStringLiteral("1") : QStringLiteral("F"));
    // The field is detached and attached again so that the group matches its current value against
    // the new list of values rather than the one it had before.
    DBRadioGroup1->SetDataField(QString());
    DBRadioGroup1->SetDataField(QStringLiteral("nftipofrete"));
}

// Runs the base's state first, then applies two levels of lock. Number, series and key need both
// an edit in progress and an invoice issued by the other party; dates, total, freight and volumes
// need only the edit. On the company's own invoice under edit, DBEdit7 opens while DBEdit3 stays
// locked.
void TFormManNFSai::AtualizaEstado()
{
    TFormManNF::AtualizaEstado();
    const bool editando = dm_->Editando();
    const bool terceiros = editando && dm_->EmissaoTerceiros();
    for (TDBEdit *e : {DBEdit3, DBEdit4, DBEdit28})
        e->SetReadOnly(!terceiros);
    for (TDBEdit *e : {DBEdit6, DBEdit7, DBEdit11, DBEdit8, DBEdit2, DBEdit10, DBEdit5})
        e->SetReadOnly(!editando);
    DBRadioGroup1->setEnabled(editando);
    DBGridNFI->SetReadOnly(!editando);
}

// Does nothing during an edit, since the search would move the invoice query away from the row
// being changed.
void TFormManNFSai::tbBuscarClick(QObject *)
{
    if (dm_->Editando())
        return;
    // The list holds outgoing operations of the session's company only. An empty company setting
    // becomes NULL through nullif, so the cast does not fail and the comparison simply finds no
    // row. The number is cast to text because `like` compares it with what was typed.
    PesquisaRegistro(
        QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, pardes as \"Razao\", "
                       "nfcadhorario, nfvl from nf join par on parcod = nfparcod join opnf on "
                       "opnfcod = nfopnfcod and opnfnat = 'S' where nfcod > 0 and nfempparcod = "
                       "cast(nullif(current_setting('orvalek.empresa', true), '') as integer) "
                       "and cast(nfnum as varchar(20)) like :0 order by nfnum"),
        dm_->DsNF, nullptr, true);
    // Called by hand, whatever the search returned, so that the module's work for the current
    // invoice runs once the dialog is finished.
    dm_->QueryNFAfterScroll(*dm_->QueryNF);
}

void TFormManNFSai::DBEdit7Exit(QObject *)
{
    if (!dm_->Editando())
        return;
    // The typed text must be in the row before the fields are read below; otherwise the comparison
    // could use the date from before the change.
    RegistraDigitado(dm_->QueryNF);
    TField &emissao = dm_->QueryNF->FieldByName(QStringLiteral("nfdtemi"));
    TField &saida = dm_->QueryNF->FieldByName(QStringLiteral("nfdtsai"));
    // Only the calendar days count: an issue at 18:00 and a departure at 08:00 of the same day
    // pass. If either date is missing there is nothing to compare.
    if (!emissao.IsNull() && !saida.IsNull() &&
        emissao.AsDateTime().date() > saida.AsDateTime().date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."),
                       MENS_ADVERTENCIA);
        DBEdit7->SetFocus();
    }
}

void TFormManNFSai::DBEdit10Exit(QObject *)
{
    if (!dm_->Editando())
        return;
    // RateiaFrete takes no argument, so the freight just typed has to be recorded in the invoice
    // row before the call.
    RegistraDigitado(dm_->QueryNF);
    dm_->RateiaFrete();
}
