/*
 * Builds and runs the pricing dialog that adds import costs to the shared item pricing. The
 * constructor makes the edits, lays them out, then links percentage and value pairs to their bases
 * and attaches the handlers, an order that matters because each step uses what the earlier ones
 * created. When a row is filled, CompletaPares replays the exits of the import values after the
 * base class has done its own pairs. A recalculation runs Calcula, which goes from customs figures
 * to costs and then to the ideal price, leaving its results pending until it ends. PintaComparacao
 * then colours the current figures against the ideal ones.
 */
#include "products/FormPrecoItemDRE.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScrollBox.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The lines of Button7: label and stock-row column.
const std::pair<const char *, const char *> LinhasOrigemDespesas[] = {
    {"1) Frete Porto: ", "estvlfreteportoultentr"},
    {"2) Frete Cliente: ", "estvlfreteclienteultentr"},
    {"3) Seguro Internacional: ", "estvlseguroultentr"},
    {"4) Armazenagem: ", "estvlarmazenagemultentr"},
    {"5) Assessoria Técnica: ", "estvlassessoriaultentr"},
    {"6) Taxas Dest. (BRL): ", "estvltaxadestbrultentr"},
    {"7) Taxas Dest. (USD): ", "estvltaxadestusdultentr"},
    {"8) Taxa Bancária: ", "estvltaxabancultentr"},
    {"9) Tx. Subscrição: ", "estvltaxanimmbtriultentr"},
    {"10) Tx. Transação: ", "estvltaxanimmbmenultentr"}};

} // namespace

