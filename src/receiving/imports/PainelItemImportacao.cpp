/*
 * Builds the item panel of the import invoice and moves one item between its editors and the
 * owner's dataset. Choosing a product runs VerificaItemExistente, which can load or delete an item
 * already there, and AbreUltimaEntrada, whose query lets the exit of the total propose the taxes.
 * Enter in the Siscomex editor validates and writes: GravaItem relies on what ValidaItem has
 * checked, and Totais is corrected from the record's values before and after the change. The
 * editor texts are the working state, so the order in which they are set and read matters.
 */
#include "receiving/imports/PainelItemImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "products/FormPro.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/ItemImportacao.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace importacao;

namespace {

// Formato2 writes no thousands separator and FormatoMil does: with a decimal comma, 1234.5 becomes
// 1234,50 in one and 1.234,50 in the other. In FormatoData the month must be MM, since Qt reads mm
// as minutes.
const QString Formato2 = QStringLiteral("#0.00");
const QString FormatoMil = QStringLiteral("#,##0.00");
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// The eight totals: caption, the item column each sums, the total it keeps.
struct TTotalItem
{
    const char *Rotulo, *Nome, *Coluna;
    // A pointer to the member, so that one loop over the table can add to, reload and show every
    // total.
    double TTotaisItensImportacao::*Total;
};
// MostraTotais pairs row i with rotulosTotais_[i], and Monta fills that list by walking this same
// table. A new row therefore gets its label and its sum without changes elsewhere, provided
// TTotaisItensImportacao has the member and the item dataset the column.
const TTotalItem TotaisItem[] = {
    {"BC ICMS:", "LabelBCICMS", "nfibcicms", &TTotaisItensImportacao::BCICMS},
    {"Valor ICMS:", "LabelVlICMS", "nfivlicms", &TTotaisItensImportacao::VLICMS},
    {"Frete:", "LabelFrete", "nfivlfrete", &TTotaisItensImportacao::Frete},
    {"Desconto:", "LabelDesconto", "nfivldesc", &TTotaisItensImportacao::Desconto},
    {"Isento:", "LabelIsento", "nfivlisento", &TTotaisItensImportacao::Isento},
    {"Valor Produtos:", "LabelVlProdutos", "nfivl", &TTotaisItensImportacao::VlProdutos},
    {"IPI:", "LabelIPI", "nfivlipi", &TTotaisItensImportacao::IPI},
    {"Despesas Não Rateadas", "LabelDespNRat", "nfivldespnrat",
     &TTotaisItensImportacao::DespNaoRateadas}};

// The date mask keeps its slashes in the text, so an untouched date editor is not empty. A digit
// is the sign that something was typed.
bool TemDigitoItem(const QString &texto)
{
    for (QChar c : texto)
        if (c.isDigit())
            return true;
    return false;
}

// An incomplete or impossible date such as "31/02/2024" gives an invalid QDate and no exception.
// Callers have to test it, or rely on ValidaItem having done so.
QDate DataItem(const QString &texto)
{
    return QDate::fromString(texto.trimmed(), FormatoData);
}

TMaskEdit *NovaDataItem(QWidget *pai, const char *nome)
{
    auto *e = new TMaskEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // The 1 in the mask keeps the slashes in the text, and DataItem needs them to match
    // dd/MM/yyyy.
    e->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    e->setFixedWidth(90);
    return e;
}

// A group box of caption and name laid out as one row of captioned editors.
TGroupBox *Grupo(QWidget *pai, const char *nome, const QString &titulo,
                 const QList<std::pair<QString, QWidget *>> &editores)
{
    auto *g = new TGroupBox(titulo, pai);
    g->setObjectName(QString::fromLatin1(nome));
    auto *grade = new QGridLayout(g);
    grade->setContentsMargins(6, 2, 6, 4);
    grade->setVerticalSpacing(1);
    int coluna = 0;
    for (const auto &[rotulo, editor] : editores) {
        // The editors were created under the panel and move into the group here. EditoresPainel
        // and LimpaPainel still reach them, because findChildren descends through nested widgets.
        editor->setParent(g);
        grade->addWidget(entrada::Rotulo(g, rotulo), 0, coluna);
        // The column advances only here, after the caption was placed, so that caption and editor
        // share one column.
        grade->addWidget(editor, 1, coluna++);
    }
    return g;
}

} // namespace

// The panel object belongs to the page, as its QObject child. The owner is held by reference and
// has to outlive the panel, since the handlers ask it for the dataset and the supplier.
TPainelItemImportacao::TPainelItemImportacao(QWidget *pagina, TDonoPainelItemImportacao &dono)
    : QObject(pagina), dono_(dono)
{
    setObjectName(QStringLiteral("PainelItemImportacao"));
    Monta(pagina);
}

TPainelItemImportacao::~TPainelItemImportacao() = default;

// --- Layout ----------------------------------------------------------------------------------

