/*
 * Warns about overdue titles in a client's group and lets the user block the whole group.
 * VendaPermitida runs the full path: it creates the popup, has CarregarGrupo find the group and
 * open its titles, and shows the popup only when there are rows. The outcome comes back in
 * Bloqueado, which bbBloquearClick sets after its update, so the form has to outlive its own
 * closing: FormClose merely hides it and VendaPermitida deletes it.
 */
#include "sales/FormInfoGrupoCliente.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "sales/ControlesPV.h"
#include "sales/ExtratoDocumentos.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>

TFormInfoGrupoCliente::TFormInfoGrupoCliente(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormInfoGrupoCliente"));
    SetCaption(QStringLiteral("Análise do Cliente"));
    resize(900, 560);

    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    QueryExt->SQL().SetText(SQLExtratoDocumentos(TExtratoDocumentos::GrupoCliente));
    DeclaraCamposExtrato(*QueryExt, TExtratoDocumentos::GrupoCliente);
    DsExt = new TDataSource(this);
    DsExt->SetDataSet(QueryExt);
    // With AutoEdit off, typing in a bound control does not put the query into edit mode.
    DsExt->SetAutoEdit(false);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    PanelTitulo =
        CriaPainelTitulo(c, QStringLiteral("INFORMAÇÕES DE GRUPO DE CLIENTE[v16.11.21.01]"));
    v->addWidget(PanelTitulo);
    auto *cabecalho = new QWidget(c);
    auto *g = new QGridLayout(cabecalho);
    // These edits share DsExt with the titles grid, so they follow its current row: moving to a
    // title of another client shows that client's figures.
    int i = 0;
    for (auto [membro, nome, campo, rotulo] :
         std::initializer_list<std::tuple<TDBEdit **, const char *, const char *, const char *>>{
             {&DBEditCgCodigo, "DBEditCgCodigo", "cg_codigo", "Código"},
             {&DBEditCgDescricao, "DBEditCgDescricao", "cg_descricao", "Grupo"},
             {&DBEditPrimCompra, "DBEditPrimCompra", "clidpcomp", "Prim.Compra"},
             {&DBEditUltCompra, "DBEditUltCompra", "cliducomp", "Ult.Compra"},
             {&DBEditMaiorCompra, "DBEditMaiorCompra", "maior_compra", "Maior.Compra"},
             {&DBEditMaiorAtraso, "DBEditMaiorAtraso", "maior_atraso", "Maior.Atraso"},
             {&DBEditVencido, "DBEditVencido", "vencido", "Vencido"}}) {
        *membro = new TDBEdit(cabecalho);
        (*membro)->SetName(QString::fromLatin1(nome));
        (*membro)->SetDataSource(DsExt);
        (*membro)->SetDataField(QString::fromLatin1(campo));
        (*membro)->SetReadOnly(true);
        // Four fields per row, each label above its edit. For i = 5 (Maior.Atraso) 5 / 4 * 2 gives
        // 2, so the label goes to row 2 and the edit to row 3, both in column 1. The division has
        // to happen before the multiplication, as it is what drops the remainder.
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), cabecalho), i / 4 * 2, i % 4);
        g->addWidget(*membro, i / 4 * 2 + 1, i % 4);
        ++i;
    }
    v->addWidget(cabecalho);
    v->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), c));
    DBGridTitulos = CriaGradeLeitura(c, QStringLiteral("DBGridTitulos"), DsExt);
    MontaColunasExtrato(*DBGridTitulos, TExtratoDocumentos::GrupoCliente);
    PintaTitulosExtrato(*DBGridTitulos, TExtratoDocumentos::GrupoCliente);
    v->addWidget(DBGridTitulos, 1);

    PanelBloqueio = new TPanel(c);
    PanelBloqueio->SetName(QStringLiteral("PanelBloqueio"));
    PanelBloqueio->SetCaption(QString());
    auto *b = new QGridLayout(PanelBloqueio);
    b->addWidget(new TLabel(QStringLiteral("Os clientes deste grupo podem ser bloqueados para "
                                           "venda com a observação abaixo."),
                            PanelBloqueio),
                 0, 0, 1, 2);
    b->addWidget(new TLabel(QStringLiteral("Observação de Bloqueio"), PanelBloqueio), 1, 0);
    MemoObs = new TMemo(PanelBloqueio);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setMaximumHeight(80);
    b->addWidget(MemoObs, 2, 0);
    bbBloquear = new TBitBtn(PanelBloqueio);
    bbBloquear->SetName(QStringLiteral("bbBloquear"));
    bbBloquear->SetCaption(QStringLiteral("&Bloquear"));
    b->addWidget(bbBloquear, 2, 1);
    v->addWidget(PanelBloqueio);

    bbBloquear->OnClick = {this, &TFormInfoGrupoCliente::bbBloquearClick};
}

