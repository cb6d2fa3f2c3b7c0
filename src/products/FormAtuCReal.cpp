/*
 * Lists the session company's stock rows in a grid and lets the cost column alone be changed,
 * holding the edits in the query's cache until they are saved together. Selecting opens the query,
 * altering unlocks the cost cells, and saving posts the row in edit, applies the cache inside a
 * transaction and locks the grid again. The flag alterando_, set through ModoGrid, decides whether
 * Esc asks to give up and whether closing asks to save. A failed save leaves flag and cache as
 * they were, so the same edits can be tried again.
 */
#include "products/FormAtuCReal.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>

QPointer<TFormAtuCReal> FormAtuCReal;

TFormAtuCReal::TFormAtuCReal(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAtuCReal"));
    SetCaption(QStringLiteral("Atualizar Custo Real"));
    SetKeyPreview(true);
    resize(640, 480);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Atualizar Custo Real"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                              QStringLiteral("Altera dados do registro"), 5);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 1);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecio&nar"), QString(), 4);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    // The listed company's stock rows; the key carries the company, so an edit never reaches
    // another company's row.
    QueryPrec = new TQuery(&dbvux(), this);
    QueryPrec->setObjectName(QStringLiteral("QueryPrec"));
    QueryPrec->SQL().SetText(QStringLiteral(
        "select estprocod,Cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
        "descrição,proref,estcre,estempparcod\n"
        "from est join pro on estprocod=procod and estempparcod=:0\n"
        "join seg on segcod=prosegcod\n"
        "join marcas on marcascod=promarcascod\n"
        "join sseg on ssegcod=prossegcod\n"
        "order by descrição"));
    // The :OLD_ parameters take the values the row had when it was read, so estprocod and
    // estempparcod must both stay in the select above even though the grid has no company column.
    UsPrec = new TUpdateSQL(this);
    UsPrec->setObjectName(QStringLiteral("UsPrec"));
    UsPrec->ModifySQL().SetText(
        QStringLiteral("update est\nset\nestcre = :estcre\nwhere\nestprocod = :OLD_estprocod and "
                       "estempparcod = :OLD_estempparcod"));
    QueryPrec->SetUpdateObject(UsPrec);
    // With cached updates a Post only stores the row in memory; nothing reaches est before
    // ApplyUpdates, which is what lets Esc drop all the edits at once.
    QueryPrec->SetCachedUpdates(true);
    // EAbort is the silent exception: an insert or delete started from the grid is called off
    // without a message, and the list keeps the rows that were selected.
    QueryPrec->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryPrec->BeforeDelete = [](TDataSet &) { throw EAbort(); };
    QueryPrec->AfterOpen = [](TDataSet &d) {
        if (TField *custo = d.FindField(QStringLiteral("estcre")))
            custo->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsPrec = new TDataSource(this);
    DsPrec->setObjectName(QStringLiteral("DsPrec"));
    DsPrec->SetDataSet(QueryPrec);

    auto *raiz = new QVBoxLayout(Cliente());
    raiz->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsPrec);
    // The names are read as UTF-8 because the alias descrição has accents; read as Latin-1 it
    // would no longer match the query's field.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"estprocod", "Código", 70},
             {"descrição", "Descrição", 332},
             {"proref", "Referência", 86},
             {"estcre", "Custo Real", 86}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromUtf8(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    raiz->addWidget(DBGrid1);

    tbSelecionar->OnClick = {this, &TFormAtuCReal::tbSelecionarClick};
    tbAlterar->OnClick = {this, &TFormAtuCReal::tbAlterarClick};
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(108); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    DBGrid1->OnKeyPress = [this](QObject *, QChar &k) {
        if (alterando_)
            AvancaColunaGrid(DBGrid1, k);
    };
    OnCloseQuery = {this, &TFormAtuCReal::FormCloseQuery};

    // Nothing is listed yet: tbSelecionarClick enables the first button when rows come back, and
    // tbAlterarClick the second.
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);
    ModoGrid(false);
}

TFormAtuCReal::~TFormAtuCReal() = default;

void TFormAtuCReal::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The test keeps a second showing from adding the login again.
    if (!Caption().contains(QStringLiteral(" - [")))
        SetCaption(Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() +
                   QStringLiteral("]"));
}

