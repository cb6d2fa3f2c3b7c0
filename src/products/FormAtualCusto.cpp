/*
 * Lets the user set a new cost for one product over a period, leaving the work itself to the
 * server function f_atualizar_custo. The constructor builds the screen and the product lookup,
 * FormShow puts the server's date in both pickers, and tbCalcularClick does the rest. That click
 * checks the product and the cost, asks for a confirmation with password, calls the function and
 * puts its answer in MemoRetorno. The product and the cost belong together: a change of the
 * product code empties the cost.
 */
#include "products/FormAtualCusto.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "shell/FormMensSenha.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <cmath>

// A QPointer turns null by itself when the form is destroyed, so it can be tested before use.
QPointer<TFormAtualCusto> FormAtualCusto;

TFormAtualCusto::TFormAtualCusto(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAtualCusto"));
    SetCaption(QStringLiteral("Atualizar Custo"));
    SetBorderStyle(bsToolWindow);
    SetKeyPreview(true);
    resize(560, 380);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ATUALIZAR CUSTO [v15.04.15.01]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbCalcular = AdicionaBotao(ToolBar1, QStringLiteral("tbCalcular"),
                               QStringLiteral("&Atualizar Custo"), QString(), 2);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    QWidget *p = Cliente();
    auto *raiz = new QVBoxLayout(p);
    auto *grade = new QGridLayout;
    Label1 = CriaRotuloGrade(grade, 0, QStringLiteral("Label1"), QStringLiteral("Produto"));
    EditProCod = new TEdit(p);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    EditProCod->setFixedWidth(80);
    bbPro = CriaBotaoLista(p, QStringLiteral("bbPro"), QStringLiteral("Listagem"));
    EditProDes = CriaEditDescricao(p, QStringLiteral("EditProDes"));
    PoeLinhaCodigo(grade, 0, EditProCod, bbPro, nullptr, EditProDes);
    Label2 = CriaRotuloGrade(grade, 1, QStringLiteral("Label2"), QStringLiteral("Valor"));
    EditCusto = new TEdit(p);
    EditCusto->SetName(QStringLiteral("EditCusto"));
    EditCusto->setFixedWidth(100);
    grade->addWidget(EditCusto, 1, 1, Qt::AlignLeft);
    Label3 = CriaRotuloGrade(grade, 2, QStringLiteral("Label3"), QStringLiteral("Data Inicial"));
    Dtinicio = new TDateTimePicker(p);
    Dtinicio->SetName(QStringLiteral("Dtinicio"));
    grade->addWidget(Dtinicio, 2, 1, Qt::AlignLeft);
    Label4 = CriaRotuloGrade(grade, 3, QStringLiteral("Label4"), QStringLiteral("Data Final"));
    Dtfim = new TDateTimePicker(p);
    Dtfim->SetName(QStringLiteral("Dtfim"));
    grade->addWidget(Dtfim, 3, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    raiz->addLayout(grade);
    GroupBox1 = new TGroupBox(QStringLiteral("Retorno"), p);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    auto *retorno = new QVBoxLayout(GroupBox1);
    MemoRetorno = new TMemo(GroupBox1);
    MemoRetorno->SetName(QStringLiteral("MemoRetorno"));
    MemoRetorno->SetReadOnly(true);
    retorno->addWidget(MemoRetorno);
    raiz->addWidget(GroupBox1, 1);

    // The company is the session's, written as its number; the code is the lookup's :0.
    lookupPro_ = TCriadorLookup::Create(
        EditProCod, {EditProDes}, bbPro, [](QObject *, int tipo, QString &sql) {
            // These are inner joins: a product without a stock row in the session's company,
            // without a sellable packaging of type 'P' or without a brand is not found, by code or
            // by description.
            const QString juncoes =
                QStringLiteral(" from pro join est on estprocod = procod and estempparcod = ") +
                QString::number(Sessao.CodigoEmpresa) +
                QStringLiteral(" join uve on estprocod = uveprocod and estdispven = 'S' and "
                               "uvetipo = 'P' join marcas on marcascod = promarcascod ");
            // Type 1 fetches the product of a typed code, type 2 lists by description and stops at
            // 100 rows. For another type sql is left as it came.
            if (tipo == 1)
                sql = QStringLiteral("Select prodes as Descrição, uvedes as Embalagens, Proref "
                                     "as Referencia") +
                      juncoes + QStringLiteral("where procod = :0");
            else if (tipo == 2)
                sql = QStringLiteral("Select procod as Código,prodes as Descrição, uvedes as "
                                     "Embalagens") +
                      juncoes + QStringLiteral("where prodes like :0 order by Descrição limit 100");
        });
    // The handler already on the edit is copied and called first, because the assignment below
    // replaces it; without the call, whatever was hooked there before would stop running.
    TNotifyEvent mudanca = EditProCod->OnChange;
    EditProCod->OnChange = {this, [this, mudanca](QObject *s) {
                                if (mudanca)
                                    mudanca(s);
                                // A cost typed for one product must not be sent for the next one.
                                EditCusto->Clear();
                            }};
    tbCalcular->OnClick = {this, &TFormAtualCusto::tbCalcularClick};
    tbAjuda->OnClick = {this, [](QObject *) {}};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    SetActiveControl(EditProCod);
}

TFormAtualCusto::~TFormAtualCusto() = default;

void TFormAtualCusto::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The date comes from the server, so a wrong clock on the workstation does not shift the
    // period.
    const QDate hoje = DataHoraServidor().date();
    Dtinicio->SetDate(hoje);
    Dtfim->SetDate(hoje);
}