void TPainelItemImportacao::Monta(QWidget *pagina)
{
    using entrada::NovoEdit;
    using entrada::Rotulo;
    auto *panel = new TPanel(pagina);
    panel->setObjectName(QStringLiteral("PanelProduto"));
    PanelProduto = panel;
    QWidget *p = panel;
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    const auto edit = [p](const char *nome, int largura = 70) {
        return NovoEdit(p, nome, largura);
    };
    Edit10 = edit("Edit10");
    bbPro = NovoBotaoLista(p, "bbPro", QStringLiteral("Listagem de Produtos"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbseta = new TSpeedButton(p);
    bbseta->setObjectName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    sbaddpro = new TSpeedButton(p);
    sbaddpro->setObjectName(QStringLiteral("sbaddpro"));
    sbaddpro->SetCaption(QStringLiteral("+"));
    sbaddpro->SetHint(QStringLiteral("Cadastro de Produtos"));
    EditProDes = NovaDescricao(p, "EditProDes");
    EditUveCod = edit("EditUveCod");
    EditProRef = edit("EditProRef");
    // Hidden, but part of the item: EditUveCod holds the packaging code, half of the key under
    // which GravaItem writes, and EditProRef the reference stored with the product. The search and
    // the item's reload fill them.
    EditUveCod->setVisible(false);
    EditProRef->setVisible(false);
    EditUveDes = NovaDescricao(p, "EditUveDes");
    EditUN = NovaDescricao(p, "EditUN");
    EditUN->setFixedWidth(40);
    EditQtde = edit("EditQtde");
    EditMult = edit("EditMult", 50);
    EditValor = edit("EditValor", 90);
    EditDespNRat = edit("EditDespNRat", 90);
    EditOutrasDesp = edit("EditOutrasDesp", 90);
    EditVlOutros = edit("EditVlOutros", 90);
    EditVlIsento = edit("EditVlIsento", 90);
    EditCFOP = edit("EditCFOP", 50);
    EditCFOP->SetMaxLength(4);
    bbCFOP = NovoBotaoLista(p, "bbCFOP", QStringLiteral("Listagem de CFOP"));
    EditCST = edit("EditCST", 45);
    EditCST->SetMaxLength(3);
    bbCST = NovoBotaoLista(p, "bbCST", QStringLiteral("Listagem de CST"));
    EditAliqICMS = edit("EditAliqICMS");
    EditBCICMS = edit("EditBCICMS", 90);
    EditVLICMS = edit("EditVLICMS", 90);
    EditAliqFCP = edit("EditAliqFCP");
    EditVlFCP = edit("EditVlFCP", 90);
    EditCSTIPI = edit("EditCSTIPI", 45);
    EditCSTIPI->SetMaxLength(3);
    bbCSTIPI = NovoBotaoLista(p, "bbCSTIPI", QStringLiteral("Listagem de CST de IPI"));
    EditAliqIPI = edit("EditAliqIPI");
    EditBCIPI = edit("EditBCIPI", 90);
    EditVLIPI = edit("EditVLIPI", 90);
    EditCSTPisCofins = edit("EditCSTPisCofins", 45);
    EditCSTPisCofins->SetMaxLength(3);
    bbCSTPISCOFINS =
        NovoBotaoLista(p, "bbCSTPISCOFINS", QStringLiteral("Listagem de CST de PIS/COFINS"));
    EditAliqPis = edit("EditAliqPis");
    EditBCPis = edit("EditBCPis", 90);
    EditVlPis = edit("EditVlPis", 90);
    EditAliqCofins = edit("EditAliqCofins");
    EditBCCofins = edit("EditBCCofins", 90);
    EditVlCofins = edit("EditVlCofins", 90);
    EditAliqII = edit("EditAliqII");
    EditBCII = edit("EditBCII", 90);
    EditVlII = edit("EditVlII", 90);
    EditDInum = edit("EditDInum", 110);
    EditDInum->SetMaxLength(12);
    EditDInum->SetHint(QStringLiteral("Número da declaração de importação"));
    EditDIdtReg = NovaDataItem(p, "EditDIdtReg");
    EditDICodExport = edit("EditDICodExport", 110);
    EditDIVlSiscomex = edit("EditDIVlSiscomex", 90);
    EditDIAdicao = edit("EditDIAdicao", 50);
    cbDIUF = NovoComboUF(p);
    EditDILocal = edit("EditDILocal", 160);
    EditDIDtDesemb = NovaDataItem(p, "EditDIDtDesemb");
    EditCSOSN = edit("EditCSOSN", 45);
    EditCSOSN->SetMaxLength(3);
    EditAliqCredSN = edit("EditAliqCredSN");
    EditVlCredSN = edit("EditVlCredSN");
    // The Simples Nacional editors are not shown, yet they take part in the item: the last entry
    // fills them and GravaItem writes their values.
    for (QWidget *w : std::initializer_list<QWidget *>{EditCSOSN, EditAliqCredSN, EditVlCredSN})
        w->setVisible(false);

    v->addLayout(
        LinhaControles({Rotulo(p, QStringLiteral("Produto")), Edit10, bbPro, bbseta, sbaddpro,
                        EditProDes, EditUveDes, EditUN, Rotulo(p, QStringLiteral("Qtde.")),
                        EditQtde, Rotulo(p, QStringLiteral("Mult.")), EditMult,
                        Rotulo(p, QStringLiteral("Vl. Total")), EditValor}));
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("CFOP")), EditCFOP, bbCFOP,
                                 Rotulo(p, QStringLiteral("Desp. Não Rateadas")), EditDespNRat,
                                 Rotulo(p, QStringLiteral("Outras Despesas")), EditOutrasDesp,
                                 Rotulo(p, QStringLiteral("Vl. Outros")), EditVlOutros,
                                 Rotulo(p, QStringLiteral("Vl. Isento")), EditVlIsento}));
    // Grupo takes one widget for each caption, so the CST editor and its listing button are
    // wrapped in a small widget of their own.
    auto *cstICMS = new QWidget(p);
    cstICMS->setObjectName(QStringLiteral("PanelCSTICMS"));
    cstICMS->setLayout(LinhaControles({EditCST, bbCST}));
    auto *cstIPI = new QWidget(p);
    cstIPI->setObjectName(QStringLiteral("PanelCSTIPI"));
    cstIPI->setLayout(LinhaControles({EditCSTIPI, bbCSTIPI}));
    auto *cstPis = new QWidget(p);
    cstPis->setObjectName(QStringLiteral("PanelCSTPisCofins"));
    cstPis->setLayout(LinhaControles({EditCSTPisCofins, bbCSTPISCOFINS}));
    auto *impostos = new QHBoxLayout;
    impostos->addWidget(Grupo(p, "GroupICMS", QStringLiteral("ICMS"),
                              {{QStringLiteral("CST"), cstICMS},
                               {QStringLiteral("Alíq."), EditAliqICMS},
                               {QStringLiteral("Base de Cálc."), EditBCICMS},
                               {QStringLiteral("Valor ICMS"), EditVLICMS},
                               {QStringLiteral("Alíq. FCP"), EditAliqFCP},
                               {QStringLiteral("Valor FCP"), EditVlFCP}}));
    impostos->addWidget(Grupo(p, "GroupIPI", QStringLiteral("IPI"),
                              {{QStringLiteral("CST"), cstIPI},
                               {QStringLiteral("Alíq"), EditAliqIPI},
                               {QStringLiteral("Base de Cálc."), EditBCIPI},
                               {QStringLiteral("Valor IPI"), EditVLIPI}}));
    v->addLayout(impostos);
    auto *outros = new QHBoxLayout;
    outros->addWidget(Grupo(p, "GroupPisCofins", QStringLiteral("PIS/COFINS"),
                            {{QStringLiteral("CST"), cstPis},
                             {QStringLiteral("Alíq PIS"), EditAliqPis},
                             {QStringLiteral("BC. PIS"), EditBCPis},
                             {QStringLiteral("Vl. PIS"), EditVlPis},
                             {QStringLiteral("Alíq COFINS"), EditAliqCofins},
                             {QStringLiteral("BC. COFINS"), EditBCCofins},
                             {QStringLiteral("Vl. COFINS"), EditVlCofins}}));
    outros->addWidget(Grupo(p, "GroupII", QStringLiteral("Imposto de Importação ( II )"),
                            {{QStringLiteral("Alíq"), EditAliqII},
                             {QStringLiteral("Base de Cálc."), EditBCII},
                             {QStringLiteral("Valor II"), EditVlII}}));
    v->addLayout(outros);
    auto *declaracao = new QHBoxLayout;
    declaracao->addWidget(Grupo(p, "GroupDI", QStringLiteral("Declaração de Importação"),
                                {{QStringLiteral("Número"), EditDInum},
                                 {QStringLiteral("Data Registro"), EditDIdtReg},
                                 {QStringLiteral("Cod. Export."), EditDICodExport},
                                 {QStringLiteral("Adição"), EditDIAdicao},
                                 {QStringLiteral("Valor SISCOMEX"), EditDIVlSiscomex}}));
    declaracao->addWidget(Grupo(p, "GroupDesembaraco", QStringLiteral("Desembaraço Aduaneiro"),
                                {{QStringLiteral("UF"), cbDIUF},
                                 {QStringLiteral("Local"), EditDILocal},
                                 {QStringLiteral("Data"), EditDIDtDesemb}}));
    v->addLayout(declaracao);
    auto *csosn = Grupo(p, "GroupCSOSN", QStringLiteral("Simples Nacional"),
                        {{QStringLiteral("CSOSN"), EditCSOSN},
                         {QStringLiteral("% Cred"), EditAliqCredSN},
                         {QStringLiteral("Valor Cred"), EditVlCredSN}});
    csosn->setVisible(false);
    v->addWidget(csosn);

    GroupTotais = new TGroupBox(QStringLiteral("Totais"), pagina);
    GroupTotais->setObjectName(QStringLiteral("GroupTotais"));
    auto *totais = new QHBoxLayout(GroupTotais);
    totais->setContentsMargins(6, 2, 6, 2);
    // The labels are appended in the table's order, which MostraTotais depends on when it pairs
    // them by index.
    for (const TTotalItem &t : TotaisItem) {
        totais->addWidget(Rotulo(GroupTotais, QString::fromUtf8(t.Rotulo)));
        TLabel *valor = Rotulo(GroupTotais, QStringLiteral("0,00"), t.Nome);
        rotulosTotais_ << valor;
        totais->addWidget(valor);
        totais->addSpacing(12);
    }
    GroupTotais->setMinimumHeight(GroupTotais->sizeHint().height());
    // Only created here. AbreUltimaEntrada opens it once a product and a packaging are known, so
    // PreencheImpostosUltimaEntrada tests Active before reading a field.
    QueryNFIUE = entrada::NovaQuery(this, QStringLiteral("QueryNFIUE"),
                                    TServicoEntradaNF::SQLUltimaEntrada());

    Edit10->OnEnter = {this, &TPainelItemImportacao::Edit10Enter};
    Edit10->OnChange = {this, &TPainelItemImportacao::Edit10Change};
    Edit10->OnKeyPress = {this, &TPainelItemImportacao::Edit10KeyPress};
    Edit10->OnExit = {this, &TPainelItemImportacao::Edit10Exit};
    bbPro->OnClick = {this, &TPainelItemImportacao::bbProClick};
    bbseta->OnClick = {this, &TPainelItemImportacao::bbsetaClick};
    sbaddpro->OnClick = {this, &TPainelItemImportacao::sbaddproClick};
    bbCFOP->OnClick = {this, &TPainelItemImportacao::bbCFOPClick};
    // Leaving the CFOP editor and clicking its button share one handler, which tells them apart by
    // the sender.
    EditCFOP->OnExit = {this, &TPainelItemImportacao::bbCFOPClick};
    // The Siscomex editor closes the typing of an item: Enter in it adds the item.
    EditDIVlSiscomex->OnKeyPress = {this, &TPainelItemImportacao::EditDIVlSiscomexKeyPress};
    panel->OnExit = {this, &TPainelItemImportacao::PanelProdutoExit};
    EditValor->OnExit = {this, &TPainelItemImportacao::EditValorExit};
    // Leaving either the rate or the base recalculates the tax. The value editor has no such
    // handler, so a tax corrected by hand stays until the rate or the base is left again.
    for (TEdit *e : {EditAliqICMS, EditBCICMS})
        e->OnExit = {this, &TPainelItemImportacao::EditICMSExit};
    EditAliqCredSN->OnExit = {this, &TPainelItemImportacao::EditAliqCredSNExit};
    EditBCIPI->OnExit = {this, &TPainelItemImportacao::EditBCIPIExit};
    for (TEdit *e : {EditAliqPis, EditBCPis})
        e->OnExit = {this, &TPainelItemImportacao::EditPisExit};
    for (TEdit *e : {EditAliqCofins, EditBCCofins})
        e->OnExit = {this, &TPainelItemImportacao::EditCofinsExit};
    for (TEdit *e : {EditAliqII, EditBCII})
        e->OnExit = {this, &TPainelItemImportacao::EditIIExit};
    // Colours on every editor; decimals and the DI's texts filtered.
    for (TEdit *e :
         {EditQtde,       EditMult,     EditValor,    EditDespNRat, EditOutrasDesp, EditVlOutros,
          EditVlIsento,   EditAliqICMS, EditBCICMS,   EditVLICMS,   EditAliqFCP,    EditVlFCP,
          EditAliqIPI,    EditBCIPI,    EditVLIPI,    EditAliqPis,  EditBCPis,      EditVlPis,
          EditAliqCofins, EditBCCofins, EditVlCofins, EditAliqII,   EditBCII,       EditVlII,
          EditAliqCredSN, EditVlCredSN})
        TCompCtrl::Cria(e)->AceitarDecimal();
    for (QWidget *w : std::initializer_list<QWidget *>{EditDInum, EditDICodExport, EditDILocal,
                                                       EditDIdtReg, EditDIDtDesemb, EditDIAdicao})
        TCompCtrl::Cria(w)->AceitarMaiusculas();
    // EditDIVlSiscomex gets no decimal filter here, because its own key handler filters the keys
    // and also has to catch Enter.
    for (QWidget *w : std::initializer_list<QWidget *>{EditCFOP, EditCST, EditCSTIPI,
                                                       EditCSTPisCofins, EditDIVlSiscomex})
        TCompCtrl::Cria(w);
}

