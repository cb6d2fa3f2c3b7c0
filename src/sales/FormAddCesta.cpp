/*
 * Adds the marked products of a basket to the order being edited on another screen, reached
 * through IAlvoCesta. AbreCesta loads the basket into QCesta, where marks are toggled, and
 * bbIncluirClick turns the marked rows into order lines. It has the target price them, reads
 * packagings and costs with LeCesta, takes the earlier basket out with RemoveLinhasCesta and
 * appends the new lines with InsereLinhasCesta. Both line routines keep the header's total and
 * count and the target's weight in step, so the header must be in an editing state before they
 * run. Column names come from the target's TColunasAlvoCesta.
 */
#include "sales/FormAddCesta.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "sales/ParecerDesconto.h"

#include <QGridLayout>
#include <QHash>
#include <QStringList>
#include <QVBoxLayout>

#include <tuple>
#include <utility>
#include <vector>

QPointer<TFrmAddCesta> FrmAddCesta;

namespace {

// The products of a basket, every one marked.
const QString SQLItensCesta = QStringLiteral(
    "select Cast('X' as char(1)) as chk, ci_pro_id, cast(trim(coalesce(segdes,'')||' '||"
    "coalesce(marcasdes,'')||' '||coalesce(ssegdes,'')) as varchar(254)) as prodes, ci_sseg_id, "
    "ci_qtde from cesta_item join pro on ci_cesta_id=:0 and ci_pro_id=procod left join seg on "
    "segcod = prosegcod left join marcas on marcascod = promarcascod left join sseg on ssegcod "
    "= ci_sseg_id order by ci_pro_id, ci_sseg_id");

// A line of the target: its value by the target's name for the column (none: 0, nothing done).
double ValorAlvo(TDataSet &d, const QString &coluna)
{
    return coluna.isEmpty() ? 0 : d.FieldByName(coluna).AsFloat();
}

// Adds parcela to the column's present value, so removals pass a negative amount: a total of 100
// with -30 becomes 70. The dataset must already accept edits, which bbIncluirClick arranges for
// the header before the first call.
void SomaAlvo(TDataSet &d, const QString &coluna, double parcela)
{
    if (!coluna.isEmpty())
        d.FieldByName(coluna).SetAsFloat(d.FieldByName(coluna).AsFloat() + parcela);
}

// A marked product of the basket.
struct TProdutoMarcado
{
    int Produto = 0;
    int Embalagem = 0;
    double QtdePorCesta = 0;
    QString Descricao;
};

// What the removal and the insertion read of packagings and stock rows, in one round trip:
// weight, multiplier and unit by packaging, the five costs by product (the company's stock row).
struct TLeituraCesta
{
    struct Embalagem
    {
        double Peso = 0;
        double Multiplicador = 0;
        QString Unidade;
    };
    QHash<int, Embalagem> Embalagens;
    // The five costs keep the order estcre, estcfi, estcme, estcmf, estccb. InsereLinhasCesta
    // pairs them by position with its own list of column names, so both orders must change
    // together.
    QHash<int, QList<double>> Custos;
};

// Both selects fold their rows into one text, with '|' between rows and ';' between fields.
// Packaging 12 with weight 1.5, multiplier 6 and unit CX arrives as 12;1.5;6;CX and is stored
// under key 12. Codes not found are absent from the result. Repeated codes in the input do no
// harm, since = any matches a table row once.
TLeituraCesta LeCesta(const std::vector<int> &embalagens, const std::vector<int> &produtos)
{
    TCommandBatch leitura(dbvux());
    // The coalesce calls matter: in SQL a null operand makes the whole || expression null, and
    // string_agg skips nulls, so one empty column would drop the packaging altogether.
    const int iUve = leitura.Add(
        QStringLiteral("select string_agg(uvecod || ';' || coalesce(uvepesobruto,0) || ';' || "
                       "coalesce(uvemult,0) || ';' || coalesce(uveun,''), '|') from uve_base "
                       "where uvecod = any(cast(:0 as integer[]))"),
        ListaInteirosSQL(embalagens));
    const int iEst = leitura.Add(
        QStringLiteral("select string_agg(estprocod || ';' || coalesce(estcre,0) || ';' || "
                       "coalesce(estcfi,0) || ';' || coalesce(estcme,0) || ';' || "
                       "coalesce(estcmf,0) || ';' || coalesce(estccb,0), '|') from est where "
                       "estprocod = any(cast(:0 as integer[])) and estempparcod = :1"),
        VarArrayOf({ListaInteirosSQL(produtos), Sessao.CodigoEmpresa}));
    leitura.Read();
    TLeituraCesta lido;
    auto linhas = [&leitura](int indice) {
        // string_agg over no rows gives null, which becomes an empty list here, so the loops below
        // do nothing.
        const Variant v = leitura.Value(indice, 0);
        return v.IsNull() ? QStringList() : v.AsString().split(u'|', Qt::SkipEmptyParts);
    };
    for (const QString &linha : linhas(iUve)) {
        const QStringList c = linha.split(u';');
        lido.Embalagens.insert(c.value(0).toInt(),
                               {c.value(1).toDouble(), c.value(2).toDouble(), c.value(3)});
    }
    for (const QString &linha : linhas(iEst)) {
        const QStringList c = linha.split(u';');
        QList<double> custos;
        for (int i = 1; i <= 5; ++i)
            custos << c.value(i).toDouble();
        lido.Custos.insert(c.value(0).toInt(), custos);
    }
    return lido;
}

// The earlier basket's lines leave the order, with their weight, value and count.
void RemoveLinhasCesta(IAlvoCesta &alvo, const TLeituraCesta &lido)
{
    TDataSet &itens = alvo.ItensCesta();
    TDataSet &pv = alvo.CabecalhoCesta();
    const TColunasAlvoCesta &c = alvo.ColunasCesta();
    if (!itens.Active() || itens.IsEmpty())
        return;
    itens.DisableControls();
    try {
        itens.First();
        // The loop calls Next only on lines it keeps. Delete already brings the following line
        // under the cursor, so a Next after it would skip a line.
        while (!itens.Eof()) {
            if (itens.FieldByName(c.Cesta).AsInteger() <= 0) {
                itens.Next();
                continue;
            }
            // Quantity, weight and sale value are taken while the line is still current, because
            // after Delete the cursor stands on another one. The header's total therefore has to
            // drop before the line goes.
            const double qtde = itens.FieldByName(c.Qtde).AsFloat();
            const double peso =
                lido.Embalagens.value(itens.FieldByName(c.Embalagem).AsInteger()).Peso;
            // Both sides are rounded to four decimals before the subtraction, which keeps
            // floating-point residue from building up: 10 less 3 units of 1.2 leaves 6.4.
            alvo.DefinePesoCesta(RoundTo(alvo.PesoCesta(), -4) - RoundTo(qtde * peso, -4));
            SomaAlvo(pv, c.Total, -(ValorAlvo(itens, c.ValorVenda) * qtde));
            itens.Delete();
            SomaAlvo(pv, c.QtdeItens, -1);
        }
    } catch (...) {
        itens.EnableControls();
        throw;
    }
    itens.EnableControls();
}

// A line per priced product: baskets × its quantity, in its packaging, at the target's price.
void InsereLinhasCesta(IAlvoCesta &alvo, int cesta,
                       const QList<std::pair<TProdutoMarcado, TItemCestaPreco>> &linhas,
                       const TLeituraCesta &lido)
{
    TDataSet &itens = alvo.ItensCesta();
    TDataSet &pv = alvo.CabecalhoCesta();
    const TColunasAlvoCesta &c = alvo.ColunasCesta();
    itens.DisableControls();
    try {
        for (const auto &[produto, preco] : linhas) {
            const TLeituraCesta::Embalagem uve = lido.Embalagens.value(produto.Embalagem);
            // A product without a stock row for the company gets five zeros, so its line is still
            // inserted, with zero costs.
            const QList<double> custos = lido.Custos.value(produto.Produto, {0, 0, 0, 0, 0});
            itens.Append();
            itens.FieldByName(c.Produto).SetAsInteger(produto.Produto);
            itens.FieldByName(c.Embalagem).SetAsInteger(produto.Embalagem);
            itens.FieldByName(c.ValorBruto).SetAsFloat(preco.Preco);
            itens.FieldByName(c.ValorVenda).SetAsFloat(preco.Preco);
            itens.FieldByName(c.Unidade).SetAsString(uve.Unidade);
            itens.FieldByName(c.Multiplicador).SetAsInteger(int(Round(uve.Multiplicador)));
            itens.FieldByName(c.Qtde).SetAsFloat(preco.Qtde);
            // This value is what identifies the line as part of a basket: RemoveLinhasCesta and
            // the packaging scan in bbIncluirClick both look for a code above zero.
            itens.FieldByName(c.Cesta).SetAsInteger(cesta);
            const QString colunasCusto[] = {c.CustoReal, c.CustoFinanceiro, c.CustoMedio,
                                            c.CustoMedioFinanceiro, c.CustoBase};
            for (int i = 0; i < 5; ++i)
                if (!colunasCusto[i].isEmpty())
                    itens.FieldByName(colunasCusto[i]).SetAsFloat(RoundTo(custos.value(i), -2));
            // The target completes the line after the dialog's fields are set, so it can calculate
            // from them, and before Post, while the row still accepts changes.
            alvo.CompletaItemCesta(itens);
            itens.Post();
            // Weight, count and total grow after Post, so a line that fails to post is not
            // counted. Six units weighing 1.5 at a price of 20 add 9 to the weight, 1 to the count
            // and 120 to the total.
            alvo.DefinePesoCesta(alvo.PesoCesta() + preco.Qtde * uve.Peso);
            SomaAlvo(pv, c.QtdeItens, 1);
            SomaAlvo(pv, c.Total, preco.Preco * preco.Qtde);
        }
    } catch (...) {
        itens.EnableControls();
        throw;
    }
    itens.EnableControls();
}

} // namespace

