/*
 * Lets the user correct est.estqtdediverg for the products of the current company in one editable
 * grid. The constructor wires the query, its update statement, the data source and the grid, and
 * FormCreate then opens the list through AbreLista. An edited row travels from the grid to Post,
 * which only caches it, and the AfterPost handler applies that cache at once. Insert and delete
 * are stopped in their Before events, and closing first settles a row still being edited.
 */
#include "stock/FormMnQtdeDiverg.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

// The QPointer turns null by itself when the form is destroyed, so it can be tested before use.
QPointer<TFormMnQtdeDiverg> FormMnQtdeDiverg;

TFormMnQtdeDiverg::TFormMnQtdeDiverg(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMnQtdeDiverg"));
    SetCaption(QStringLiteral("Manutenção da Quantidade Divergente"));
    SetKeyPreview(true);
    resize(760, 520);

    ToolBar1 = CriaBarraBotoes(this);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("MANUTENÇÃO DA QUANTIDADE DIVERGENTE"));
    AdicionaBarraTopo(PanelTitulo);

    QQtdeDiverg = new TQuery(&dbvux(), this);
    QQtdeDiverg->setObjectName(QStringLiteral("QQtdeDiverg"));
    // The joins are inner ones, so a product without a matching seg, marcas or sseg row is not
    // listed. The sort is by the composed description.
    QQtdeDiverg->SQL().SetText(QStringLiteral(
        "select estprocod,proref,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
        "prodes,estqtdediverg,estempparcod from est join pro on procod = estprocod join seg on "
        "segcod = prosegcod join marcas on marcascod = promarcascod join sseg on ssegcod = "
        "prossegcod where estempparcod = :0 order by prodes"));
    QQtdeDiverg->AddField(QStringLiteral("estprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Prod"));
    QQtdeDiverg->AddField(QStringLiteral("proref"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Ref."));
    QQtdeDiverg->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QQtdeDiverg->AddField(QStringLiteral("estqtdediverg"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qdte. Diverg."));
    QQtdeDiverg->AddField(QStringLiteral("estempparcod"), ftInteger);
    // With these four locked, estqtdediverg is the one field that can be typed. The company code
    // has no grid column but must stay in the query, because the update uses it as part of the
    // key.
    for (const char *campo : {"estprocod", "proref", "prodes", "estempparcod"})
        QQtdeDiverg->FieldByName(QString::fromLatin1(campo)).SetReadOnly(true);
    // Post keeps the change in memory instead of writing it. The rows come from a join, so the
    // statement that writes them is supplied separately through USQdteDiverg.
    QQtdeDiverg->SetCachedUpdates(true);
    USQdteDiverg = new TUpdateSQL(this);
    USQdteDiverg->setObjectName(QStringLiteral("USQdteDiverg"));
    // The OLD_ parameters carry the key values as they were read, which ties the update to the row
    // of est that was loaded.
    USQdteDiverg->ModifySQL().SetText(
        QStringLiteral("update est\nset\n  estqtdediverg = :estqtdediverg\nwhere\n  estprocod = "
                       ":OLD_estprocod and\n  estempparcod = :OLD_estempparcod"));
    QQtdeDiverg->SetUpdateObject(USQdteDiverg);
    DsQtdeDiverg = new TDataSource(this);
    DsQtdeDiverg->setObjectName(QStringLiteral("DsQtdeDiverg"));
    DsQtdeDiverg->SetDataSet(QQtdeDiverg);

    auto *v = new QVBoxLayout(Cliente());
    DBGrid = new TDBGrid(Cliente());
    DBGrid->SetName(QStringLiteral("DBGrid"));
    DBGrid->SetDataSource(DsQtdeDiverg);
    AdicionaColuna(DBGrid, "estprocod")->SetWidth(60);
    AdicionaColuna(DBGrid, "proref")->SetWidth(100);
    TColumn *descricao = AdicionaColuna(DBGrid, "prodes");
    descricao->SetWidth(380);
    descricao->SetColor(clInfoBk);
    descricao->SetReadOnly(true);
    DBGrid->Columns()[0]->SetReadOnly(true);
    DBGrid->Columns()[1]->SetReadOnly(true);
    AdicionaColuna(DBGrid, "estqtdediverg")->SetWidth(90);
    v->addWidget(DBGrid);

    tbSair->OnClick = {this, &TFormMnQtdeDiverg::tbSairClick};
    OnCloseQuery = {this, &TFormMnQtdeDiverg::FormCloseQuery};
    DBGrid->OnKeyPress = {this, &TFormMnQtdeDiverg::DBGridKeyPress};
    DBGrid->OnTitleClick = {this, &TFormMnQtdeDiverg::DBGridTitleClick};
    QQtdeDiverg->AfterPost = {this, &TFormMnQtdeDiverg::QQtdeDivergAfterPost};
    QQtdeDiverg->BeforeInsert = {this, &TFormMnQtdeDiverg::QQtdeDivergBeforeInsert};
    QQtdeDiverg->BeforeDelete = {this, &TFormMnQtdeDiverg::QQtdeDivergBeforeDelete};
}

TFormMnQtdeDiverg::~TFormMnQtdeDiverg() = default;

void TFormMnQtdeDiverg::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    AbreLista();
}

void TFormMnQtdeDiverg::AbreLista()
{
    // The query must be closed first so that Open runs it again with the company parameter set in
    // between.
    QQtdeDiverg->Close();
    QQtdeDiverg->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QQtdeDiverg->Open();
}

void TFormMnQtdeDiverg::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

void TFormMnQtdeDiverg::FormPaint(QObject *sender)
{
    TFormBase::FormPaint(sender);
    TrazFormsAuxiliaresFrente(this);
}

void TFormMnQtdeDiverg::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormMnQtdeDiverg::FormKeyPress(QObject *sender, QChar &key)
{
    TFormBase::FormKeyPress(sender, key);
}

void TFormMnQtdeDiverg::FormCloseQuery(QObject *, bool &canClose)
{
    // Rows already posted went through AfterPost, so the row still in edit is the one thing to ask
    // about.
    if (!QQtdeDiverg->EmEdicao())
        return;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        // Post also runs the AfterPost handler, so a failure of the database write lands here too.
        // EAbort is a silent stop and shows no message; either way the form stays open with the
        // edit at hand.
        try {
            QQtdeDiverg->Post();
        } catch (const EAbort &) {
            canClose = false;
        } catch (const Exception &e) {
            MostraFalhaGravacao(e);
            canClose = false;
        }
        break;
    case mrNo:
        QQtdeDiverg->Cancel();
        break;
    // An answer other than yes or no keeps the form open and the row in edit.
    default:
        canClose = false;
        break;
    }
}

void TFormMnQtdeDiverg::FormClose(QObject *sender, TCloseAction &action)
{
    QQtdeDiverg->Close();
    TFormBase::FormClose(sender, action);
}

void TFormMnQtdeDiverg::tbSairClick(QObject *)
{
    Close();
}

void TFormMnQtdeDiverg::DBGridKeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGrid, key);
}

void TFormMnQtdeDiverg::DBGridTitleClick(TColumn *column)
{
    LocalizaPorColuna(column, QStringLiteral("Busca de Produto"),
                      QStringLiteral("Produto não encontrado."));
}

void TFormMnQtdeDiverg::QQtdeDivergAfterPost(TDataSet &)
{
    // Runs after each successful Post, so changes do not pile up in the cache until the form
    // closes.
    AplicaAtualizacoesPendentes(*DsQtdeDiverg, true);
}

void TFormMnQtdeDiverg::QQtdeDivergBeforeInsert(TDataSet &)
{
    // Abort raises EAbort, which ends the insert silently before a blank row appears, for example
    // when the user moves down past the last row of the grid.
    Abort();
}

void TFormMnQtdeDiverg::QQtdeDivergBeforeDelete(TDataSet &)
{
    Abort();
}