QList<QWidget *> TPainelItemImportacao::EditoresPainel() const
{
    QList<QWidget *> lista;
    // The cast keeps plain and masked editors and drops labels, buttons and the combo. The three
    // descriptions are left out because the search fills them; the hidden EditUveCod and
    // EditProRef do stay in the list.
    for (QWidget *w : PanelProduto->findChildren<QWidget *>())
        if (dynamic_cast<TCustomEdit *>(w) && w != EditProDes && w != EditUveDes && w != EditUN)
            lista << w;
    return lista;
}

// --- Helpers ---------------------------------------------------------------------------------

QString TPainelItemImportacao::Coluna(const char *coluna) const
{
    return dono_.ColunaItem(QString::fromLatin1(coluna));
}

// Columns are named here by their base name and the owner translates it to the name in its own
// dataset; prodes and proref are the exceptions, read straight from the dataset. The field shows
// the current record, so its value changes when the dataset moves.
TField &TPainelItemImportacao::CampoItem(const char *coluna) const
{
    return dono_.Itens()->FieldByName(Coluna(coluna));
}

double TPainelItemImportacao::Valor(const TEdit *e) const
{
    // Reads back what the panel itself writes, and both formats end up in the editors, so texts
    // come with and without a thousands separator.
    return ExtraiValor(e->Text());
}

bool TPainelItemImportacao::AjusteOperacao() const
{
    // This operation type changes three things in the panel: ValidaItem works out the total from
    // the stock cost, CST and CFOP are not required, and LimpaPainel keeps the multiplier.
    return dono_.Opnf().TipoOperacao == QLatin1String("AJ");
}

int TPainelItemImportacao::IndiceUF(const QString &uf) const
{
    // The qualifier is needed: inside the class the bare name finds this member, which hides the
    // namespace function.
    return importacao::IndiceUF(cbDIUF, uf);
}

