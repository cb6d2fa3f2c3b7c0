/*
 * Shows the prices that a typed base price leads to for one product in one price book.
 * AbreSimulacaoPreco checks the current row, creates the dialog and hands it the price and the two
 * codes. Simular then opens the query behind the grid and the product's data edits, and Enter in
 * the price edit runs it again. The codes must therefore be set before the first Simular, and the
 * base price lives only in the text of EditPrecoBase.
 */
#include "products/FormPrecoSimulacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "products/SimulacaoPreco.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// Display-only edit bound to the simulation's own result, so the book and product shown come from
// the same rows as the prices and are empty until the query is opened.
TDBEdit *EditDados(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo)
{
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetReadOnly(true);
    e->SetColor(clInfoBk);
    e->SetTabStop(false);
    return e;
}

} // namespace

// Key preview lets the form see Esc, F1 and Enter before the focused control does, which
// FormKeyDown and FormKeyPress rely on. The focus is set in OnShow because a control cannot take
// it while the form is still hidden.
TFormPrecoSimulacao::TFormPrecoSimulacao(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPrecoSimulacao"));
    SetCaption(QStringLiteral("Simulação de Preço [v15.03.10.01]"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    resize(900, 380);

    QuerySim = new TQuery(&dbvux(), this);
    QuerySim->setObjectName(QStringLiteral("QuerySim"));
    dsSim = new TDataSource(this);
    dsSim->setObjectName(QStringLiteral("dsSim"));
    dsSim->SetDataSet(QuerySim);

    auto *raiz = new QVBoxLayout(this);
    auto *dados = new TGroupBox(this);
    dados->SetName(QStringLiteral("gbDados"));
    dados->SetCaption(QStringLiteral("Dados do Produto"));
    auto *g = new QGridLayout(dados);
    DBEditLPCod = EditDados(dados, dsSim, "DBEditLPCod", "lpcod");
    DBEditLPDes = EditDados(dados, dsSim, "DBEditLPDes", "lpdes");
    DBEditProCod = EditDados(dados, dsSim, "DBEditProCod", "procod");
    DBEditProDes = EditDados(dados, dsSim, "DBEditProDes", "prodes");
    EditPrecoBase = new TEdit(dados);
    EditPrecoBase->SetName(QStringLiteral("EditPrecoBase"));
    EditPrecoBase->SetAlignment(taRightJustify);
    g->addWidget(new TLabel(QStringLiteral("Livro"), dados), 0, 0);
    g->addWidget(DBEditLPCod, 0, 1);
    g->addWidget(DBEditLPDes, 0, 2);
    g->addWidget(new TLabel(QStringLiteral("Produto"), dados), 1, 0);
    g->addWidget(DBEditProCod, 1, 1);
    g->addWidget(new TLabel(QStringLiteral("Descrição"), dados), 1, 2);
    g->addWidget(DBEditProDes, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Preço Base"), dados), 2, 0);
    g->addWidget(EditPrecoBase, 2, 1);
    raiz->addWidget(dados);

    auto *simulacao = new TGroupBox(this);
    simulacao->SetName(QStringLiteral("gbSimulacao"));
    simulacao->SetCaption(QStringLiteral("Simulação"));
    auto *ls = new QVBoxLayout(simulacao);
    DBGridSim = new TDBGrid(simulacao);
    DBGridSim->SetName(QStringLiteral("DBGridSim"));
    DBGridSim->SetDataSource(dsSim);
    DBGridSim->SetReadOnly(true);
    DBGridSim->SetColor(clInfoBk);
    auto coluna = [this](const QString &campo, const QString &titulo) {
        TColumn *c = DBGridSim->Columns().Add();
        c->SetFieldName(campo);
        c->Title().SetCaption(titulo);
    };
    coluna(QStringLiteral("uvedes"), QStringLiteral("Embalagem"));
    DBGridSim->Columns()[0]->SetWidth(160);
    coluna(QStringLiteral("uvemult"), QStringLiteral("Mult"));
    // The grid columns are tied by name to preco1 up to preco8, so the simulation query has to
    // return fields with these names.
    for (int n = 1; n <= 8; ++n)
        coluna(QStringLiteral("preco%1").arg(n), QStringLiteral("Preço %1").arg(n));
    ls->addWidget(DBGridSim);
    raiz->addWidget(simulacao, 1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i)
        StatusBar1->Panels().Add();
    raiz->addWidget(StatusBar1);

    EditPrecoBase->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditPrecoBase->OnExit = [](QObject *s) { RestauraCorControle(s); };
    EditPrecoBase->OnKeyPress = {this,
                                 [this](QObject *s, QChar &k) { EditPrecoBaseKeyPress(s, k); }};
    OnKeyDown = {this, [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); }};
    OnKeyPress = {this, [this](QObject *s, QChar &k) { FormKeyPress(s, k); }};
    OnShow = {this, [this](QObject *) { EditPrecoBase->SetFocus(); }};
}

// Nothing is kept between runs: the price is read from the edit and the product from CodLivro and
// CodProduto each time.
void TFormPrecoSimulacao::Simular()
{
    AbreQuerySimulacao(*QuerySim, *DBGridSim, 2, ExtraiValor(EditPrecoBase->Text()), CodLivro,
                       CodProduto, false);
}

// Enter is cleared once handled, so nothing after this handler sees it. Selecting the whole text
// afterwards lets the next price typed replace the old one. Other keys pass through the numeric
// filter.
void TFormPrecoSimulacao::EditPrecoBaseKeyPress(QObject *, QChar &key)
{
    if (key == QChar(13)) {
        key = QChar();
        Simular();
        EditPrecoBase->SelectAll();
        return;
    }
    FiltraTeclaNumerica(key);
}

void TFormPrecoSimulacao::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
    }
}

// While the price edit has the focus, Enter must reach EditPrecoBaseKeyPress and start a
// simulation instead of moving to the next control.
void TFormPrecoSimulacao::FormKeyPress(QObject *, QChar &key)
{
    if (ActiveControl() != EditPrecoBase)
        EnterComoTab(this, key);
}

// The price travels as text with two decimals, so a stored price of 10.126 is simulated as 10.13.
// The first simulation runs before the dialog is shown, so it opens with its rows. The unique_ptr
// frees the dialog when ShowModal returns or something throws.
void AbreSimulacaoPreco(TDataSet &precos)
{
    if (!precos.Active() || precos.IsEmpty() ||
        precos.FieldByName(QStringLiteral("procod")).AsInteger() <= 0)
        return;
    auto dialogo = std::make_unique<TFormPrecoSimulacao>();
    dialogo->DoCreate();
    dialogo->EditPrecoBase->SetText(
        FormatFloat(QStringLiteral("#,##0.00"),
                    precos.FieldByName(QStringLiteral("precovlvendaatual")).AsFloat()));
    dialogo->CodLivro = precos.FieldByName(QStringLiteral("lpcod")).AsInteger();
    dialogo->CodProduto = precos.FieldByName(QStringLiteral("procod")).AsInteger();
    dialogo->Simular();
    dialogo->ShowModal();
}