void TFormAtuCReal::ModoGrid(bool alterando)
{
    alterando_ = alterando;
    // Editing cells and selecting whole rows exclude each other, so the two options are swapped as
    // a pair; the grid's other options are kept.
    TDBGridOptions opcoes = DBGrid1->Options();
    if (alterando)
        opcoes = (opcoes | dgEditing) & ~TDBGridOptions(dgRowSelect);
    else
        opcoes = (opcoes | dgRowSelect) & ~TDBGridOptions(dgEditing);
    DBGrid1->SetOptions(opcoes);
    DBGrid1->SetReadOnly(!alterando);
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *c = DBGrid1->Columns()[i];
        const bool custo = c->FieldName() == QLatin1String("estcre");
        // Only estcre while altering gives !(true && true), so the other columns stay read-only in
        // both modes.
        c->SetReadOnly(!(alterando && custo));
        if (custo)
            c->SetColor(alterando ? clWindow : clInfoBk);
    }
    StatusBar1->Panels()[1].SetText(alterando ? QStringLiteral("Alterando")
                                              : QStringLiteral("Consultando"));
}

void TFormAtuCReal::tbSelecionarClick(QObject *)
{
    QueryPrec->Close();
    QueryPrec->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryPrec->Open();
    tbAlterar->SetEnabled(!QueryPrec->IsEmpty());
    tbSelecionar->SetEnabled(false);
    ModoGrid(false);
}

void TFormAtuCReal::tbAlterarClick(QObject *)
{
    tbAlterar->SetEnabled(false);
    tbSelecionar->SetEnabled(false);
    // With the exit button off, altering ends by saving, by Esc or by closing the window, and the
    // last two ask first.
    tbSair->SetEnabled(false);
    tbGravar->SetEnabled(true);
    ModoGrid(true);
}

bool TFormAtuCReal::tbGravarClick(QObject *)
{
    try {
        // The row still being typed is not in the cache until it is posted; without this the last
        // cost would miss ApplyUpdates.
        if (QueryPrec->State() == dsEdit)
            QueryPrec->Post();
        TEscopoTransacao transacao(this);
        QueryPrec->ApplyUpdates();
        transacao.Confirmar();
        // The cache is cleared only after the transaction is confirmed. Done earlier, a failed
        // commit would lose the edits.
        QueryPrec->CommitUpdates();
    } catch (const EAbort &) {
        // An EAbort has no text for the user, so the save ends quietly, still altering, and the
        // caller learns that nothing was written.
        return false;
    } catch (const Exception &e) {
        // Rolled back by the scope: the edits stay on screen, still to be saved.
        MostraTextoExcecao(e);
        return false;
    }
    tbGravar->SetEnabled(false);
    tbAlterar->SetEnabled(true);
    tbSair->SetEnabled(true);
    ModoGrid(false);
    return true;
}

void TFormAtuCReal::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(108);
        return;
    }
    if (key == VK_ESCAPE && alterando_) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        // Cancel drops the row in edit and CancelUpdates the posted ones; reopening with the same
        // company parameter then reads the costs afresh from the database.
        QueryPrec->Cancel();
        QueryPrec->CancelUpdates();
        QueryPrec->Close();
        QueryPrec->Open();
        tbGravar->SetEnabled(false);
        tbAlterar->SetEnabled(!QueryPrec->IsEmpty());
        tbSair->SetEnabled(true);
        ModoGrid(false);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormAtuCReal::FormCloseQuery(QObject *, bool &podeFechar)
{
    if (!alterando_)
        return;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        // The save's result decides the closing, so a refused save keeps the window and its edits
        // open.
        podeFechar = tbGravarClick(tbGravar);
        break;
    case mrNo:
        if (QueryPrec->State() == dsEdit)
            QueryPrec->Cancel();
        QueryPrec->CancelUpdates();
        break;
    default:
        // Any answer other than yes or no keeps the form open and still altering.
        podeFechar = false;
        break;
    }
}

void TFormAtuCReal::DBGrid1TitleClick(TColumn *coluna)
{
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Produtos"),
                      QStringLiteral("Produto não encontrado."));
}