// --- Totals ----------------------------------------------------------------------------------

void TPainelItemImportacao::MostraTotais()
{
    for (int i = 0; i < rotulosTotais_.size(); ++i)
        rotulosTotais_[i]->SetCaption(FormatFloat(FormatoMil, Totais.*TotaisItem[i].Total));
}

// Adds the current record to the totals with the sign given: -1 while the record still has its old
// values, before it is altered or deleted, and 1 after it is written. An item altered from 100 to
// 120 takes the product total from 500 to 400 and then to 520.
void TPainelItemImportacao::SomaTotais(double sinal)
{
    for (const TTotalItem &t : TotaisItem)
        Totais.*t.Total += sinal * CampoItem(t.Coluna).AsFloat();
    MostraTotais();
}

void TPainelItemImportacao::RecalculaTotais()
{
    // Cleared before the test, so that a closed or empty dataset shows zeros and not the totals of
    // the items shown before.
    Totais = {};
    TDataSet *itens = dono_.Itens();
    if (itens->Active() && !itens->IsEmpty()) {
        // The walk moves the dataset's cursor. The bookmark puts it back, and the controls stay
        // disabled until then so that a bound grid does not follow every step.
        const TBookmark posicao = itens->GetBookmark();
        itens->DisableControls();
        for (itens->First(); !itens->Eof(); itens->Next())
            for (const TTotalItem &t : TotaisItem)
                Totais.*t.Total += CampoItem(t.Coluna).AsFloat();
        itens->GotoBookmark(posicao);
        itens->EnableControls();
    }
    MostraTotais();
}

// --- Product search --------------------------------------------------------------------------

void TPainelItemImportacao::Edit10Enter(QObject *sender)
{
    // The list has to be the same as in Edit10Change. The packaging code is treated as a
    // description of the product code, since it means nothing for another product.
    RegistraCodigoEntrada(sender, {EditProDes, EditUveCod});
    DestacaControle(sender);
}

void TPainelItemImportacao::Edit10Change(QObject *sender)
{
    LimpaDescricoesCodigo(sender, {EditProDes, EditUveCod});
}

void TPainelItemImportacao::Edit10KeyPress(QObject *sender, QChar &key)
{
    importacao::TeclaCodigoProduto(sender, key, bbPro);
}

void TPainelItemImportacao::Edit10Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // The colour is restored before this test, as the editor has lost the focus whether or not the
    // invoice is being edited. Outside editing there is no search.
    if (!dono_.Editando())
        return;
    SaiCodigoProdutoItem(
        Editores(), [this] { ConfereFornecedor(); }, [this] { return BuscaProdutoPorCodigo(); },
        [this] { ProdutoEscolhido(); });
}

void TPainelItemImportacao::ConfereFornecedor() const
{
    // Refuses with an exception when the supplier's code is not above zero. The product search,
    // the multiplier and the last entry are all looked up for one supplier, so this runs as the
    // first step of both the typed code and the listing.
    Validar::CampoPreenchidoMaiorQueZero(dono_.CampoFornecedor(),
                                         QStringLiteral("Selecione o Fornecedor"));
}

void TPainelItemImportacao::ProdutoEscolhido()
{
    // Comes first because it may load the stored item or clear the panel. After a clearing,
    // AbreUltimaEntrada finds no codes in the editors and leaves without a query.
    VerificaItemExistente();
    PreencheEmbalagem();
    AbreUltimaEntrada();
}

bool TPainelItemImportacao::BuscaProdutoPorCodigo()
{
    // The caption of bbPro is the search mode itself, not just a label, so changing its text
    // changes how the code is looked up. The final true makes a choice in the general listing
    // count as found, and ProdutoEscolhido then runs for it as well.
    return BuscaProdutoItem(Editores(), bbPro->Caption(), dono_.Opnf().TipoOperacao,
                            Sessao.CodigoEmpresa, dono_.CampoFornecedor().AsInteger(), true);
}

TEditoresProduto TPainelItemImportacao::Editores() const
{
    // The values are matched by position with the fields of TEditoresProduto. They are all TEdit
    // pointers, so two of them swapped would still compile and fill the wrong editors.
    return {Edit10, EditUveCod, EditProDes, EditUveDes, EditUN, EditMult, EditProRef};
}

void TPainelItemImportacao::bbProClick(QObject *)
{
    if (!dono_.Editando())
        return;
    // The supplier's code is read before ConfereFornecedor has run, but a code of zero goes no
    // further: that check comes first inside the call and refuses it before the listing opens.
    ListagemProdutoItem(
        Editores(), Sessao.CodigoEmpresa, dono_.CampoFornecedor().AsInteger(),
        [this] { ConfereFornecedor(); }, [this] { ProdutoEscolhido(); });
}

void TPainelItemImportacao::bbsetaClick(QObject *)
{
    importacao::ProximoModoBusca(bbPro);
}

void TPainelItemImportacao::sbaddproClick(QObject *)
{
    MostraFormProCadastro();
}

void TPainelItemImportacao::bbCFOPClick(QObject *sender)
{
    RestauraCorControle(sender);
    // Tested before the supplier, so that passing through an empty CFOP editor gives no warning
    // when no supplier has been chosen yet. The button goes on to the supplier test.
    if (sender == EditCFOP && EditCFOP->Text().trimmed().isEmpty())
        return;
    if (dono_.CampoFornecedor().AsInteger() <= 0) {
        EditCFOP->SetText(QString());
        MostraMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), MENS_ADVERTENCIA);
        return;
    }
    TContextoPesquisaNF c;
    c.Empresa = Sessao.CodigoEmpresa;
    c.Parceiro = dono_.CampoFornecedor().AsInteger();
    // The origin is worked out from the supplier and the company, so both have to be in the
    // context before it, and the whole context before the searches are built.
    c.OrigemCFOP = TServicoEntradaNF::OrigemCFOP(c.Parceiro, c.Empresa);
    const TSQLPesquisa porCodigo =
        TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF::CFOP, 1, c);
    // On leaving the editor, a code that exists is accepted and nothing opens. An unknown code
    // falls through to the listing, and the button always gets there, because the test on the
    // sender skips the query.
    if (sender == EditCFOP &&
        !RetornaValorSQL(porCodigo.Sql, porCodigo.Valores(CodigoDigitado(EditCFOP->Text())))
             .IsNull())
        return;
    MostraListagemSemDataSource(
        {EditCFOP}, true, true, false,
        TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF::CFOP, 2, c).SqlComContexto(), {});
}

void TPainelItemImportacao::PreencheEmbalagem()
{
    PreencheEmbalagemItem(Editores(), Sessao.CodigoEmpresa, dono_.CampoFornecedor().AsInteger());
}

void TPainelItemImportacao::AbreUltimaEntrada()
{
    const int produto = CodigoDigitado(Edit10->Text()),
              embalagem = CodigoDigitado(EditUveCod->Text());
    // Reached with empty editors when VerificaItemExistente has just cleared the panel, after a
    // deletion for example.
    if (produto <= 0 || embalagem <= 0)
        return;
    // The values go in by position, so their order must stay that of the parameters in
    // SQLUltimaEntrada.
    entrada::AbreComParametros(QueryNFIUE,
                               {dono_.Opnf().Status, dono_.Opnf().TipoOperacao, produto, embalagem,
                                dono_.CampoFornecedor().AsInteger(), Sessao.CodigoEmpresa});
}