TFormInfoGrupoCliente::~TFormInfoGrupoCliente() = default;

void TFormInfoGrupoCliente::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    TCompCtrl::Cria(MemoObs);
    Bloqueado = false;
    // Anything but 'S' in the setting of the session's company leaves the button off, and the
    // popup then only informs.
    bbBloquear->SetEnabled(
        RetornaValorSQL(
            QStringLiteral("select confbloqgrupocliente from conf where confempparcod=:0"),
            Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S"));
}

void TFormInfoGrupoCliente::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The text is stated as a fact on every show, so the form should be shown only when
    // PossuiPendencias is true, as VendaPermitida does.
    MostraMensagem(QStringLiteral("Esse cliente está em um grupo que possui pendências "
                                  "financeiras"),
                   MENS_INFORMACAO);
}

void TFormInfoGrupoCliente::FormClose(QObject *sender, TCloseAction &action)
{
    QueryExt->Close();
    // The base class runs before the action is set, so whatever it chooses cannot replace caHide.
    TFormBase::FormClose(sender, action);
    // Released by its caller, which reads Bloqueado afterwards.
    action = caHide;
}

// Finds the client's group and opens its titles for the session's company. Parameter 0 of the
// statement is the company and 1 the group. The query is opened even when Grupo is 0, and
// PossuiPendencias then answers from its result.
void TFormInfoGrupoCliente::CarregarGrupo(int cliente)
{
    Grupo = RetornaValorSQL(QStringLiteral("select cli_cg_codigo from cli where cliparcod =:0 "),
                            cliente)
                .AsInteger();
    QueryExt->Close();
    QueryExt->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryExt->Params()[1].SetAsInteger(Grupo);
    QueryExt->Open();
    // Suggests the blocking note from the first row: group 12 named SUL gives a text ending in "12
    // - SUL" between quotation marks. The user may change it, and bbBloquearClick stores whatever
    // the memo holds at that moment. Without rows the memo is left alone.
    if (!QueryExt->IsEmpty())
        MemoObs->SetText(
            QStringLiteral("Cliente bloqueado devido à pendência financeira no grupo: \"") +
            QueryExt->FieldByName(QStringLiteral("cg_codigo")).AsString() + QStringLiteral(" - ") +
            QueryExt->FieldByName(QStringLiteral("cg_descricao")).AsString() +
            QStringLiteral("\""));
}

bool TFormInfoGrupoCliente::PossuiPendencias() const
{
    // A call before CarregarGrupo, or after FormClose has closed the query, answers false instead
    // of reading a closed dataset.
    return QueryExt->Active() && !QueryExt->IsEmpty();
}

void TFormInfoGrupoCliente::bbBloquearClick(QObject *)
{
    // The button closes the popup whatever the answer.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja bloquear os cliente do grupo?"),
                       MENS_CONFIRMACAO) == mrYes) {
        // The condition is the group alone, so clients of the group without any overdue title are
        // blocked as well, and the note replaces the one each client had.
        ExecutaSQL(QStringLiteral("update cli set clibloq = :0, clibloqobs =:1 where "
                                  "cli_cg_codigo =:2"),
                   VarArrayOf({QStringLiteral("S"), MemoObs->Text(), Grupo}));
        // Reached only when the update raised no exception, so a failed update never reports the
        // group as blocked.
        Bloqueado = true;
        MostraMensagem(QStringLiteral("Clientes do Grupo bloqueados com sucesso"), MENS_INFORMACAO);
    }
    // Ends the modal loop. VendaPermitida does not look at this result; it reads Bloqueado.
    SetModalResult(mrCancel);
}

bool TFormInfoGrupoCliente::VendaPermitida(int cliente)
{
    QPointer<TFormInfoGrupoCliente> popup = CreateForm<TFormInfoGrupoCliente>();
    popup->CarregarGrupo(cliente);
    // Must be read before ShowModal: closing the popup closes QueryExt, after which
    // PossuiPendencias answers false.
    const bool pendencias = popup->PossuiPendencias();
    if (pendencias)
        popup->ShowModal();
    // If the form was destroyed while it was shown, the QPointer is null: the group then counts as
    // not blocked and there is nothing left to delete.
    const bool bloqueado = popup && popup->Bloqueado;
    if (popup)
        delete popup.data();
    if (!pendencias)
        return true;
    if (bloqueado)
        return false;
    // Reached only with pending titles and no blocking. Just mrYes lets the sale go on; any other
    // answer stops it.
    return MostraMensagem(QStringLiteral("Deseja continuar com a venda para esse cliente?"),
                          MENS_CONFIRMACAO) == mrYes;
}