// Each check that fails shows a warning, puts the focus on the field to correct and leaves before
// the database is touched.
void TFormAtualCusto::tbCalcularClick(QObject *)
{
    if (EditProCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o produto que será atualizado."), MENS_ADVERTENCIA);
        EditProCod->SetFocus();
        return;
    }
    const double custo = ExtraiValor(EditCusto->Text());
    // Written as a negation so that a NaN is refused too, along with zero and negative values.
    if (!(custo > 0)) {
        MostraMensagem(QStringLiteral("Informe um custo válido."), MENS_ADVERTENCIA);
        EditCusto->SetFocus();
        return;
    }
    if (ConfirmaAcaoComSenha(QStringLiteral("Deseja realmente atualizar o custo do produto "
                                            "selecionado no período estipulado?")) != mrYes)
        return;
    // From here on the wait window is open, so both the error path and the normal path have to
    // call FechaAguarde.
    MostraAguarde(2);
    // The answer of an earlier run must not be taken for the answer of this one.
    MemoRetorno->Clear();
    bool atualizado = false;
    try {
        TQuery q(&dbvux());
        q.SQL().SetText(
            QStringLiteral("select codigo,mens from f_atualizar_custo(cast(:0 as integer),"
                           "cast(:1 as integer),cast(:2 as integer),cast(:3 as "
                           "numeric),cast(:4 as date),cast(:5 as date))"));
        // The values follow the order of :0 to :5. The cost goes with four decimals: 12.34567
        // becomes 123456.7, rounds to 123457 and is sent as 12.3457.
        q.Params().SetValues(VarArrayOf(
            {Sessao.CodigoUsuario, Sessao.CodigoEmpresa, EditProCod->Text().trimmed().toInt(),
             std::round(custo * 10000.0) / 10000.0, Dtinicio->Date(), Dtfim->Date()}));
        q.Open();
        // Without a row, or with codigo at 0 or below, the memo gets the fixed error text and
        // atualizado stays false, so no success message follows.
        if (!q.IsEmpty() && q.FieldByName(QStringLiteral("codigo")).AsInteger() > 0) {
            MemoRetorno->SetText(q.FieldByName(QStringLiteral("mens")).AsString());
            atualizado = true;
        } else {
            MemoRetorno->SetText(QStringLiteral("Erro - Sem mensagem de retorno"));
        }
    } catch (const Exception &e) {
        MemoRetorno->Clear();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        FechaAguarde();
        return;
    }
    // The wait window is closed before the success message is shown.
    FechaAguarde();
    if (atualizado)
        MostraMensagem(QStringLiteral("Custo Atualizado."), MENS_INFORMACAO);
}