// --- Taxes -----------------------------------------------------------------------------------

void TPainelItemImportacao::EditValorExit(QObject *sender)
{
    RestauraCorControle(sender);
    // An invoice imported from XML brings its own taxes, which a proposal would overwrite.
    // Otherwise the proposal runs each time the total is left, so taxes corrected by hand have to
    // be typed after the total.
    if (!dono_.ImportadaXML())
        PreencheImpostosUltimaEntrada();
}

// Fills the tax editors from three sources in turn: the last entry of the product, then the
// PIS/COFINS rule of the operation, then the declaration of the last item written. The later
// sources write over the earlier ones where they meet.
void TPainelItemImportacao::PreencheImpostosUltimaEntrada()
{
    const double v = Valor(EditValor);
    const auto percentual = [this](const char *coluna) {
        return QueryNFIUE->FieldByName(QString::fromLatin1(coluna)).AsFloat();
    };
    const auto texto = [this](const char *coluna) {
        return QueryNFIUE->FieldByName(QString::fromLatin1(coluna)).AsString();
    };
    // An empty total blocks the proposal as well, since the bases below are percentages of it.
    const bool ultima =
        QueryNFIUE->Active() && !QueryNFIUE->IsEmpty() && !EditValor->Text().trimmed().isEmpty();
    if (ultima) {
        EditCFOP->SetText(texto("nficfopcod"));
        EditCST->SetText(texto("nficstcod"));
        EditAliqICMS->SetText(FormatFloat(FormatoMil, percentual("nfialiqicms")));
        // The last entry gives proportions, not amounts. With a total of 1000, perc_bc 80 and a
        // rate of 18, the base is 800,00, and the call below makes the ICMS 144,00 and the other
        // values 200,00.
        EditBCICMS->SetText(FormatFloat(Formato2, RoundTo2(percentual("perc_bc") * v / 100)));
        // Setting a text does not leave the editor, so the exit handler is called directly to work
        // out the tax. Rate and base both have to be in place before it.
        EditICMSExit(EditBCICMS);
        EditCSOSN->SetText(texto("nficsosncod"));
        EditAliqCredSN->SetText(FormatFloat(FormatoMil, percentual("nfialiqcredsn")));
        EditAliqCredSNExit(EditAliqCredSN);
        EditCSTIPI->SetText(texto("nficstipicod"));
        EditAliqIPI->SetText(FormatFloat(FormatoMil, percentual("nfialiqipi")));
        EditCSTPisCofins->SetText(texto("nficstpiscofinscod"));
        EditAliqPis->SetText(FormatFloat(FormatoMil, percentual("nfialiqpis")));
        EditBCPis->SetText(FormatFloat(FormatoMil, RoundTo2(v)));
        EditPisExit(EditBCPis);
        EditAliqCofins->SetText(FormatFloat(FormatoMil, percentual("nfialiqcofins")));
        EditBCCofins->SetText(FormatFloat(FormatoMil, RoundTo2(v)));
        EditCofinsExit(EditBCCofins);
        EditVlIsento->SetText(FormatFloat(Formato2, RoundTo2(percentual("perc_isento") * v / 100)));
        EditOutrasDesp->SetText(FormatFloat(Formato2, percentual("perc_outrasdesp") * v / 100));
    }
    const TRegraPisCofinsNF regra = TServicoItensEntradaNF::RegraPisCofins(
        dono_.Operacao(), Sessao.CodigoEmpresa, CodigoDigitado(Edit10->Text()));
    // The rule's CST and rates replace those of the last entry. Without a rule the last entry's
    // stay, but ValidaItem will refuse the item.
    if (!regra.CST.isEmpty()) {
        EditCSTPisCofins->SetText(regra.CST);
        EditAliqPis->SetText(FloatToStr(regra.AliqPis));
        if (Valor(EditBCPis) <= 0) {
            EditBCPis->SetText(
                FormatFloat(Formato2, ultima ? RoundTo2(v * percentual("perc_bc_pis") / 100) : 0));
            EditPisExit(EditBCPis);
        }
        EditAliqCofins->SetText(FloatToStr(regra.AliqCofins));
        if (Valor(EditBCCofins) <= 0) {
            EditBCCofins->SetText(FormatFloat(
                Formato2, ultima ? RoundTo2(percentual("perc_bc_cofins") * v / 100) : 0));
            EditCofinsExit(EditBCCofins);
        }
    }
    // The II is charged on the PIS base, as in the cost model of the declaration, so that base is
    // the default when none is present.
    if (Valor(EditBCII) <= 0) {
        EditBCII->SetText(EditBCPis->Text());
        EditIIExit(EditBCII);
    }
    // Items of one declaration repeat these six data, so they are carried over from the item
    // written before. The addition number and the Siscomex value are not among them and are typed
    // for each item. After a new invoice the texts are empty and IndiceUF gives -1, which leaves
    // the combo without a choice.
    const TDeclaracao &d = UltimaDeclaracao;
    EditDInum->SetText(d.Numero);
    EditDIdtReg->SetText(d.DataRegistro);
    EditDICodExport->SetText(d.CodExportador);
    cbDIUF->SetItemIndex(IndiceUF(d.UF));
    EditDILocal->SetText(d.Local);
    EditDIDtDesemb->SetText(d.DataDesembaraco);
}

void TPainelItemImportacao::EditICMSExit(QObject *sender)
{
    RestauraCorControle(sender);
    // In an imported invoice the stored amounts stay as they are; only the colour is restored. The
    // PIS, COFINS and II handlers follow the same rule.
    if (dono_.ImportadaXML())
        return;
    const double base = Valor(EditBCICMS);
    EditVLICMS->SetText(FormatFloat(Formato2, ValorImposto(Valor(EditAliqICMS), base)));
    // What the ICMS base does not cover of the total goes to the other values: a total of 1000
    // with a base of 800 leaves 200,00. A base above the total would give a negative amount and
    // shows 0,00.
    const double outros = Valor(EditValor) - base;
    EditVlOutros->SetText(outros < 0 ? QStringLiteral("0,00") : FormatFloat(Formato2, outros));
}

void TPainelItemImportacao::EditAliqCredSNExit(QObject *sender)
{
    RestauraCorControle(sender);
    // The credit has no base editor: it is taken on the item's total, so 2.5 % of 1000 is 25,00.
    EditVlCredSN->SetText(
        FormatFloat(FormatoMil, ValorImposto(Valor(EditAliqCredSN), Valor(EditValor))));
}

void TPainelItemImportacao::EditBCIPIExit(QObject *sender)
{
    RestauraCorControle(sender);
    EditVLIPI->SetText(FormatFloat(Formato2, ValorImposto(Valor(EditAliqIPI), Valor(EditBCIPI))));
}