TFrmAddCesta::TFrmAddCesta(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmAddCesta"));
    SetCaption(QStringLiteral("Incluir Cesta"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(640, 420);

    QCesta = new TQuery(&dbvux(), this);
    QCesta->setObjectName(QStringLiteral("QCesta"));
    QCesta->SQL().SetText(SQLItensCesta);
    // Only the mark changes, and only on the workstation.
    QCesta->SetCachedUpdates(true);
    // The field names must match the columns selected by SQLItensCesta. chk and prodes are texts
    // of 1 and 254 characters, as in the casts of the select; the other three are integers, with
    // size 0.
    for (const auto &[campo, rotulo] :
         std::initializer_list<std::pair<const char *, const char *>>{{"chk", "X"},
                                                                      {"ci_pro_id", "Produto"},
                                                                      {"prodes", "."},
                                                                      {"ci_sseg_id", "Embalagem"},
                                                                      {"ci_qtde", "Qtde"}})
        QCesta
            ->AddField(QString::fromLatin1(campo),
                       QByteArray(campo) == "chk"      ? ftString
                       : QByteArray(campo) == "prodes" ? ftString
                                                       : ftInteger,
                       QByteArray(campo) == "chk"      ? 1
                       : QByteArray(campo) == "prodes" ? 254
                                                       : 0)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    DsCesta = new TDataSource(this);
    DsCesta->setObjectName(QStringLiteral("DsCesta"));
    DsCesta->SetDataSet(QCesta);

    auto *coluna = new QVBoxLayout(this);
    auto *grade = new QGridLayout;
    LabelCesta = new TLabel(QStringLiteral("Cesta"), this);
    LabelCesta->SetName(QStringLiteral("LabelCesta"));
    EditCestaCod = new TEdit(this);
    EditCestaCod->SetName(QStringLiteral("EditCestaCod"));
    EditCestaCod->setMaximumWidth(80);
    bbCesta = new TSpeedButton(this);
    bbCesta->SetName(QStringLiteral("bbCesta"));
    bbCesta->SetCaption(QStringLiteral("..."));
    bbCesta->SetHint(QStringLiteral("Listagem de Produtos"));
    EditCestaDes = new TEdit(this);
    EditCestaDes->SetName(QStringLiteral("EditCestaDes"));
    EditCestaDes->SetReadOnly(true);
    EditCestaDes->SetTabStop(false);
    LabelQtde = new TLabel(QStringLiteral("Qtde"), this);
    LabelQtde->SetName(QStringLiteral("LabelQtde"));
    EditQtde = new TEdit(this);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->setMaximumWidth(80);
    grade->addWidget(LabelCesta, 0, 0);
    grade->addWidget(EditCestaCod, 0, 1);
    grade->addWidget(bbCesta, 0, 2);
    grade->addWidget(EditCestaDes, 0, 3);
    grade->addWidget(LabelQtde, 0, 4);
    grade->addWidget(EditQtde, 0, 5);
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade);

    GroupBoxProdutos = new TGroupBox(QStringLiteral("Produtos"), this);
    GroupBoxProdutos->SetName(QStringLiteral("GroupBoxProdutos"));
    auto *grupo = new QVBoxLayout(GroupBoxProdutos);
    DBGrid1 = new TDBGrid(GroupBoxProdutos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsCesta);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"chk", "X", 24},
             {"ci_pro_id", "Produto", 70},
             {"prodes", ".", 300},
             {"ci_sseg_id", "Embalagem", 80},
             {"ci_qtde", "Qtde", 60}}) {
        // chk is added first and so gets index 0, which AbreCesta and DBGrid1TitleClick use to
        // find the mark column.
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    grupo->addWidget(DBGrid1);
    coluna->addWidget(GroupBoxProdutos, 1);

    bbIncluir = new TBitBtn(this);
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetCaption(QStringLiteral("&Incluir no Pedido"));
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(bbIncluir);
    coluna->addLayout(rodape);

    // The button's own click is what leaving the code runs (the lookup calls it with the edit).
    bbCesta->OnClick = {this, &TFrmAddCesta::bbCestaClick};
    LookupCesta = TCriadorLookup::Create(
        EditCestaCod, {EditCestaDes}, bbCesta,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    TCompCtrl::Cria(EditQtde)->AceitarNumeros();
    DBGrid1->OnDblClick = {this, &TFrmAddCesta::DBGrid1DblClick};
    DBGrid1->OnKeyPress = {this, &TFrmAddCesta::DBGrid1KeyPress};
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    bbIncluir->OnClick = {this, &TFrmAddCesta::bbIncluirClick};
    OnShow = {this, &TFrmAddCesta::FormShow};
    OnClose = {this, &TFrmAddCesta::FormClose};
    OnKeyDown = {this, &TFrmAddCesta::FormKeyDown};
    OnKeyPress = {this, &TFrmAddCesta::FormKeyPress};
    OnPaint = {this, [](QObject *) { TrazFormsAuxiliaresFrente(); }};
}

TFrmAddCesta::~TFrmAddCesta() = default;

// The dialog keeps just the address of alvo, so the target has to outlive the call. A new dialog
// is created on each call, so no basket code or marks carry over from the last one.
void TFrmAddCesta::Mostra(IAlvoCesta &alvo)
{
    TFrmAddCesta *dialogo = CreateForm<TFrmAddCesta>();
    FrmAddCesta = dialogo;
    dialogo->Alvo = &alvo;
    dialogo->ShowModal();
    dialogo->Release();
}

void TFrmAddCesta::FormShow(QObject *)
{
    IniciaFormulario(this);
    if (EditCestaCod->CanFocus())
        EditCestaCod->SetFocus();
}

void TFrmAddCesta::FormClose(QObject *, TCloseAction &)
{
    QCesta->Close();
}

void TFrmAddCesta::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFrmAddCesta::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFrmAddCesta::MontaSQLLookup(QObject *, int tipo, QString &sql) const
{
    sql = tipo == 1 ? QStringLiteral("select cesta_descricao from cesta where cesta_id=:0")
                    : QStringLiteral("select cesta_id,cesta_descricao from cesta where "
                                     "cesta_descricao like :0 order by cesta_descricao");
}

void TFrmAddCesta::bbCestaClick(QObject *sender)
{
    // A sender other than the button is treated as the code edit. AbreCesta follows in both cases,
    // because the code may have changed and the grid must match it.
    LookupCesta->Executar(sender == bbCesta ? sender : EditCestaCod);
    AbreCesta();
}

void TFrmAddCesta::AbreCesta()
{
    // The query is closed first so that Open runs the select again with the new code; marks made
    // on the previous basket are lost.
    QCesta->Close();
    QCesta->Params()[0].SetAsInteger(StrToIntDef(EditCestaCod->Text().trimmed(), 0));
    QCesta->Open();
    // New rows arrive marked, yet the remembered title mark is blank. The first title click
    // therefore writes X to the rows again, and the second one blanks them.
    marcaTitulo_.clear();
    DBGrid1->Columns()[0]->Title().SetCaption(QStringLiteral("X"));
}

void TFrmAddCesta::AlternaMarca()
{
    if (!QCesta->Active() || QCesta->IsEmpty())
        return;
    TField &marca = QCesta->FieldByName(QStringLiteral("chk"));
    QCesta->Edit();
    // Blank is stored as one space, and the comparison trims, so a space and an empty text both
    // count as unmarked.
    marca.SetAsString(marca.AsString().trimmed() == QLatin1String("X") ? QStringLiteral(" ")
                                                                       : QStringLiteral("X"));
    QCesta->Post();
}

void TFrmAddCesta::DBGrid1DblClick(QObject *)
{
    AlternaMarca();
}

void TFrmAddCesta::DBGrid1KeyPress(QObject *, QChar &key)
{
    if (key != u' ')
        return;
    // The key is cleared so that the grid does not act on the space as well.
    key = QChar();
    AlternaMarca();
}

void TFrmAddCesta::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QCesta->Active())
        return;
    if (coluna->Index() != 0) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Produtos"),
                          QStringLiteral("Produto não encontrado."));
        return;
    }
    // Every row takes the mark the title did not show; the title shows it from then on.
    const QString marca =
        marcaTitulo_ != QLatin1String("X") ? QStringLiteral("X") : QStringLiteral(" ");
    MostraAguarde(2);
    QCesta->DisableControls();
    try {
        for (QCesta->First(); !QCesta->Eof(); QCesta->Next()) {
            QCesta->Edit();
            QCesta->FieldByName(QStringLiteral("chk")).SetAsString(marca);
            QCesta->Post();
        }
        QCesta->First();
    } catch (...) {
        QCesta->EnableControls();
        FechaAguarde();
        throw;
    }
    QCesta->EnableControls();
    FechaAguarde();
    // Trimming turns the space into empty text, so marcaTitulo_ alternates between X and empty and
    // the caption shows the same.
    marcaTitulo_ = marca.trimmed();
    coluna->Title().SetCaption(marcaTitulo_);
}