// CriaComposicao must come first, since the lines after it use edits and check boxes that it
// creates. Its false argument goes with the sale ST belonging to the item dialog.
TFormPrecoItemDRE::TFormPrecoItemDRE(QWidget *parent) : TFormPrecoItemBase(TTipo::DRE, parent)
{
    setObjectName(QStringLiteral("FormPrecoItemDRE"));
    SetCaption(QStringLiteral("Preficificar Item DRE [v22.12.28.01]"));
    CriaComposicao(false);
    // The sale IPI percentage is an input in this dialog: Calcula hands this edit to
    // PreenchePolitica.
    EditPIPercIPIVenda->SetReadOnly(false);
    cbCalcIBS->SetCaption(QStringLiteral("Calcular IBS"));
    cbCalcCBS->SetCaption(QStringLiteral("Calcular CBS"));
    // There is no future price here, so index 1 means the current price. Code that reads the index
    // must not assume the order ideal, future, current.
    rgAprValores->Items().Add(QStringLiteral("Preço Ideal"));
    rgAprValores->Items().Add(QStringLiteral("Preço Atual"));
    rgAprValores->SetItemIndex(0);

    EditVlAduaneiro = Ed("EditVlAduaneiro", etValor);
    EditBCIPI = Ed("EditBCIPI", etValor);
    EditBCICMS = Ed("EditBCICMS", etValor);
    EditAliqICMS = Ed("EditAliqICMS", etValor);
    EditPercSiscomex = Ed("EditPercSiscomex", etPerc);
    EditVlSiscomex = Ed("EditVlSiscomex", etValor);
    EditPercMarMerc = Ed("EditPercMarMerc", etPerc);
    EditVlMarMerc = Ed("EditVlMarMerc", etValor);
    EditPercII = Ed("EditPercII", etPerc);
    EditVlII = Ed("EditVlII", etValor);
    EditPercImpPis = Ed("EditPercImpPis", etPerc);
    EditVlImpPis = Ed("EditVlImpPis", etValor);
    EditPercImpCofins = Ed("EditPercImpCofins", etPerc);
    EditVlImpCofins = Ed("EditVlImpCofins", etValor);
    EditPercImpICMS = Ed("EditPercImpICMS", etPerc);
    EditVlImpICMS = Ed("EditVlImpICMS", etValor);
    Button1 = Botao("Button1", QStringLiteral("$"), 24);
    Button2 = Botao("Button2", QStringLiteral("$"), 24);
    Button3 = Botao("Button3", QStringLiteral("$"), 24);
    Button4 = Botao("Button4", QStringLiteral("$"), 24);
    Button5 = Botao("Button5", QStringLiteral("$"), 24);
    Button6 = Botao("Button6", QStringLiteral("$"), 24);
    Button7 = Botao("Button7", QStringLiteral("?"), 24);
    // The layout takes the edits and buttons by pointer, so they all have to exist by now.
    MontaLayout();

    // The base of a pair decides what its percentage means, and this dialog uses several. Freight
    // is taken on the purchase value because freight is itself part of the customs value; IPI has
    // its own base, which also includes II.
    Par(EditPercFreteNFEntrada, EditVlFreteNFEntrada, EditVlCompra);
    Par(EditPercIPIEntrada, EditVlIPIEntrada, EditBCIPI);
    // These percentages apply to the customs value, not to the bare purchase value. With a
    // purchase of 1000 and freight of 100, an II of 110 is 10 %, not 11 %.
    for (const auto &[perc, valor] : {std::pair{EditPercST, EditVlST},
                                      {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada},
                                      {EditPercOutrasDespCompra, EditVlOutrasDespCompra},
                                      {EditPercNFDesc, EditVlNFDesc},
                                      {EditPercCredICMS, EditVlCredICMS},
                                      {EditPercBenefICMS, EditVlBenefICMS},
                                      {EditPercCredPisCofins, EditVlCredPisCofins},
                                      {EditPercSiscomex, EditVlSiscomex},
                                      {EditPercMarMerc, EditVlMarMerc},
                                      {EditPercII, EditVlII},
                                      {EditPercImpPis, EditVlImpPis},
                                      {EditPercImpCofins, EditVlImpCofins}})
        Par(perc, valor, EditVlAduaneiro);
    // Import ICMS has a base of its own, which Calcula derives from the other import amounts.
    Par(EditPercImpICMS, EditVlImpICMS, EditBCICMS);
    // Sale-side percentages are taken on the ideal price in EditPIVl, while the IBS and CBS
    // credits below go back to the purchase value.
    for (const auto &[perc, valor] : {std::pair{EditPercComissao, EditVlComissao},
                                      {EditPercComercial, EditVlComercial},
                                      {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                      {EditPercMargemIdeal, EditVlMargemIdeal},
                                      {EditPercIBSMun, EditVlIBSMun},
                                      {EditPercIBSUF, EditVlIBSUF},
                                      {EditPercCBS, EditVlCBS}})
        Par(perc, valor, EditPIVl);
    Par(EditPercCredIBSMun, EditVlCredIBSMun, EditVlCompra);
    Par(EditPercCredIBSUF, EditVlCredIBSUF, EditVlCompra);
    Par(EditPercCredCBS, EditVlCredCBS, EditVlCompra);

    EntradaRecalcula({EditPercFreteSaida, EditPercICMS, EditPercPis, EditPercCofins,
                      EditPercDespFixa, EditPIPercIPIVenda, EditVlPrecoAtual, EditPercIRPJ,
                      EditPercCSLL, EditPercIRPJAtual, EditPercCSLLAtual, EditPercDesc,
                      EditPercAum});
    // Leaving these three edits starts no recalculation by itself. The next one reads the rate in
    // EditAliqICMS and writes the two bases anew.
    SomenteDestaque({EditBCIPI, EditAliqICMS, EditBCICMS});
    LigaEventos();
    EditVlAduaneiro->OnEnter = {this, [this](QObject *s) { EditVlAduaneiroEnter(s); }};
    EditVlAduaneiro->OnExit = {this, [this](QObject *s) { EditVlAduaneiroExit(s); }};
    // One handler serves the six import buttons, so it relies on the sender to know which was
    // clicked.
    for (TBitBtn *b : {Button1, Button2, Button3, Button4, Button5, Button6})
        b->OnClick = {this, [this](QObject *s) { bbValorFPEFreteClick(s); }};
    Button7->OnClick = {this, [this](QObject *s) { Button7Click(s); }};
}

// Rows appear in the order of the calls, because each helper appends to the grid it is given.
// Moving a call moves its rows on screen.
void TFormPrecoItemDRE::MontaLayout()
{
    // The left column in a scroll box.
    QWidget *conteudo = nullptr;
    QBoxLayout *esq = nullptr, *meio = nullptr, *dir = nullptr;
    // The groups of the left column take `conteudo` as parent so that they scroll with it; the
    // middle group is a child of the form itself.
    QBoxLayout *raiz = MontaColunas(esq, meio, dir, &conteudo);
    MontaCabecalho(conteudo, esq);
    QGridLayout *g = nullptr;
    esq->addWidget(Grupo(conteudo, QStringLiteral("Custos/Créditos ( Entrada )"), g));
    // The customs value sits right after the freight row, the last amount that enters it, and
    // Button7 goes beside the other expenses it explains.
    MontaEntradas(g, Button7, EditVlAduaneiro);
    auto *painel = new TPanel(conteudo);
    painel->SetName(QStringLiteral("PanelImpostosImportacao"));
    painel->SetBevelOuter(bvLowered);
    painel->SetColor(clSilver);
    auto *gi = new QGridLayout(painel);
    gi->setContentsMargins(6, 4, 6, 4);
    gi->setVerticalSpacing(2);
    Linha(gi, QStringLiteral("+Siscomex "), {EditPercSiscomex, EditVlSiscomex, Button1});
    Linha(gi, QStringLiteral("+Marinha Mercante "), {EditPercMarMerc, EditVlMarMerc, Button2});
    Linha(gi, QStringLiteral("+II "), {EditPercII, EditVlII, Button3});
    Linha(gi, QStringLiteral("+PIS"), {EditPercImpPis, EditVlImpPis, Button4});
    Linha(gi, QStringLiteral("+Cofins"), {EditPercImpCofins, EditVlImpCofins, Button5});
    Linha(gi, QStringLiteral("+ICMS"), {EditPercImpICMS, EditVlImpICMS, Button6});
    // rowCount() is the first row after those already added, so the panel lands between the entry
    // rows and the credits. It spans four columns because it has an inner grid of its own.
    g->addWidget(painel, g->rowCount(), 0, 1, 4);
    MontaCreditos(g, QStringLiteral("Custo Compra"));
    esq->addStretch(1);

    // Grupo takes `g` by reference and points it at the new group's grid; from here on rows go to
    // "Composição", so entry rows must be added before this line.
    meio->addWidget(Grupo(this, QStringLiteral("Composição"), g));
    MontaSTPICMS(g);
    MontaImpostosVenda(g);
    Linha(g, QStringLiteral("ICMS Efetivo"), {EditPercICMSEfet, EditVlICMSEfet, bbInfoICMSEfet});
    MontaDespesasVenda(g);
    MontaProvisoesEPreco(meio, dir, raiz);
}

// The base version runs first because its exits recalculate, which fills the customs value and the
// ICMS base that the import percentages are divided by. Without those bases the percentages could
// not be derived from the row's values.
void TFormPrecoItemDRE::CompletaPares()
{
    TFormPrecoItemBase::CompletaPares();
    for (TEdit *e :
         {EditVlSiscomex, EditVlMarMerc, EditVlII, EditVlImpPis, EditVlImpCofins, EditVlImpICMS})
        if (e->OnExit)
            e->OnExit(e);
}

void TFormPrecoItemDRE::EditVlAduaneiroEnter(QObject *)
{
    VlAduaneiroAnterior = EditVlAduaneiro->Text();
}

// The values are rescaled only when the text differs from the one saved on enter, so tabbing
// through the edit does not overwrite amounts typed by hand. The recalculation runs either way.
void TFormPrecoItemDRE::EditVlAduaneiroExit(QObject *)
{
    if (EditVlAduaneiro->Text() != VlAduaneiroAnterior)
        ReescalaParesCompra();
    Recalcula();
}

// The column list comes from the constant table, and the same table drives the reading loop, so a
// new line there extends both the query and the message. Product and company are bound as
// parameters.
QString TFormPrecoItemDRE::OrigemDespesas() const
{
    QStringList colunas;
    for (const auto &[rotulo, coluna] : LinhasOrigemDespesas)
        colunas << QString::fromLatin1(coluna);
    const int empresa = EmpresaEstoque > 0 ? EmpresaEstoque : Sessao.CodigoEmpresa;
    bool ok = false;
    // Text that is not a whole number gives product 0 instead of an error.
    const int produto = EditProcod->Text().trimmed().toInt(&ok);
    auto q = AbreConsultaSQL(QStringLiteral("select %1 from est where estprocod = :0 and "
                                            "estempparcod = :1")
                                 .arg(colunas.join(QStringLiteral(", "))),
                             VarArrayOf({Variant(ok ? produto : 0), Variant(empresa)}));
    QStringList linhas{QStringLiteral(".: ORIGEM DAS DESPESAS :.")};
    // With no stock row the message is just its heading.
    if (!q->IsEmpty())
        for (const auto &[rotulo, coluna] : LinhasOrigemDespesas)
            linhas << QString::fromUtf8(rotulo) +
                          FormatFloat(QStringLiteral("#,##0.00"),
                                      q->FieldByName(QString::fromLatin1(coluna)).AsFloat());
    return linhas.join(QLatin1Char('\n'));
}

void TFormPrecoItemDRE::Button7Click(QObject *)
{
    MostraMensagem(OrigemDespesas(), MENS_INFORMACAO);
}

// Poe and its variants only queue texts, and N reads a queued text before the edit's own. Later
// steps therefore see the new figures, while an error midway leaves the screen untouched.
void TFormPrecoItemDRE::Calcula()
{
    // Customs figures first: the customs value, the IPI base and the ICMS import base.
    PoeVl(EditVlAduaneiro, N(EditVlCompra) + N(EditVlFreteNFEntrada));
    // Needs the customs value queued just above. A purchase of 1000 with freight of 100 gives
    // 1100, and II of 110 then makes the IPI base 1210.
    PoeVl(EditBCIPI, N(EditVlAduaneiro) + N(EditVlII));
    // The import ICMS amount is left out of the sum, as it is itself a percentage of the base
    // being computed here.
    const double somaICMS = N(EditVlAduaneiro) + N(EditVlSiscomex) + N(EditVlII) +
                            N(EditVlIPIEntrada) + N(EditVlImpPis) + N(EditVlImpCofins) +
                            N(EditVlMarMerc);
    Poe(EditBCICMS, FormatFloat(QStringLiteral("#0.00"),
                                RoundTo(somaICMS / DivisorPercentual(N(EditAliqICMS)), -2)));

    // Costs, the import taxes in the additional positions 9 to 14.
    TPoliticaCusto custo(0, 0);
    PreencheCusto(custo, EditVlCredICMS);
    // The list order fixes the positions: Siscomex takes 9, Marinha Mercante 10, II 11, PIS 12,
    // Cofins 13 and ICMS 14.
    int posicao = 9;
    for (TEdit *e :
         {EditVlSiscomex, EditVlMarMerc, EditVlII, EditVlImpPis, EditVlImpCofins, EditVlImpICMS})
        custo.VlAdicional[size_t(posicao++)] = N(e);
    // EscreveCustos sets both variables by reference, and the price policy below starts from them,
    // so the costs have to be finished first.
    double custoCompra = 0, custoContabil = 0;
    EscreveCustos(custo, custoCompra, custoContabil);

    // The accounting cost as computed; no future price.
    TPoliticaPreco p;
    p.VlCustoContabil = custoContabil;
    p.VlCustoCompra = custoCompra;
    PreenchePolitica(p, EditPIPercIPIVenda);
    // The ideal price is asked for only after PreenchePolitica has supplied the expenses, taxes
    // and margin it depends on.
    CalculaComposicao(p, p.VlPrecoIdealMG());
}

// This dialog compares for itself because the future price edits coloured by PintaMargensPrecos
// are null here.
void TFormPrecoItemDRE::PintaComparacao()
{
    Pinta(EditPAPercMargem, N(EditPercMargemIdeal));
    Pinta(EditPAVlMargem, N(EditPercMargemIdeal));
    Pinta(EditPAPercMark, N(EditPercMarkupIdeal));
    // The ideal price of this dialog is held in EditPIVl, as EditVlPrecoIdealMG is not created for
    // it.
    Pinta(EditVlPrecoAtual, N(EditPIVl));
}