void TPainelItemImportacao::EditPisExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (dono_.ImportadaXML())
        return;
    EditVlPis->SetText(FormatFloat(Formato2, ValorImposto(Valor(EditAliqPis), Valor(EditBCPis))));
    // Copies only the base, as text. The II value is worked out by EditIIExit.
    EditBCII->SetText(EditBCPis->Text());
}

void TPainelItemImportacao::EditCofinsExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (dono_.ImportadaXML())
        return;
    EditVlCofins->SetText(
        FormatFloat(Formato2, ValorImposto(Valor(EditAliqCofins), Valor(EditBCCofins))));
}

void TPainelItemImportacao::EditIIExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (dono_.ImportadaXML())
        return;
    EditVlII->SetText(FormatFloat(Formato2, ValorImposto(Valor(EditAliqII), Valor(EditBCII))));
}

// --- Adding, altering, deleting --------------------------------------------------------------

void TPainelItemImportacao::EditDIVlSiscomexKeyPress(QObject *, QChar &key)
{
    // Every key but Enter goes through the decimal filter, which sees the present text as well as
    // the key.
    if (key != QChar(13)) {
        FiltraTeclaDecimal(key, EditDIVlSiscomex->Text(), false, false);
        return;
    }
    // Consumes the Enter, so the editor does not handle it after the item has been added and the
    // focus has moved to Edit10.
    key = QChar();
    if (ConfereDeclaracaoEOperacao())
        IncluiItem();
}