// Works in three stages: checks on what was typed and marked, which leave the order untouched;
// pricing, which may end the attempt with the earlier basket still in place; and the replacement
// of the lines. The early returns keep the dialog open for a correction.
void TFrmAddCesta::bbIncluirClick(QObject *)
{
    if (!Alvo)
        return;
    const int cesta = StrToIntDef(EditCestaCod->Text().trimmed(), 0);
    const double cestas = ExtraiValor(EditQtde->Text());
    if (cesta <= 0) {
        MostraMensagem(QStringLiteral("Escolha uma cesta."), MENS_INFORMACAO);
        EditCestaCod->SetFocus();
        return;
    }
    if (cestas <= 0) {
        MostraMensagem(QStringLiteral("Informe quantas cestas deseja incluir."), MENS_INFORMACAO);
        EditQtde->SetFocus();
        return;
    }
    // The marked products, in the grid's order.
    QList<TProdutoMarcado> marcados;
    // A query that was not opened yet leaves the list empty, which the message about marking
    // products then covers.
    if (QCesta->Active()) {
        const TBookmark posicao = QCesta->Bookmark();
        QCesta->DisableControls();
        for (QCesta->First(); !QCesta->Eof(); QCesta->Next())
            if (QCesta->FieldByName(QStringLiteral("chk")).AsString().trimmed() ==
                QLatin1String("X"))
                marcados.append({QCesta->FieldByName(QStringLiteral("ci_pro_id")).AsInteger(),
                                 QCesta->FieldByName(QStringLiteral("ci_sseg_id")).AsInteger(),
                                 QCesta->FieldByName(QStringLiteral("ci_qtde")).AsFloat(),
                                 QCesta->FieldByName(QStringLiteral("prodes")).AsString()});
        if (QCesta->BookmarkValid(posicao))
            QCesta->GotoBookmark(posicao);
        QCesta->EnableControls();
    }
    if (marcados.isEmpty()) {
        MostraMensagem(QStringLiteral("Marque os produtos que compõem a cesta."), MENS_INFORMACAO);
        return;
    }
    if (Alvo->CestaLancada() > 0 &&
        MostraMensagem(QStringLiteral("Uma Cesta já foi lançada deseja substituir?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;

    try {
        // The target's price of each line; a product without one stays out, and nothing
        // changes when none has a price.
        QList<TItemCestaPreco> precos;
        // Quantity is baskets times the amount in one basket: 3 baskets of a product with 4 units
        // ask for the price of 12. Price 0 and false stand until the target fills them in.
        for (const TProdutoMarcado &m : marcados)
            precos.append({m.Produto, m.Embalagem, cestas * m.QtdePorCesta, 0, false});
        // The target writes prices into the same list. It must keep order and length, because the
        // loop below pairs precos[i] with marcados[i].
        Alvo->PrecificaItensCesta(precos);
        QStringList semPreco;
        QList<std::pair<TProdutoMarcado, TItemCestaPreco>> incluir;
        for (int i = 0; i < marcados.size(); ++i) {
            if (precos[i].TemPreco && precos[i].Preco > 0)
                incluir.append({marcados[i], precos[i]});
            else
                semPreco << QString::number(marcados[i].Produto) + QStringLiteral(" - ") +
                                marcados[i].Descricao;
        }
        if (incluir.isEmpty()) {
            MostraMensagem(QStringLiteral("Produtos sem valor de venda, a cesta não foi "
                                          "incluída:\r\n") +
                               semPreco.join(QStringLiteral("\r\n")),
                           MENS_ADVERTENCIA);
            return;
        }
        TDataSet &pv = Alvo->CabecalhoCesta();
        const TColunasAlvoCesta &c = Alvo->ColunasCesta();
        // SomaAlvo writes to the header, so it has to be in an editing state; if the screen is
        // already inserting or editing, that state is kept.
        if (pv.State() == dsBrowse)
            pv.Edit();
        // Packagings cover both the new lines and the basket lines about to leave, since both need
        // a weight. Products cover the new lines alone, as costs are written on insertion and not
        // read on removal.
        std::vector<int> embalagens;
        std::vector<int> produtos;
        for (const auto &[m, p] : incluir) {
            embalagens.push_back(m.Embalagem);
            produtos.push_back(m.Produto);
        }
        TDataSet &itens = Alvo->ItensCesta();
        if (itens.Active())
            for (int linha = 0; linha < itens.DisplayRowCount(); ++linha) {
                TDataSetRowScope item(itens, linha);
                if (item.Valid() && itens.FieldByName(c.Cesta).AsInteger() > 0)
                    embalagens.push_back(itens.FieldByName(c.Embalagem).AsInteger());
            }
        // Read before any line is touched, so a failure here leaves the old lines in place.
        const TLeituraCesta lido = LeCesta(embalagens, produtos);
        // Removal must come first: it deletes the lines with a basket code above zero, and would
        // take the new ones too if they were already there.
        RemoveLinhasCesta(*Alvo, lido);
        InsereLinhasCesta(*Alvo, cesta, incluir, lido);
        Alvo->DefineCestaLancada(cesta);
        if (!c.QtdeCestas.isEmpty())
            pv.FieldByName(c.QtdeCestas).SetAsFloat(cestas);
        Alvo->GravaItensCesta();
        if (!semPreco.isEmpty())
            MostraMensagem(QStringLiteral("Produtos sem valor de venda não incluídos:\r\n") +
                               semPreco.join(QStringLiteral("\r\n")),
                           MENS_ADVERTENCIA);
    } catch (const EAbort &) {
        // An abort ends quietly, with no message, and leaves the dialog open because the modal
        // result is not set.
        return;
    } catch (const Exception &e) {
        // The lines already posted stay with the order on screen, pending its next write.
        MostraTextoExcecao(e);
    }
    SetModalResult(mrOk);
}