// Shows its own messages and answers false, where ValidaItem raises. The number of the declaration
// is tested only here; the operation is needed because ValidaItem looks up the PIS/COFINS rule
// with it.
bool TPainelItemImportacao::ConfereDeclaracaoEOperacao()
{
    try {
        Validar::EditPreenchido(EditDInum);
    } catch (const TExcecaoEdit &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    if (dono_.Operacao() <= 0) {
        MostraMensagem(QStringLiteral("Informe a operação da nota fiscal."), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TPainelItemImportacao::IncluiItem()
{
    importacao::ValidaEGrava([this] { return ValidaItem(); }, [this] { GravaItem(); });
}

// Leaves by an exception at the first refusal, so true is its only result and the order of the
// tests decides which message the user sees. It also rewrites several editors with two decimals,
// and GravaItem then reads those texts.
bool TPainelItemImportacao::ValidaItem()
{
    Validar::EditPreenchido(Edit10, QStringLiteral("Informe o produto deste item."));
    // A packaging is what the item is keyed by: without one the write could never succeed.
    Validar::EditPreenchidoMaiorQueZero(EditUveCod,
                                        QStringLiteral("Informe a embalagem do produto."));
    Validar::EditPreenchidoMaiorQueZero(
        EditQtde, QStringLiteral("A quantidade do item deve ser maior que zero!"));
    Validar::EditPreenchidoMaiorQueZero(
        EditMult, QStringLiteral("O multiplicador do item deve ser maior que zero!"));
    const int produto = CodigoDigitado(Edit10->Text());
    // In this operation the total is not typed: it is multiplier × real stock cost × quantity, so
    // 12 × 2.50 × 3 gives 90.00 and replaces whatever the editor held. A cost of zero is refused
    // by the test of the total below.
    if (AjusteOperacao()) {
        const double custo =
            RetornaValorSQL(QStringLiteral("select estcustoreal from est where estprocod = :0 and "
                                           "estempparcod = :1"),
                            VarArrayOf({produto, Sessao.CodigoEmpresa}))
                .AsFloat();
        EditValor->SetText(FloatToStr(Valor(EditMult) * custo * Valor(EditQtde)));
    }
    // Rounded before the test, so that a total such as 0.004 becomes 0,00 and is refused instead
    // of being written as an item without value.
    EditValor->SetText(FormatFloat(Formato2, Valor(EditValor)));
    if (Valor(EditValor) <= 0)
        throw TExcecaoEdit(QStringLiteral("O valor total do item deve ser maior que zero!"), true,
                           EditValor);
    for (TEdit *e : {EditAliqICMS, EditBCICMS, EditVlIsento, EditVlOutros, EditVLIPI})
        e->SetText(FormatFloat(Formato2, Valor(e)));
    if (!AjusteOperacao()) {
        Validar::EditPreenchido(EditCST, QStringLiteral("Informe a CST do ICMS!"));
        Validar::EditPreenchido(EditCFOP, QStringLiteral("Informe o CFOP!"));
    }
    for (TEdit *e : {EditDespNRat, EditOutrasDesp})
        e->SetText(FormatFloat(Formato2, Valor(e)));
    // Only the existence of a rule is tested; the CST in the editor may differ from it. No single
    // editor is at fault, so a plain Exception is raised, and it is shown without moving the
    // focus.
    if (TServicoItensEntradaNF::RegraPisCofins(dono_.Operacao(), Sessao.CodigoEmpresa, produto)
            .CST.isEmpty())
        throw Exception(QStringLiteral(
            "Não foi encontrado um CST de PIS/COFINS configurado para esse produto."));
    // The message is shown here, so the exception carries an empty text: it serves to stop the
    // validation and to name the editor that takes the focus.
    const auto dataValida = [](TMaskEdit *e) {
        if (DataItem(e->Text()).isValid())
            return;
        MostraMensagem(QStringLiteral("A data está incorreta."), MENS_ADVERTENCIA);
        throw TExcecaoEdit(QString(), true, e);
    };
    // Tells a date never typed from a wrong one: the bare mask asks for the date, while
    // "31/02/2024" passes here and is reported as incorrect by dataValida.
    if (!TemDigitoItem(EditDIdtReg->Text()))
        throw TExcecaoEdit(
            QStringLiteral("Informe a Data de Registro da Declaração de Importação corretamente."),
            true, EditDIdtReg);
    dataValida(EditDIdtReg);
    if (cbDIUF->ItemIndex() < 0)
        throw Exception(QStringLiteral("Informe a UF do Desembaraço Aduaneiro."));
    if (!TemDigitoItem(EditDIDtDesemb->Text()))
        throw TExcecaoEdit(QStringLiteral("Informe a Data do Desembaraço Aduaneiro corretamente."),
                           true, EditDIDtDesemb);
    if (!TemDigitoItem(EditDIAdicao->Text()))
        throw TExcecaoEdit(QStringLiteral("Informe o número de adição."), true, EditDIAdicao);
    dataValida(EditDIDtDesemb);
    return true;
}

// Writes the editors into a new or existing record, then derives the shares of the header values,
// the supplier's other expenses and the credit flags. It tests nothing itself: a positive quantity
// and valid dates are what ValidaItem has ensured.
void TPainelItemImportacao::GravaItem()
{
    TDataSet *itens = dono_.Itens();
    const int produto = CodigoDigitado(Edit10->Text()),
              embalagem = CodigoDigitado(EditUveCod->Text());
    // Product and packaging together are the key of an item, so the same pair is altered and never
    // added twice. A successful Locate also makes that record the current one, which the edit and
    // the subtraction below need.
    if (!itens->IsEmpty() &&
        itens->Locate(Coluna("nfiprocod") + QLatin1Char(';') + Coluna("nfiuvecod"),
                      VarArrayOf({produto, embalagem}))) {
        itens->Edit();
        // Takes the old values out of the totals. It has to come before the first field is
        // overwritten, or the new values would be subtracted.
        SomaTotais(-1);
    } else {
        // Counted before Append: with three items the new one gets 4. This holds because
        // RenumeraItens closes the gap after a deletion.
        const int seq = itens->RecordCount() + 1;
        itens->Append();
        CampoItem("nfiseq").SetAsInteger(seq);
    }
    const auto valor = [&](const char *coluna, const TEdit *e) {
        CampoItem(coluna).SetAsFloat(Valor(e));
    };
    const auto texto = [&](const char *coluna, const QString &t) {
        CampoItem(coluna).SetAsString(t);
    };
    // Read once from the server, so both timestamps of the record are identical.
    const QDateTime agora = DataHoraServidor();
    for (const char *c : {"nficadusuparcod", "nfialtusuparcod"})
        CampoItem(c).SetAsInteger(Sessao.CodigoUsuario);
    for (const char *c : {"nficadhorario", "nfialthorario"})
        CampoItem(c).SetAsDateTime(agora);
    CampoItem("nfiprocod").SetAsInteger(produto);
    itens->FieldByName(QStringLiteral("prodes")).SetAsString(EditProDes->Text());
    itens->FieldByName(QStringLiteral("proref")).SetAsString(EditProRef->Text());
    CampoItem("nfiuvecod").SetAsInteger(embalagem);
    texto("nfiuvedes", EditUveDes->Text());
    texto("nfiuveun", EditUN->Text());
    valor("nfiqtde", EditQtde);
    valor("nfiuvemult", EditMult);
    valor("nfivl", EditValor);
    const double vl = Valor(EditValor), qtde = Valor(EditQtde);
    // The division relies on ValidaItem having refused a quantity that is not above zero. The
    // result is not rounded: 100 over 8 is stored as 12.5.
    CampoItem("nfivlunit").SetAsFloat(vl / qtde);
    CampoItem("nfivltabunit").SetAsFloat(vl / qtde);
    valor("nfivldespnrat", EditDespNRat);
    valor("nfivloutrasdesp", EditOutrasDesp);
    CampoItem("nfiforparcod").SetAsInteger(dono_.CampoFornecedor().AsInteger());
    CampoItem("nficfopcod").SetAsInteger(CodigoDigitado(EditCFOP->Text()));
    texto("nficstcod", EditCST->Text());
    valor("nfialiqicms", EditAliqICMS);
    valor("nfibcicms", EditBCICMS);
    valor("nfivlicms", EditVLICMS);
    texto("nficsosncod", EditCSOSN->Text());
    valor("nfialiqcredsn", EditAliqCredSN);
    valor("nfivlcredicmssn", EditVlCredSN);
    // The panel has no base editor for the FCP; it is stored with the ICMS base.
    valor("nfibcfcp", EditBCICMS);
    valor("nfifcpaliqicms", EditAliqFCP);
    valor("nfifcpvlqicms", EditVlFCP);
    valor("nfibcipi", EditBCIPI);
    texto("nficstipicod", EditCSTIPI->Text());
    valor("nfialiqipi", EditAliqIPI);
    valor("nfivlipi", EditVLIPI);
    GravaPisCofinsItem();
    valor("nfiimpaliqii", EditAliqII);
    valor("nfiimpbcii", EditBCII);
    valor("nfiimpvlii", EditVlII);
    valor("nfivlisento", EditVlIsento);
    valor("nfivloutros", EditVlOutros);
    texto("nfiimpdecimportnum", EditDInum->Text());
    // The column holds a date and time, so the day is stored at midnight. DataItem gives a valid
    // date here because ValidaItem has tested the same text.
    CampoItem("nfiimpdecimportdt")
        .SetAsDateTime(QDateTime(DataItem(EditDIdtReg->Text()), QTime(0, 0)));
    texto("nfiimpcodexportador", EditDICodExport->Text());
    texto("nfiimpufdesembaraco", cbDIUF->Text());
    texto("nfiimplocaldesembaraco", EditDILocal->Text());
    CampoItem("nfiimpdtdesembaraco")
        .SetAsDateTime(QDateTime(DataItem(EditDIDtDesemb->Text()), QTime(0, 0)));
    CampoItem("nfiimpnumadicao").SetAsInteger(CodigoDigitado(EditDIAdicao->Text()));
    valor("nfiimpvlsiscomex", EditDIVlSiscomex);

    // Kept as typed, for PreencheImpostosUltimaEntrada to offer with the next item. It must be
    // taken before LimpaPainel empties the editors.
    UltimaDeclaracao = {EditDInum->Text(), EditDIdtReg->Text(), EditDICodExport->Text(),
                        cbDIUF->Text(),    EditDILocal->Text(), EditDIDtDesemb->Text()};

    // Insurance and freight of the header are spread by the item's part of the products: an item
    // of 200 among products of 1000 bears 10 of an insurance of 50. Without products in the header
    // the share is 0.
    const double produtos = dono_.ValorCabecalho(QStringLiteral("nfvlpro"));
    CampoItem("nfivlseguro")
        .SetAsFloat(
            ParteDoCabecalho(dono_.ValorCabecalho(QStringLiteral("nfvlseguro")), vl, produtos));
    CampoItem("nfivlfrete")
        .SetAsFloat(
            ParteDoCabecalho(dono_.ValorCabecalho(QStringLiteral("nfvlfrete")), vl, produtos));
    // The amounts are read back from the record, so this must stay below the lines that write the
    // ICMS, its base, the IPI and the other expenses.
    CampoItem("nfivloutrasdespforn")
        .SetAsFloat(OutrasDespesasFornecedor(
            CampoItem("nfivlicms").AsFloat(), CampoItem("nfibcicms").AsFloat(),
            CampoItem("nfivloutrasdesp").AsFloat(), vl, CampoItem("nfivlipi").AsFloat()));
    const TCreditosItem credito = CreditosItem(produto, Sessao.CodigoEmpresa);
    texto("nfiaprovcredicms", credito.ICMS);
    texto("nfiaprovcredipi", credito.IPI);
    texto("nfiaprovcredpiscofins", credito.PisCofins);
    itens->Post();
    // Adds the record as written, which is still the current one. It has to follow the freight
    // share above, because the totals sum that column too.
    SomaTotais(1);
    LimpaPainel();
    // Returns to the product code, ready for the next item.
    Edit10->SetFocus();
}

// Counts on the dataset being in edit or insert state, which GravaItem has opened before the call
// and closes with Post.
void TPainelItemImportacao::GravaPisCofinsItem()
{
    CampoItem("nficstpiscofinscod").SetAsString(EditCSTPisCofins->Text());
    CampoItem("nfialiqpis").SetAsFloat(Valor(EditAliqPis));
    CampoItem("nfibcpis").SetAsFloat(Valor(EditBCPis));
    CampoItem("nfivlpis").SetAsFloat(Valor(EditVlPis));
    CampoItem("nfialiqcofins").SetAsFloat(Valor(EditAliqCofins));
    CampoItem("nfibccofins").SetAsFloat(Valor(EditBCCofins));
    CampoItem("nfivlcofins").SetAsFloat(Valor(EditVlCofins));
}

// Looks for the product and packaging of the editors among the items and, when found, asks what to
// do with the item. Altering loads it into the panel, deleting removes it, and any other answer
// only clears the panel.
void TPainelItemImportacao::VerificaItemExistente()
{
    if (!TemDigitoItem(Edit10->Text()))
        return;
    TDataSet *itens = dono_.Itens();
    // Done before the search, so that a product not yet among the items finds the cursor at the
    // quantity, the next thing to type.
    EditQtde->SetFocus();
    if (!itens->Active() || itens->IsEmpty() ||
        !itens->Locate(
            Coluna("nfiprocod") + QLatin1Char(';') + Coluna("nfiuvecod"),
            VarArrayOf({CodigoDigitado(Edit10->Text()), CodigoDigitado(EditUveCod->Text())})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const auto numero = [&](const char *c) { return FloatToStr(CampoItem(c).AsFloat()); };
        const auto valor = [&](const char *c) {
            return FormatFloat(Formato2, CampoItem(c).AsFloat());
        };
        const auto data = [&](const char *c) {
            const TField &f = CampoItem(c);
            // A date never filled gives an empty text, not a formatted null date.
            return f.IsNull() ? QString() : f.AsDateTime().toString(FormatoData);
        };
        EditProDes->SetText(itens->FieldByName(QStringLiteral("prodes")).AsString());
        EditProRef->SetText(itens->FieldByName(QStringLiteral("proref")).AsString());
        EditUveDes->SetText(CampoItem("nfiuvedes").AsString());
        EditUN->SetText(CampoItem("nfiuveun").AsString());
        // Quantity and multiplier keep all their decimals: 1.375 rounded to two would be written
        // back as another quantity.
        EditQtde->SetText(numero("nfiqtde"));
        EditMult->SetText(numero("nfiuvemult"));
        const std::pair<TEdit *, const char *> valores[] = {{EditValor, "nfivl"},
                                                            {EditDespNRat, "nfivldespnrat"},
                                                            {EditOutrasDesp, "nfivloutrasdesp"},
                                                            {EditVlOutros, "nfivloutros"},
                                                            {EditVlIsento, "nfivlisento"},
                                                            {EditAliqICMS, "nfialiqicms"},
                                                            {EditBCICMS, "nfibcicms"},
                                                            {EditVLICMS, "nfivlicms"},
                                                            {EditAliqFCP, "nfifcpaliqicms"},
                                                            {EditVlFCP, "nfifcpvlqicms"},
                                                            {EditAliqIPI, "nfialiqipi"},
                                                            {EditBCIPI, "nfibcipi"},
                                                            {EditVLIPI, "nfivlipi"},
                                                            {EditAliqPis, "nfialiqpis"},
                                                            {EditBCPis, "nfibcpis"},
                                                            {EditVlPis, "nfivlpis"},
                                                            {EditAliqCofins, "nfialiqcofins"},
                                                            {EditBCCofins, "nfibccofins"},
                                                            {EditVlCofins, "nfivlcofins"},
                                                            {EditAliqII, "nfiimpaliqii"},
                                                            {EditBCII, "nfiimpbcii"},
                                                            {EditVlII, "nfiimpvlii"},
                                                            {EditAliqCredSN, "nfialiqcredsn"},
                                                            {EditVlCredSN, "nfivlcredicmssn"},
                                                            {EditDIVlSiscomex, "nfiimpvlsiscomex"}};
        // Setting the texts runs no exit handler, so the stored taxes are shown as they were
        // written, hand corrections included, and are not calculated again.
        for (const auto &[e, c] : valores)
            e->SetText(valor(c));
        const std::pair<TEdit *, const char *> textos[] = {{EditCFOP, "nficfopcod"},
                                                           {EditCST, "nficstcod"},
                                                           {EditCSTIPI, "nficstipicod"},
                                                           {EditCSTPisCofins, "nficstpiscofinscod"},
                                                           {EditCSOSN, "nficsosncod"},
                                                           {EditDInum, "nfiimpdecimportnum"},
                                                           {EditDICodExport, "nfiimpcodexportador"},
                                                           {EditDILocal, "nfiimplocaldesembaraco"},
                                                           {EditDIAdicao, "nfiimpnumadicao"}};
        for (const auto &[e, c] : textos)
            e->SetText(CampoItem(c).AsString());
        EditDIdtReg->SetText(data("nfiimpdecimportdt"));
        EditDIDtDesemb->SetText(data("nfiimpdtdesembaraco"));
        cbDIUF->SetItemIndex(IndiceUF(CampoItem("nfiimpufdesembaraco").AsString()));
        // The only answer that keeps the panel filled; GravaItem will find the same key and alter
        // the record.
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The values are read from the record, so they have to be subtracted while it still
        // exists.
        SomaTotais(-1);
        itens->Delete();
        // Closes the gap: with item 2 of 3 deleted, item 3 becomes 2, and the next new item gets 3
        // without repeating a number.
        RenumeraItens();
    }
    LimpaPainel();
}

void TPainelItemImportacao::RenumeraItens()
{
    importacao::RenumeraItens(*dono_.Itens(), Coluna("nfiseq"));
}

void TPainelItemImportacao::CarregaItemGrid()
{
    // A disabled code editor means the panel takes no input, so the grid's item is not loaded.
    if (!Edit10->Enabled())
        return;
    // The product goes first: Edit10Change has EditUveCod among the editors it clears, so a
    // packaging code set before it could be lost.
    Edit10->SetText(CampoItem("nfiprocod").AsString());
    EditUveCod->SetText(CampoItem("nfiuvecod").AsString());
    CodigoLookupAtual.clear();
    // Finds the very record the codes were taken from, so the user gets the same question as when
    // typing the code of an item already present.
    VerificaItemExistente();
    // VerificaItemExistente has moved the focus to the quantity; loading from the grid ends at the
    // product code instead.
    Edit10->SetFocus();
}

void TPainelItemImportacao::PanelProdutoExit(QObject *)
{
    // Leaving the panel discards whatever was typed and not yet added; nothing is written here.
    LimpaPainel();
}

void TPainelItemImportacao::LimpaPainel()
{
    CodigoLookupAtual = RemoveZerosEsquerda(QString::number(dono_.Operacao()));
    LookupConcluido = true;
    const bool ajuste = AjusteOperacao();
    // Unlike EditoresPainel, this takes in the three descriptions too, so no text of the previous
    // product stays beside an empty code.
    for (QWidget *w : PanelProduto->findChildren<QWidget *>()) {
        auto *e = dynamic_cast<TCustomEdit *>(w);
        // In an adjustment the multiplier stays from one item to the next, as it enters the
        // calculation of the total in ValidaItem.
        if (!e || (ajuste && w == EditMult))
            continue;
        e->SetText(QString());
    }
    // The combo is not an editor, so the loop passes it by and its choice is undone here.
    cbDIUF->SetItemIndex(-1);
}
